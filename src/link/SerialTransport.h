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
    QByteArray read(SteadyTime deadline) override;
    void clearInput() override;
    void clearOutput() override;
    QString errorText() const override { return error_; }

    // A pseudo-terminal takes no 7E1 (the kernel keeps it 8N1); the link must work on one anyway.
    static bool isPseudoTerminal(const QString &device);

private:
    std::unique_ptr<QSerialPort> port_;
    QString error_;
};

}  // namespace zr750
