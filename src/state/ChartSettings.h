/*
 * Plain value structs for the chart's per-channel colours and on flags, its mode, period and
 * vertical range, and the three logging switches. Each struct compares field by field through its
 * defaulted operator==.
 */
#pragma once
// Chart settings and three logging settings.

#include <array>
#include <cstdint>

namespace zr750 {

struct ChartSettings {
    std::array<int32_t, 64> ChartColor{};  // 0xBBGGRR
    std::array<int16_t, 64> ChartChannelOn{};
    int32_t ChartLongMode = 1;
    int32_t ChartPeriod = 5;
    int32_t ChartHigh = 400;
    int32_t ChartLow = 0;
    int16_t ChartRunning = 0;
    bool operator==(const ChartSettings &) const = default;
};

struct LoggingSettings {
    int16_t LoggingActive = 0;
    int16_t LogNamingDefault = 0;
    int16_t LogInterval = 1;
    bool operator==(const LoggingSettings &) const = default;
};

ChartSettings defaultChartSettings();

}  // namespace zr750
