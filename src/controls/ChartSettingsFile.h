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

// nullopt when the file does not exist. A file with any bad record resumes neither the chart nor
// logging; a file that is another data file under this name (a link) is all bad records.
std::optional<ChartFileResult> loadChartFile(const QString &path = kChartFile);
bool saveChartFile(const ChartSettings &chart, const LoggingSettings &logging, const QString &path = kChartFile);
// Record n (1..136) as it stands in memory. A file that is missing or short is written whole, so a
// lone record never lands after a gap of zeros. Neither write goes through a link into another
// data file.
QByteArray chartRecord(int n, const ChartSettings &chart, const LoggingSettings &logging);
bool writeChartRecord(int n, const ChartSettings &chart, const LoggingSettings &logging,
                      const QString &path = kChartFile);

class Prompts;

// Writes records as settings change; a failure is shown once until a write works again.
class ChartRecordWriter {
public:
    ChartRecordWriter(const ChartSettings &chart, const LoggingSettings &logging, Prompts &prompts)
        : chart_(chart), logging_(logging), prompts_(prompts) {}
    bool write(int n);
    bool writeRange(int first, int last);

private:
    const ChartSettings &chart_;
    const LoggingSettings &logging_;
    Prompts &prompts_;
    bool failed_ = false;
};

}  // namespace zr750
