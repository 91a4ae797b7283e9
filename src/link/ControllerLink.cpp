/*
 * Resolves port names to devices, opens the line and runs one request and reply exchange at a time
 * without blocking. Exchange frames and writes the request, then either finds the reply already in
 * the transport or arms a single-shot deadline and keeps `done`. From then on the transport's
 * notify (arrived) and the deadline (expired) both feed take, which parses the accumulated bytes,
 * and finish calls `done` once. A transport failure marks the line lost: later exchanges return at
 * once with no reply until reopen, tried at most once per kReopenInterval, opens the device again.
 */
#include "link/ControllerLink.h"

#include "link/Framing.h"
#include "link/SerialTransport.h"

#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace zr750 {

// The variable name is passed in the local 8-bit encoding that qEnvironmentVariable expects.
EnvLookup systemEnv() {
    return [](const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); };
}

// Example: " com3 " becomes "COM3", so n = 3; a non-empty ZR750_COM3 wins, else /dev/ttyUSB2 if it
// exists, else /dev/ttyS2. A suffix outside 1..8 or not a number gives an empty string.
QString resolvePortName(const QString &portName, const EnvLookup &env,
                        const std::function<bool(const QString &)> &exists) {
    const QString up = portName.trimmed().toUpper();
    if (!up.startsWith(QLatin1String("COM"))) return {};
    bool ok = false;
    const int n = up.mid(3).toInt(&ok);
    if (!ok || n < 1 || n > 8) return {};
    const QString configured = env ? env(QStringLiteral("ZR750_COM%1").arg(n)).trimmed() : QString();
    if (!configured.isEmpty()) return configured;
    // Without a probe from the caller, the real file system decides whether the USB device is
    // there.
    const auto there = exists ? exists : [](const QString &p) { return QFileInfo::exists(p); };
    const QString usb = QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
    if (there(usb)) return usb;
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

LinkLog stderrLog() {
    return [](const QString &line) {
        std::fprintf(stderr, "zr750-monitor: %s\n", line.toLocal8Bit().constData());
        // Flushed per line so each message is out before the program goes on.
        std::fflush(stderr);
    };
}

ControllerLink::ControllerLink(EnvLookup env, TransportFactory factory)
    : env_(std::move(env)), factory_(std::move(factory)), deadline_(std::make_unique<QTimer>()) {
    // The default factory ignores the device name and makes a SerialTransport every time.
    if (!factory_) {
        factory_ = [](const QString &) -> std::unique_ptr<Transport> { return std::make_unique<SerialTransport>(); };
    }
    deadline_->setSingleShot(true);
    deadline_->setTimerType(Qt::PreciseTimer);
    // The timer is owned by the link, so the connection ends with it and the lambda never runs on
    // a destroyed link.
    QObject::connect(deadline_.get(), &QTimer::timeout, [this] { expired(); });
}

// Close cancels the exchange under way, so its `done` is never called after destruction.
ControllerLink::~ControllerLink() { Close(); }

int ControllerLink::baud() const {
    bool ok = false;
    const int b = speed_.trimmed().toInt(&ok);
    // Speed text that is empty, not a number or not positive falls back to 19200.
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
    // A closed transport is reused; an open one, or none, is replaced by a fresh one from the
    // factory.
    if (!transport_ || transport_->isOpen()) transport_ = factory_(device);
    if (!transport_) return false;
    transport_->setNotify([this] { arrived(); });
    if (!transport_->open(s)) {
        error_ = transport_->errorText();
        // With no transport, isOpen is false and Exchange returns at once with an empty reply.
        transport_.reset();
        const QString why = error_.isEmpty() ? device : error_;
        // Logged only when the reason differs from the last reported one, so repeated attempts do
        // not flood the log.
        if (log_ && why != openFailure_) log_(QStringLiteral("cannot open the serial port %1").arg(why));
        openFailure_ = why;
        return false;
    }
    // "line opened" is logged only after an open failure was reported.
    if (!openFailure_.isEmpty() && log_) log_(QStringLiteral("line opened: %1").arg(device));
    openFailure_.clear();
    // Kept so reopen can use the same line settings.
    settings_ = s;
    return true;
}

void ControllerLink::lose() {
    lost_ = true;
    transport_->close();
    // The first reopen attempt waits a full interval after the loss.
    nextAttempt_ = now_() + kReopenInterval;
    const QString why = transport_->errorText();
    if (log_)
        log_(QStringLiteral("line lost (%1); units show a communication error, opening it again every %2 s")
                 .arg(why.isEmpty() ? settings_.device : why)
                 .arg(kReopenInterval.count() / 1000));
}

// Example: lost at 0 s, an exchange at 1.5 s returns false without trying; one at 2.1 s tries, and
// if that fails the next try is from 4.1 s.
bool ControllerLink::reopen() {
    const SteadyTime now = now_();
    if (now < nextAttempt_) return false;
    nextAttempt_ = now + kReopenInterval;
    if (!transport_->open(settings_)) return false;
    lost_ = false;
    if (log_) log_(QStringLiteral("line back: %1").arg(settings_.device));
    return true;
}

void ControllerLink::setTransport(std::unique_ptr<Transport> t) {
    transport_ = std::move(t);
    if (transport_) transport_->setNotify([this] { arrived(); });
}

bool ControllerLink::isOpen() const { return transport_ && transport_->isOpen(); }

void ControllerLink::ClearInput() {
    if (isOpen()) transport_->clearInput();
}

void ControllerLink::ClearOutput() {
    if (isOpen()) transport_->clearOutput();
}

bool ControllerLink::Exchange(const QByteArray &address, const QByteArray &subAddress, const QByteArray &commandType,
                              const QByteArray &dataItem, const QByteArray &data, int16_t /*frameKind*/,
                              std::function<void()> done) {
    // Any earlier exchange is dropped without its `done`, and an empty reply_ means "nothing came"
    // if this returns true early.
    cancel();
    reply_.clear();
    if (transport_ && transport_->failed() && !lost_) lose();
    // A lost line answers nothing, like a silent unit, until its device opens again.
    if (lost_ && transport_ && !reopen()) return true;
    if (!isOpen()) return true;
    request_ = framing::request(address, subAddress, commandType, dataItem, data);
    received_.clear();
    foreign_ = false;
    // A failing device becomes a lost line with an empty reply, like silence; any other write
    // failure gives ESC.
    if (!transport_->write(request_)) {
        if (transport_->failed()) lose();
        else reply_ = QByteArray(1, framing::ESC);
        return true;
    }
    // The reply may already be buffered, in which case no wait is started.
    if (take()) return true;
    if (transport_->settled()) {
        if (!received_.isEmpty() || foreign_) reply_ = QByteArray(1, framing::ESC);
        return true;
    }
    // The reply wait runs from the end of the request on the wire.
    const auto requestOnWire = std::chrono::microseconds(llround(framing::charsMicros(int(request_.size()), baud())));
    // Example: if the request takes 6.3 ms on the wire, the wait is 7 ms plus replyWaitMs_ (200 by
    // default), so 207 ms.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(requestOnWire) + std::chrono::milliseconds(replyWaitMs_);
    // `done` is stored only on this path, so exchanging() is true only while the deadline runs.
    done_ = std::move(done);
    deadline_->start(wait);
    return false;
}

bool ControllerLink::take() {
    if (transport_->failed()) {
        reply_.clear();
        lose();
        return true;
    }
    const QByteArray chunk = transport_->read();
    // Each byte has its top bit cleared before parsing.
    for (char c : chunk) received_.append(char(c & 0x7F));
    for (;;) {
        QByteArray text;
        qsizetype consumed = 0;
        // Replies framed for some other request are cut from the front and scanning goes on;
        // Incomplete waits for more bytes.
        switch (framing::checkReply(received_, request_, text, &consumed)) {
        case framing::ReplyCheck::Valid: reply_ = text; return true;
        case framing::ReplyCheck::Invalid: reply_ = QByteArray(1, framing::ESC); return true;
        case framing::ReplyCheck::Foreign:
            received_.remove(0, consumed);
            foreign_ = true;
            break;
        case framing::ReplyCheck::Incomplete: return false;
        }
    }
}

void ControllerLink::arrived() {
    if (!transport_) return;
    // The device may fail between two exchanges too: the line is lost from then on.
    if (!done_) {
        // Between exchanges, arrivals only matter as a sign of device failure.
        if (transport_->failed() && !lost_) lose();
        return;
    }
    if (take()) finish();
}

void ControllerLink::expired() {
    if (!done_) return;
    // Whatever came last, just before the wait ended, still counts.
    if (transport_ && take()) return finish();
    // Partial or foreign data with no valid reply counts as an invalid reply (ESC); nothing at all
    // leaves the reply empty.
    if (!received_.isEmpty() || foreign_) reply_ = QByteArray(1, framing::ESC);
    finish();
}

void ControllerLink::finish() {
    deadline_->stop();
    // done_ is cleared before the call, so the callback may start the next Exchange without that
    // one's `done` being wiped.
    auto done = std::exchange(done_, {});
    if (done) done();
}

void ControllerLink::cancel() {
    deadline_->stop();
    done_ = {};
}

// Example: command "R", data item "0088" gives (0x52 << 16) | 0x0088 = 0x520088; an empty command
// uses a space, and a non-hex item gives 0 in the low half.
int32_t ControllerLink::AnalyzeRequest(const ExchangeRecordT &record) const {
    // Command in the high half, data item in the low half.
    const char cmd = record.CommandType.isEmpty() ? ' ' : record.CommandType[0];
    bool ok = false;
    const uint code = record.DataItem.toUInt(&ok, 16);
    return int32_t((uint32_t(uint8_t(cmd)) << 16) | (ok ? code & 0xFFFF : 0));
}

// Only for read commands, and only a reply of exactly 13 characters starting with ACK; the data
// are its characters 8..11, otherwise empty.
QByteArray ControllerLink::ExtractData(const QByteArray &reply, int32_t key) const {
    const char cmd = char((uint32_t(key) >> 16) & 0xFF);
    if (!framing::isReadCommand(cmd)) return {};
    if (reply.size() != 13 || reply[0] != framing::ACK) return {};
    return reply.mid(8, 4);
}

void ControllerLink::Close() {
    cancel();
    if (transport_) transport_->close();
    transport_.reset();
    // Also disables the link and clears the lost state, so a later OpenLink starts afresh.
    enabled_ = false;
    lost_ = false;
}

}  // namespace zr750
