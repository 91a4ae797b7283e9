// ZR7CHART.DAT as it may be found: every value taken lies in its range.

#include "../FuzzFile.h"
#include "controls/ChartSettingsFile.h"

using namespace zr750;

// Aborts on any loaded result that breaks the loader's ranges: no result at all, a bad-record
// count outside 0..kChartRecords, a colour above 24 bits, a period outside 1..60 or a log interval
// outside 1..1800.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto r = loadChartFile(fuzz::writeScratch("ZR7CHART.DAT", data, size));
    if (!r) std::abort();
    if (r->badRecords < 0 || r->badRecords > kChartRecords) std::abort();
    for (int32_t colour : r->chart.ChartColor)
        if (colour < 0 || colour > 0xFFFFFF) std::abort();
    if (r->chart.ChartPeriod < 1 || r->chart.ChartPeriod > 60) std::abort();
    if (r->logging.LogInterval < 1 || r->logging.LogInterval > 1800) std::abort();
    // An input shorter than kChartRecords full records cannot hold every record, so at least one
    // must be counted bad.
    if (size < size_t(kChartRecords * kChartRecordLength) && r->badRecords == 0) std::abort();
    return 0;
}
