#pragma once
// The controller link: line set-up, one exchange at a time, and the reply text rules.

#include "state/LineState.h"
#include "link/Transport.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

namespace zr750 {

// Looks up an environment variable; tests hand in their own.
using EnvLookup = std::function<QString(const QString &name)>;
EnvLookup systemEnv();

// "COM1".."COM8" → device path, or "sim" for the built-in simulated line. Empty for other names.
QString resolvePortName(const QString &portName, const EnvLookup &env,
                        const std::function<bool(const QString &)> &exists = {});

// Where the link records the loss and return of the line: one line each on standard error.
using LinkLog = std::function<void(const QString &line)>;
LinkLog stderrLog();

class ControllerLink {
public:
    // How long a lost line waits between attempts to open its device again.
    static constexpr std::chrono::milliseconds kReopenInterval{2000};

    // Makes the transport for a resolved device ("sim" or a path); without one, every device is a serial port.
    using TransportFactory = std::function<std::unique_ptr<Transport>(const QString &device)>;

    explicit ControllerLink(EnvLookup env = systemEnv(), TransportFactory factory = {});
    ~ControllerLink();

    // Line set-up, in this order, before OpenLink.
    void PortName(const QString &name) { portName_ = name; }
    void Speed(const QString &bitsPerSecond) { speed_ = bitsPerSecond; }
    void DataBits(const QString &v) { dataBits_ = v; }
    void StopBits(const QString &v) { stopBits_ = v; }
    void Handshake(const QString &v) { handshake_ = v; }
    void Parity(const QString &v) { parity_ = v; }
    void LineOption(int v) { lineOption_ = v; }

    bool OpenLink();
    void EnableLink(bool on) { enabled_ = on; }
    void ReplyWait(int milliseconds) { replyWaitMs_ = milliseconds; }
    void ClearInput();
    void ClearOutput();
    // Starts one request. True: its reply is known already (reply()); false: `done` is called from the
    // event loop once it is. The reply is Class..ETX of a valid matching reply, "" when nothing came,
    // ESC alone for anything else. One exchange at a time; nothing waits inside this call.
    bool Exchange(const QByteArray &address, const QByteArray &subAddress, const QByteArray &commandType,
                  const QByteArray &dataItem, const QByteArray &data, int16_t frameKind, std::function<void()> done);
    const QByteArray &reply() const { return reply_; }
    bool exchanging() const { return bool(done_); }
    // Forgets the exchange under way without calling its `done` (the program ends).
    void cancel();
    int32_t AnalyzeRequest(const ExchangeRecordT &record) const;
    QByteArray ExtractData(const QByteArray &reply, int32_t key) const;
    void Close();

    bool isOpen() const;
    // The device failed under the open line; the link opens it again by itself, every kReopenInterval
    // at most, from the exchanges the poll keeps asking for (which get no reply meanwhile).
    bool lineLost() const { return lost_; }
    QString lastError() const { return error_; }
    void setLog(LinkLog log) { log_ = std::move(log); }
    // The time the reopen attempts are measured by (tests set it).
    void setClock(std::function<SteadyTime()> now) { now_ = std::move(now); }
    int baud() const;
    // Replaces the transport directly (tests).
    void setTransport(std::unique_ptr<Transport> t);
    Transport *transport() { return transport_.get(); }

private:
    void lose();
    bool reopen();
    // Looks at what has arrived; true once the exchange has its outcome.
    bool take();
    void arrived();
    void expired();
    void finish();

    EnvLookup env_;
    TransportFactory factory_;
    std::unique_ptr<Transport> transport_;
    QString portName_, speed_ = QStringLiteral("19200"), dataBits_ = QStringLiteral("7"),
                       stopBits_ = QStringLiteral("1"), handshake_ = QStringLiteral("NONE"),
                       parity_ = QStringLiteral("Even");
    int lineOption_ = 4;
    bool enabled_ = false;
    int replyWaitMs_ = 200;
    QString error_;
    // The last reason an open failed, told once until it changes or the line opens.
    QString openFailure_;
    LineSettings settings_;
    bool lost_ = false;
    SteadyTime nextAttempt_{};
    LinkLog log_ = stderrLog();
    std::function<SteadyTime()> now_ = [] { return std::chrono::steady_clock::now(); };

    // The exchange under way.
    QByteArray request_, received_, reply_;
    bool foreign_ = false;
    std::function<void()> done_;
    std::unique_ptr<QTimer> deadline_;
};

}  // namespace zr750
