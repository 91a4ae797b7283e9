#pragma once
// The built-in simulated line: the simulator's units in this process, same bytes, same wire timing.

#include "link/Transport.h"

#include <memory>

class QTimer;

namespace zr750::sim {
class Line;
}

namespace zr750 {

class SimTransport : public Transport {
public:
    // `options`: the simulator's command-line options, e.g. "--units 0-7 --scenario demo --speed 30".
    explicit SimTransport(QString options = {});
    ~SimTransport() override;
    bool open(const LineSettings &settings) override;
    void close() override;
    bool isOpen() const override { return line_ != nullptr; }
    bool write(const QByteArray &bytes) override;
    QByteArray read() override;
    void clearInput() override;
    void clearOutput() override {}
    QString errorText() const override { return error_; }

    sim::Line *line() { return line_.get(); }
    // The line's clock: microseconds since this transport was made.
    int64_t nowUs() const;

private:
    // Wakes the link when the line's next bytes are due.
    void armOutput();

    QString options_;
    std::unique_ptr<QTimer> due_;
    std::unique_ptr<sim::Line> line_;
    SteadyTime epoch_;
    QString error_;
};

}  // namespace zr750
