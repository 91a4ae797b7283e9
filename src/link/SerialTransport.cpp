#include "link/SerialTransport.h"

#include <QFileInfo>
#include <QSerialPort>

namespace zr750 {

SerialTransport::SerialTransport() = default;
SerialTransport::~SerialTransport() { close(); }

bool SerialTransport::isPseudoTerminal(const QString &device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    return real.startsWith(QLatin1String("/dev/pts/")) || real == QLatin1String("/dev/ptmx");
}

bool SerialTransport::open(const LineSettings &s) {
    close();
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(s.device);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = QStringLiteral("%1: %2").arg(s.device, port_->errorString());
        port_.reset();
        return false;
    }
    const bool pty = isPseudoTerminal(s.device);
    const bool ok = port_->setBaudRate(s.baud) &&
                    port_->setDataBits(s.dataBits == 8 ? QSerialPort::Data8 : QSerialPort::Data7) &&
                    port_->setParity(s.evenParity ? QSerialPort::EvenParity : QSerialPort::NoParity) &&
                    port_->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok && !pty) {
        error_ = QStringLiteral("%1: %2").arg(s.device, port_->errorString());
        port_->close();
        port_.reset();
        return false;
    }
    port_->clearError();
    port_->clear();
    return true;
}

void SerialTransport::close() {
    if (port_ && port_->isOpen()) port_->close();
    port_.reset();
}

bool SerialTransport::isOpen() const { return port_ && port_->isOpen(); }

bool SerialTransport::write(const QByteArray &bytes) {
    if (!isOpen()) return false;
    if (port_->write(bytes) != bytes.size()) return false;
    // Bounded so that a stalled port cannot hang the program.
    while (port_->bytesToWrite() > 0)
        if (!port_->waitForBytesWritten(1000)) return false;
    return true;
}

QByteArray SerialTransport::read(SteadyTime deadline) {
    if (!isOpen()) return {};
    if (port_->bytesAvailable() > 0) return port_->readAll();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        if (port_->waitForReadyRead(int(left.count()))) return port_->readAll();
        if (port_->error() != QSerialPort::NoError && port_->error() != QSerialPort::TimeoutError) {
            port_->clearError();
            return {};
        }
    }
}

void SerialTransport::clearInput() {
    if (!isOpen()) return;
    port_->readAll();
    port_->clear(QSerialPort::Input);
}

void SerialTransport::clearOutput() {
    if (isOpen()) port_->clear(QSerialPort::Output);
}

}  // namespace zr750
