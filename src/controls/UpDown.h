#pragma once
// A pair of arrow buttons that steps a value within a range; the value is shown by a label beside it.

#include <QWidget>

class QToolButton;

namespace zr750 {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget *parent = nullptr);
    void setRange(int min, int max);
    void setSingleStep(int step) { step_ = step; }
    int value() const { return value_; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int singleStep() const { return step_; }

public slots:
    void setValue(int v);
    void stepUp() { setValue(value_ + step_); }
    void stepDown() { setValue(value_ - step_); }

signals:
    void valueChanged(int value);

private:
    QToolButton *up_;
    QToolButton *down_;
    int min_ = 0, max_ = 100, step_ = 1, value_ = 0;
};

}  // namespace zr750
