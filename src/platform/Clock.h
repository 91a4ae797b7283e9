#pragma once
// Date and time come from here so that tests can set them.

#include <QDateTime>

namespace zr750 {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t = QDateTime(QDate(2026, 1, 1), QTime(0, 0))) : t_(std::move(t)) {}
    QDateTime now() const override { return t_; }
    void set(const QDateTime &t) { t_ = t; }
    void advanceSecs(qint64 s) { t_ = t_.addSecs(s); }

private:
    QDateTime t_;
};

}  // namespace zr750
