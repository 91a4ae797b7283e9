#include "controls/ChartRules.h"

#include "platform/BasicFormat.h"

namespace zr750 {

std::optional<int16_t> chartY(double v, int top, int bottom) {
    if (top <= bottom) return std::nullopt;
    if (v > top) return int16_t(1);
    if (v < bottom) return int16_t(kCanvasHeight);
    // Multiply first, in double: the single-precision factor would lose the ties.
    return fmt::toInt16((top - v) * double(kCanvasHeight) / double(top - bottom));
}

QStringList yScaleLabels(int top, int bottom) {
    return {QString::number(top), QString::number(bottom + (top - bottom) / 2), QString::number(bottom)};
}

QStringList xScaleLabels(bool longMode, int period) {
    QStringList l;
    for (int k = 0; k <= 10; ++k) {
        // Samples up to k tenths of the width, times the period, in minutes.
        const double minutes = double(k) * (kCanvasWidth / 10) / chartStep(longMode) * period / 60.0;
        l << QString::number(fmt::toInt16(minutes).value_or(0));
    }
    return l;
}

void ChartSamples::reset(bool longMode) {
    step_ = chartStep(longMode);
    capacity_ = chartCapacity(longMode);
    count_ = 0;
    y_.assign(size_t(capacity_) * kChartChannels, kNone);
}

bool ChartSamples::next() {
    if (count_ >= capacity_) return false;
    ++count_;
    return true;
}

}  // namespace zr750
