/*
 * A single-shot timer that is armed again after each tick for the part of the interval the tick
 * left over. inTick_ keeps a tick from starting inside another one.
 */
#include "monitor/PollTimer.h"

#include <QTimer>
#include <algorithm>

namespace zr750 {

PollTimer::PollTimer(QObject *parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &PollTimer::fire);
}

void PollTimer::start() {
    enabled_ = true;
    // A start made during a tick does not arm the timer, because fire arms it once the tick
    // returns.
    if (!inTick_) arm(interval_);
}

void PollTimer::stop() {
    enabled_ = false;
    timer_->stop();
}

void PollTimer::arm(int ms) { timer_->start(std::max(0, ms)); }

void PollTimer::fire() {
    // A tick that lets events through must not start another one inside itself.
    if (inTick_ || !enabled_) return;
    inTick_ = true;
    sinceTickStart_.start();
    emit timeout();
    inTick_ = false;
    // With an interval of 10 ms and a tick of 25 ms, arm gets -15 and the next tick is due at
    // once.
    if (enabled_) arm(interval_ - int(sinceTickStart_.elapsed()));
    emit tickEnded();
}

}  // namespace zr750
