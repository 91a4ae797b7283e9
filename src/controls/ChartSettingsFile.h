#pragma once
// Chart settings and three logging settings, kept in ZR7CHART.DAT (4-byte records 1..136).

#include "state/ChartSettings.h"

#include <QString>
#include <optional>

namespace zr750 {

inline const QString kChartFile = QStringLiteral("ZR7CHART.DAT");
constexpr int kChartRecordLength = 4;
constexpr int kChartRecords = 136;

struct ChartFileResult {
    ChartSettings chart;
    LoggingSettings logging;
    int badRecords = 0;  // records missing or outside their range, taken as defaults
};

// nullopt when the file does not exist.
std::optional<ChartFileResult> loadChartFile(const QString &path = kChartFile);
bool saveChartFile(const ChartSettings &chart, const LoggingSettings &logging, const QString &path = kChartFile);

}  // namespace zr750
