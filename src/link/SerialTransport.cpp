/*
 * Serial-port transport on `QSerialPort`. `open` sets the line parameters and wires `readyRead`
 * and `errorOccurred` to the transport's notify hook. When an open fails, `openFailureReason`
 * retries with a plain POSIX open to learn the system error and turns it into operator advice. A
 * fatal device error while open goes through `fail`, which records the reason, sets `failed_` and
 * closes the port so later calls see it closed.
 */
#include "link/SerialTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr750 {

namespace {
// Errors after which the device is of no more use until it is opened again.
bool deviceGone(QSerialPort::SerialPortError e) {
    // Other errors, such as a timeout or a parity error, leave the port usable and are ignored.
    return e == QSerialPort::ResourceError || e == QSerialPort::ReadError || e == QSerialPort::WriteError ||
           e == QSerialPort::NotOpenError;
}
}  // namespace

SerialTransport::SerialTransport() = default;
SerialTransport::~SerialTransport() { close(); }

bool SerialTransport::isPseudoTerminal(const QString &device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    return real.startsWith(QLatin1String("/dev/pts/")) || real == QLatin1String("/dev/ptmx");
}

QString SerialTransport::openFailureReason(const QString &device, const QString &portError) {
    const QByteArray path = QFile::encodeName(device);
    // `O_NONBLOCK` keeps the probe open from waiting on the line, and `O_NOCTTY` stops it becoming
    // the controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        // It opens for us: another program holds its lock, or it refused the line settings.
        return portError.contains(QLatin1String("lock"), Qt::CaseInsensitive)
                   ? QStringLiteral("busy: another program is using it")
                   : portError;
    }
    // `errno` is copied before any later call can overwrite it.
    const int err = errno;
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return QStringLiteral("no such device");
    case EACCES:
    case EPERM: {
        // This group name is used when `stat` or the group lookup fails.
        QString group = QStringLiteral("dialout");
        struct stat st {};
        if (::stat(path.constData(), &st) == 0)
            if (const struct group *g = ::getgrgid(st.st_gid)) group = QString::fromLocal8Bit(g->gr_name);
        return QStringLiteral(
                   "permission denied: the user must belong to the group '%1' that owns the device "
                   "(sudo adduser $USER %1, then log in again)")
            .arg(group);
    }
    case EBUSY: return QStringLiteral("busy: another program is using it");
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

void SerialTransport::fail(const QString &why) {
    failed_ = true;
    error_ = QStringLiteral("%1: %2").arg(device_, why);
    close();
}

bool SerialTransport::open(const LineSettings &s) {
    // Closing first means a second `open` drops the previous port instead of leaking it.
    close();
    failed_ = false;
    device_ = s.device;
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(s.device);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = QStringLiteral("%1: %2").arg(s.device, openFailureReason(s.device, port_->errorString()));
        port_.reset();
        return false;
    }
    const bool pty = isPseudoTerminal(s.device);
    const bool ok = port_->setBaudRate(s.baud) &&
                    port_->setDataBits(s.dataBits == 8 ? QSerialPort::Data8 : QSerialPort::Data7) &&
                    port_->setParity(s.evenParity ? QSerialPort::EvenParity : QSerialPort::NoParity) &&
                    port_->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                    port_->setFlowControl(QSerialPort::NoFlowControl);
    // On a pseudo-terminal, refused line settings are tolerated and the port stays open.
    if (!ok && !pty) {
        error_ = QStringLiteral("%1: %2").arg(s.device, port_->errorString());
        port_->close();
        port_.reset();
        return false;
    }
    port_->clearError();
    // Starting with empty buffers and no pending error keeps stale bytes out of the first reply.
    port_->clear();
    QObject::connect(port_.get(), &QSerialPort::readyRead, [this] { notify(); });
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        // A null `port_` means `close` has already run, so a late signal does nothing.
        if (!deviceGone(e) || !port_) return;
        fail(port_->errorString());
        notify();
    });
    return true;
}

void SerialTransport::close() {
    if (!port_) return;
    // Closed from inside its own error signal: the port object goes once that signal has returned.
    QSerialPort *port = port_.release();
    QObject::disconnect(port, nullptr, nullptr, nullptr);
    if (port->isOpen()) port->close();
    port->deleteLater();
}

bool SerialTransport::isOpen() const { return port_ && port_->isOpen(); }

bool SerialTransport::write(const QByteArray &bytes) {
    if (!isOpen()) return false;
    // A short write counts as a device failure, just like a device-gone error code.
    if (port_->write(bytes) != bytes.size() || deviceGone(port_->error())) {
        fail(port_->errorString());
        return false;
    }
    // Out to the device now, not at the event loop's next turn; whatever the driver cannot take at
    // once follows from the event loop.
    port_->flush();
    if (deviceGone(port_->error())) {
        fail(port_->errorString());
        return false;
    }
    return true;
}

QByteArray SerialTransport::read() {
    if (!isOpen()) return {};
    return port_->readAll();
}

void SerialTransport::clearInput() {
    if (!isOpen()) return;
    // `readAll` drains the bytes Qt has already buffered; `clear` then discards what the driver
    // still holds.
    port_->readAll();
    port_->clear(QSerialPort::Input);
}

void SerialTransport::clearOutput() {
    if (isOpen()) port_->clear(QSerialPort::Output);
}

}  // namespace zr750
