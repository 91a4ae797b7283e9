#include "app/SimTransport.h"

#include "sim/Line.h"

#include <thread>

namespace zr750 {

SimTransport::SimTransport(QString options) : options_(std::move(options)), epoch_(std::chrono::steady_clock::now()) {}
SimTransport::~SimTransport() = default;

int64_t SimTransport::nowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - epoch_).count();
}

bool SimTransport::open(const LineSettings &settings) {
    sim::LineConfig cfg;
    const std::vector<std::string> args = sim::Line::splitOptions(options_.toStdString());
    std::string err;
    if (!sim::Line::parseOptions(args, cfg, err)) {
        error_ = QStringLiteral("ZR750_SIM: %1").arg(QString::fromStdString(err));
        return false;
    }
    // The line runs at the speed the program set up unless the options say otherwise.
    if (!options_.contains(QLatin1String("--baud")) && !options_.contains(QLatin1String("--bitrate")))
        cfg.bitRate = settings.baud;
    line_ = std::make_unique<sim::Line>(cfg);
    return true;
}

void SimTransport::close() { line_.reset(); }

bool SimTransport::write(const QByteArray &bytes) {
    if (!line_) return false;
    line_->receive(std::string_view(bytes.constData(), size_t(bytes.size())), nowUs());
    return true;
}

QByteArray SimTransport::read(SteadyTime deadline) {
    if (!line_) return {};
    const int64_t deadlineUs = std::chrono::duration_cast<std::chrono::microseconds>(deadline - epoch_).count();
    int64_t due = line_->nextOutputUs();
    if (due < 0 || due > deadlineUs) {
        // Nothing will arrive in time: wait the reply wait out, as a silent line does.
        std::this_thread::sleep_until(deadline);
        line_->advanceTo(nowUs());
        return {};
    }
    // Sleep most of the way and spin the rest: a wake-up from sleep can be late by a fraction of a
    // millisecond, which would show in every exchange.
    const SteadyTime dueAt = epoch_ + std::chrono::microseconds(due);
    constexpr auto kSpin = std::chrono::microseconds(300);
    if (dueAt - std::chrono::steady_clock::now() > kSpin) std::this_thread::sleep_until(dueAt - kSpin);
    while (std::chrono::steady_clock::now() < dueAt) {
    }
    const std::string out = line_->takeOutput(std::max(due, nowUs()));
    return QByteArray(out.data(), qsizetype(out.size()));
}

void SimTransport::clearInput() {
    if (line_) line_->takeOutput(nowUs());
}

}  // namespace zr750
