/*
 * Reads and writes the chart and logging settings as 136 four-byte records: colours in 1..64, then
 * long mode, period, high and low in 65..68, channel flags in 69..132, then the run flag and three
 * logging values in 133..136. loadChartFile starts from the defaults and takes each record only
 * when it lies in its range, counting every one it refuses. chartRecord turns one field in memory
 * back into its record, and saveChartFile or writeChartRecord put records on disk.
 * ChartRecordWriter calls writeChartRecord and reports a failing write once until a later write
 * succeeds.
 */
#include "controls/ChartSettingsFile.h"

#include "platform/Prompts.h"
#include "platform/RecordFile.h"
#include "platform/SafeFiles.h"
#include "state/Messages.h"

namespace zr750 {

namespace {
// Little-endian, byte 0 lowest: bytes 01 00 00 00 give 1, and FF FF FF FF give -1 through the
// final signed cast.
int32_t int32At(const QByteArray &rec) {
    const auto b = [&](int i) { return uint32_t(uint8_t(rec[i])); };
    return int32_t(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
}
// Only the first two bytes are read, also little-endian: FE FF gives -2.
int16_t int16At(const QByteArray &rec) { return int16_t(uint16_t(uint8_t(rec[0]) | (uint8_t(rec[1]) << 8))); }

// Inverse of int32At: -1 becomes four 0xFF bytes, 1 becomes 01 00 00 00.
QByteArray int32Record(int32_t v) {
    QByteArray r(4, '\0');
    for (int i = 0; i < 4; ++i) r[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return r;
}
QByteArray int16Record(int16_t v) {
    RecordWriter w(4);
    w.int16(v);
    return w.bytes();
}
}  // namespace

std::optional<ChartFileResult> loadChartFile(const QString &path) {
    RecordFile f(path, kChartRecordLength);
    if (!f.exists()) return std::nullopt;
    // Every field starts at its default, so a refused record still leaves a usable value.
    ChartFileResult res{defaultChartSettings(), LoggingSettings{}, 0};
    // Another data file's bytes are no settings at all.
    if (sharesAnotherDataFile(path)) {
        // Every record is counted bad and no record is read.
        res.badRecords = kChartRecords;
        return res;
    }
    // Reads one record; a value outside [lo, hi] keeps the default and is counted.
    const auto take32 = [&](int n, int32_t &field, int64_t lo, int64_t hi) {
        const auto rec = f.read(n);
        // A record the file cannot supply counts as bad, like one out of range.
        if (!rec) return void(++res.badRecords);
        const int32_t v = int32At(*rec);
        // For example a period of 0 or 61 is refused and the default period stays.
        if (v < lo || v > hi) return void(++res.badRecords);
        field = v;
    };
    const auto take16 = [&](int n, int16_t &field, int lo, int hi) {
        const auto rec = f.read(n);
        if (!rec) return void(++res.badRecords);
        const int16_t v = int16At(*rec);
        if (v < lo || v > hi) return void(++res.badRecords);
        field = v;
    };
    auto &c = res.chart;
    for (int i = 0; i < 64; ++i) take32(1 + i, c.ChartColor[i], 0, 0xFFFFFF);
    take32(65, c.ChartLongMode, 0, 1);
    take32(66, c.ChartPeriod, 1, 60);
    take32(67, c.ChartHigh, -32768, 32767);
    take32(68, c.ChartLow, -32768, 32767);
    // Checked only after both ends are read: a high of 100 with a low of 200 puts both back and
    // counts two bad records, although each was in range alone.
    if (c.ChartHigh <= c.ChartLow) {
        // A scale with no height cannot be drawn: both ends go back to their defaults.
        const ChartSettings d = defaultChartSettings();
        c.ChartHigh = d.ChartHigh;
        c.ChartLow = d.ChartLow;
        res.badRecords += 2;
    }
    // Channel i's flag sits in record 69 + i.
    for (int i = 0; i < 64; ++i) take16(69 + i, c.ChartChannelOn[i], 0, 1);
    take16(133, c.ChartRunning, 0, 1);
    take16(134, res.logging.LoggingActive, 0, 1);
    take16(135, res.logging.LogNamingDefault, 0, 1);
    take16(136, res.logging.LogInterval, 1, 1800);
    // A damaged file may hold anything: no chart and no logging starts on its word.
    if (res.badRecords) {
        c.ChartRunning = 0;
        res.logging.LoggingActive = 0;
    }
    return res;
}

// Numbers outside 1..136 give an empty array; colours are handled before the switch and the
// channel flags after it.
QByteArray chartRecord(int n, const ChartSettings &c, const LoggingSettings &l) {
    if (n >= 1 && n <= 64) return int32Record(c.ChartColor[n - 1]);
    switch (n) {
    case 65: return int32Record(c.ChartLongMode);
    case 66: return int32Record(c.ChartPeriod);
    case 67: return int32Record(c.ChartHigh);
    case 68: return int32Record(c.ChartLow);
    case 133: return int16Record(c.ChartRunning);
    case 134: return int16Record(l.LoggingActive);
    case 135: return int16Record(l.LogNamingDefault);
    case 136: return int16Record(l.LogInterval);
    default: break;
    }
    if (n >= 69 && n <= 132) return int16Record(c.ChartChannelOn[n - 69]);
    return {};
}

bool saveChartFile(const ChartSettings &c, const LoggingSettings &l, const QString &path) {
    if (sharesAnotherDataFile(path)) return false;
    QByteArray all;
    // The records are joined in order 1..136 and written in one call.
    for (int n = 1; n <= kChartRecords; ++n) all += chartRecord(n, c, l);
    return RecordFile(path, kChartRecordLength).writeAll(all);
}

bool writeChartRecord(int n, const ChartSettings &c, const LoggingSettings &l, const QString &path) {
    if (n < 1 || n > kChartRecords || sharesAnotherDataFile(path)) return false;
    const RecordFile f(path, kChartRecordLength);
    const auto count = f.recordCount();
    if (!count || *count < kChartRecords) return saveChartFile(c, l, path);
    // Reached only with a file of full length; record n is overwritten in place.
    return f.write(n, chartRecord(n, c, l));
}

bool ChartRecordWriter::writeRange(int first, int last) {
    bool ok = true;
    // Stops at the first record that fails; the rest of the range is not tried.
    for (int n = first; n <= last && ok; ++n) ok = writeChartRecord(n, chart_, logging_);
    // failed_ latches the failure: a first failure shows the prompt, further failures stay silent,
    // and one success clears the latch so the next failure prompts again.
    if (ok) {
        failed_ = false;
    } else if (!failed_) {
        failed_ = true;
        prompts_.information(msg::kInitWriteFailed);
    }
    return ok;
}

bool ChartRecordWriter::write(int n) { return writeRange(n, n); }

}  // namespace zr750
