#pragma once

#include "link/Transport.h"

#include <memory>

class QSerialPort;

namespace zr750 {

class SerialTransport : public Transport {
public:
    SerialTransport();
    ~SerialTransport() override;
    bool open(const LineSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    QByteArray read() override;
    void clearInput() override;
    void clearOutput() override;
    QString errorText() const override { return error_; }
    bool failed() const override { return failed_; }

    // A pseudo-terminal takes no 7E1 (the kernel keeps it 8N1); the link must work on one anyway.
    static bool isPseudoTerminal(const QString &device);
    // Why `device` cannot be opened, in words an operator can act on.
    static QString openFailureReason(const QString &device, const QString &portError);

private:
    // The device failed under the open port: close at once, so nothing retries it from the event loop.
    void fail(const QString &why);

    std::unique_ptr<QSerialPort> port_;
    QString error_;
    QString device_;
    bool failed_ = false;
};

}  // namespace zr750
