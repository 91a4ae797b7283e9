#include "link/ControllerLink.h"

#include "link/Framing.h"
#include "link/SerialTransport.h"

#include <QFileInfo>

#include <cstdio>

namespace zr750 {

EnvLookup systemEnv() {
    return [](const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); };
}

QString resolvePortName(const QString &portName, const EnvLookup &env,
                        const std::function<bool(const QString &)> &exists) {
    const QString up = portName.trimmed().toUpper();
    if (!up.startsWith(QLatin1String("COM"))) return {};
    bool ok = false;
    const int n = up.mid(3).toInt(&ok);
    if (!ok || n < 1 || n > 8) return {};
    const QString configured = env ? env(QStringLiteral("ZR750_COM%1").arg(n)).trimmed() : QString();
    if (!configured.isEmpty()) return configured;
    const auto there = exists ? exists : [](const QString &p) { return QFileInfo::exists(p); };
    const QString usb = QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
    if (there(usb)) return usb;
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

LinkLog stderrLog() {
    return [](const QString &line) {
        std::fprintf(stderr, "zr750-monitor: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
}

ControllerLink::ControllerLink(EnvLookup env, TransportFactory factory)
    : env_(std::move(env)), factory_(std::move(factory)) {
    if (!factory_) {
        factory_ = [](const QString &) -> std::unique_ptr<Transport> { return std::make_unique<SerialTransport>(); };
    }
}

ControllerLink::~ControllerLink() { Close(); }

int ControllerLink::baud() const {
    bool ok = false;
    const int b = speed_.trimmed().toInt(&ok);
    return ok && b > 0 ? b : 19200;
}

bool ControllerLink::OpenLink() {
    error_.clear();
    lost_ = false;
    const QString device = resolvePortName(portName_, env_);
    if (device.isEmpty()) {
        error_ = QStringLiteral("unknown port name %1").arg(portName_);
        return false;
    }
    LineSettings s;
    s.device = device;
    s.baud = baud();
    s.dataBits = dataBits_.toInt();
    s.stopBits = stopBits_.toInt();
    s.evenParity = parity_.compare(QLatin1String("Even"), Qt::CaseInsensitive) == 0;
    if (!transport_ || transport_->isOpen()) transport_ = factory_(device);
    if (!transport_) return false;
    if (!transport_->open(s)) {
        error_ = transport_->errorText();
        transport_.reset();
        if (log_) log_(QStringLiteral("cannot open the serial port %1").arg(error_.isEmpty() ? device : error_));
        return false;
    }
    settings_ = s;
    return true;
}

void ControllerLink::lose() {
    lost_ = true;
    transport_->close();
    nextAttempt_ = now_() + kReopenInterval;
    const QString why = transport_->errorText();
    if (log_)
        log_(QStringLiteral("line lost (%1); units show a communication error, opening it again every %2 s")
                 .arg(why.isEmpty() ? settings_.device : why)
                 .arg(kReopenInterval.count() / 1000));
}

bool ControllerLink::reopen() {
    const SteadyTime now = now_();
    if (now < nextAttempt_) return false;
    nextAttempt_ = now + kReopenInterval;
    if (!transport_->open(settings_)) return false;
    lost_ = false;
    if (log_) log_(QStringLiteral("line back: %1").arg(settings_.device));
    return true;
}

void ControllerLink::setTransport(std::unique_ptr<Transport> t) { transport_ = std::move(t); }

bool ControllerLink::isOpen() const { return transport_ && transport_->isOpen(); }

void ControllerLink::ClearInput() {
    if (isOpen()) transport_->clearInput();
}

void ControllerLink::ClearOutput() {
    if (isOpen()) transport_->clearOutput();
}

void ControllerLink::Exchange(const QByteArray &address, const QByteArray &subAddress,
                              const QByteArray &commandType, const QByteArray &dataItem, const QByteArray &data,
                              int16_t /*frameKind*/, QByteArray &reply) {
    reply.clear();
    // A lost line answers nothing, like a silent unit, until its device opens again.
    if (lost_ && transport_ && !reopen()) return;
    if (!isOpen()) return;
    const QByteArray req = framing::request(address, subAddress, commandType, dataItem, data);
    if (!transport_->write(req)) {
        if (transport_->failed()) return lose();
        reply = QByteArray(1, framing::ESC);
        return;
    }
    // The reply wait runs from the end of the request on the wire.
    const auto requestOnWire = std::chrono::microseconds(llround(framing::charsMicros(int(req.size()), baud())));
    const SteadyTime deadline =
        std::chrono::steady_clock::now() + requestOnWire + std::chrono::milliseconds(replyWaitMs_);
    QByteArray received;
    bool foreign = false;
    for (;;) {
        const QByteArray chunk = transport_->read(deadline);
        if (transport_->failed()) {
            reply.clear();
            return lose();
        }
        if (chunk.isEmpty()) break;  // deadline reached
        for (char c : chunk) received.append(char(c & 0x7F));
        QByteArray text;
        qsizetype consumed = 0;
        bool more = true;
        while (more) {
            switch (framing::checkReply(received, req, text, &consumed)) {
            case framing::ReplyCheck::Valid:
                reply = text;
                return;
            case framing::ReplyCheck::Invalid:
                reply = QByteArray(1, framing::ESC);
                return;
            case framing::ReplyCheck::Foreign:
                received.remove(0, consumed);
                foreign = true;
                break;
            case framing::ReplyCheck::Incomplete:
                more = false;
                break;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    if (!received.isEmpty() || foreign) reply = QByteArray(1, framing::ESC);
}

int32_t ControllerLink::AnalyzeRequest(const ExchangeRecordT &record) const {
    // Command in the high half, data item in the low half.
    const char cmd = record.CommandType.isEmpty() ? ' ' : record.CommandType[0];
    bool ok = false;
    const uint code = record.DataItem.toUInt(&ok, 16);
    return int32_t((uint32_t(uint8_t(cmd)) << 16) | (ok ? code & 0xFFFF : 0));
}

QByteArray ControllerLink::ExtractData(const QByteArray &reply, int32_t key) const {
    const char cmd = char((uint32_t(key) >> 16) & 0xFF);
    if (!framing::isReadCommand(cmd)) return {};
    if (reply.size() != 13 || reply[0] != framing::ACK) return {};
    return reply.mid(8, 4);
}

void ControllerLink::Close() {
    if (transport_) transport_->close();
    transport_.reset();
    enabled_ = false;
    lost_ = false;
}

}  // namespace zr750
