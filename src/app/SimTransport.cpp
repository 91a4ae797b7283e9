/*
 * Adapts the in-process simulator line to the Transport interface, timed by a steady clock that
 * starts when the object is made. write() feeds bytes in with the current time and re-arms a
 * single-shot timer for the moment the line's next output is due. The timer's timeout calls
 * notify(), and read() takes the output due so far and re-arms the timer again. write() and read()
 * do nothing until open() has created the line, and close() stops the timer and drops the line.
 */
#include "app/SimTransport.h"

#include "sim/Line.h"

#include <QTimer>

namespace zr750 {

SimTransport::SimTransport(QString options)
    : options_(std::move(options)), due_(std::make_unique<QTimer>()), epoch_(std::chrono::steady_clock::now()) {
    due_->setSingleShot(true);
    due_->setTimerType(Qt::PreciseTimer);
    QObject::connect(due_.get(), &QTimer::timeout, [this] { notify(); });
}
SimTransport::~SimTransport() = default;

int64_t SimTransport::nowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - epoch_).count();
}

// The options are parsed on every open. A parse error returns false with error_ prefixed
// "ZR750_SIM:".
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

void SimTransport::close() {
    due_->stop();
    line_.reset();
}

bool SimTransport::write(const QByteArray &bytes) {
    if (!line_) return false;
    line_->receive(std::string_view(bytes.constData(), size_t(bytes.size())), nowUs());
    armOutput();
    return true;
}

void SimTransport::armOutput() {
    // -1 means nothing is pending, so the timer is stopped.
    const int64_t due = line_ ? line_->nextOutputUs() : -1;
    if (due < 0) {
        due_->stop();
        return;
    }
    // A reply is handed over whole once its last character is due, as a port's driver would after a pause.
    const int64_t left = due - nowUs();
    // Rounds up to whole milliseconds so the timer never fires early. For example, 1500 µs left
    // gives 2 ms, and 0 or less fires at once.
    due_->start(std::chrono::milliseconds(left <= 0 ? 0 : (left + 999) / 1000));
}

QByteArray SimTransport::read() {
    if (!line_) return {};
    const std::string out = line_->takeOutput(nowUs());
    armOutput();
    return QByteArray(out.data(), qsizetype(out.size()));
}

void SimTransport::clearInput() {
    // Output that is due is taken and thrown away.
    if (line_) line_->takeOutput(nowUs());
}

}  // namespace zr750
