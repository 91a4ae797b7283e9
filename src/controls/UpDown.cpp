/*
 * Steps an integer with two auto-repeating arrow buttons. Every new value, stepped or set, is
 * clamped into [min, max], and valueChanged is emitted only when the value actually changes.
 */
#include "controls/UpDown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zr750 {

UpDown::UpDown(QWidget *parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (auto *b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFixedSize(18, 12);
        b->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(b);
    }
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    connect(up_, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(down_, &QToolButton::clicked, this, &UpDown::stepDown);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UpDown::setRange(int min, int max) {
    min_ = min;
    // A max below min is raised to min. Re-setting the current value clamps it into the new range:
    // value 0 with range 1..32 becomes 1 and emits.
    max_ = std::max(min, max);
    setValue(value_);
}

void UpDown::setValue(int v) {
    v = std::clamp(v, min_, max_);
    // No signal when clamping leaves the value as it was.
    if (v == value_) return;
    value_ = v;
    emit valueChanged(v);
}

}  // namespace zr750
