#pragma once
// The poll timer: ticks at most every interval, never re-entered, and without idle time after a
// tick that took longer than the interval, so the line is kept as busy as the wire allows.

#include <QElapsedTimer>
#include <QObject>

class QTimer;

namespace zr750 {

class PollTimer : public QObject {
    Q_OBJECT
public:
    explicit PollTimer(QObject *parent = nullptr);
    void setInterval(int ms) { interval_ = ms; }
    int interval() const { return interval_; }
    bool isActive() const { return enabled_; }
    bool inTick() const { return inTick_; }

public slots:
    void start();
    void stop();
    // Runs one tick now, as the timer would (tests).
    void fire();

signals:
    void timeout();
    // A tick has returned (work deferred until after it may run now).
    void tickEnded();

private:
    void arm(int ms);

    QTimer *timer_;
    QElapsedTimer sinceTickStart_;
    int interval_ = 10;
    bool enabled_ = false;
    bool inTick_ = false;
};

}  // namespace zr750
