#pragma once
// The trend chart's arithmetic: value to canvas row, axis labels, capacity. No display needed.

#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zr750 {

// Canvas units, whatever the widget's size.
constexpr int kCanvasWidth = 9000;
constexpr int kCanvasHeight = 3800;
constexpr int kChartChannels = 64;

// Row of value v on a scale from bottom to top; nullopt when the scale has no height.
std::optional<int16_t> chartY(double v, int top, int bottom);
// Top, middle (integer division), bottom.
QStringList yScaleLabels(int top, int bottom);
// The 11 time labels in minutes for a period of `period` seconds per sample.
QStringList xScaleLabels(bool longMode, int period);
inline int chartStep(bool longMode) { return longMode ? 1 : 15; }
// Samples a run holds before the canvas is full: the first is drawn at x = step, the last below 9000.
inline int chartCapacity(bool longMode) { return (kCanvasWidth - 1) / chartStep(longMode); }
// Pixel of a canvas point on a w × h image; below the bottom lands on the last row.
inline int chartColumn(int x, int w) { return int(int64_t(x) * w / kCanvasWidth); }
inline int chartRow(int y, int h) {
    const int r = int(int64_t(y) * h / kCanvasHeight);
    return r < 0 ? 0 : r >= h ? h - 1 : r;
}

// The points of one run: per sample, one row per channel (-1: no point), in drawing order.
class ChartSamples {
public:
    static constexpr int16_t kNone = -1;
    // Reserves the whole run at once, so that ticks never allocate.
    void reset(bool longMode);
    // Starts the next sample; false when the run is full.
    bool next();
    void set(int channel, int16_t y) { y_[size_t(count_ - 1) * kChartChannels + size_t(channel)] = y; }
    int16_t at(int sample, int channel) const { return y_[size_t(sample) * kChartChannels + size_t(channel)]; }
    int count() const { return count_; }
    int capacity() const { return capacity_; }
    // Canvas x of sample n.
    int x(int sample) const { return (sample + 1) * step_; }
    int step() const { return step_; }
    size_t bytes() const { return y_.capacity() * sizeof(int16_t); }

private:
    std::vector<int16_t> y_;
    int count_ = 0;
    int capacity_ = 0;
    int step_ = 15;
};

}  // namespace zr750
