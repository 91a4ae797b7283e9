#pragma once
// Chart settings and three logging settings, kept in ZR7CHART.DAT (4-byte records 1..136).

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zr750 {

inline const QString kChartFile = QStringLiteral("ZR7CHART.DAT");
constexpr int kChartRecordLength = 4;
constexpr int kChartRecords = 136;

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

struct ChartFileResult {
    ChartSettings chart;
    LoggingSettings logging;
    int badRecords = 0;  // records missing or outside their range, taken as defaults
};

// nullopt when the file does not exist.
std::optional<ChartFileResult> loadChartFile(const QString &path = kChartFile);
bool saveChartFile(const ChartSettings &chart, const LoggingSettings &logging, const QString &path = kChartFile);

}  // namespace zr750
