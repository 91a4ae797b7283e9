#pragma once
// The byte pipe under the controller link: a serial port, or the simulated line in process.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

namespace zr750 {

using SteadyTime = std::chrono::steady_clock::time_point;

struct LineSettings {
    QString device;  // resolved device path, or "sim"
    int baud = 19200;
    int dataBits = 7;
    int stopBits = 1;
    bool evenParity = true;
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual bool open(const LineSettings &settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Hands the bytes to the line without waiting for them to go out.
    virtual bool write(const QByteArray &bytes) = 0;
    // Whatever has arrived so far; never waits.
    virtual QByteArray read() = 0;
    virtual void clearInput() = 0;
    virtual void clearOutput() = 0;
    // Why open() failed, or why the line failed, for diagnosis.
    virtual QString errorText() const { return {}; }
    // The device has gone away or broken under an open line (an unplugged adapter): the transport
    // has closed itself, and only opening it again can bring the line back.
    virtual bool failed() const { return false; }
    // True when all that will ever answer the last request has arrived already (a peer that answers
    // inside write(), like a test's script): the reply wait need not run out.
    virtual bool settled() const { return false; }
    // Called from the event loop when bytes have arrived or the device has failed.
    void setNotify(std::function<void()> notify) { notify_ = std::move(notify); }

protected:
    void notify() {
        if (notify_) notify_();
    }

private:
    std::function<void()> notify_;
};

}  // namespace zr750
