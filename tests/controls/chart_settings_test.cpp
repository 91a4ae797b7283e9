/*
 * Tests the chart settings file as 136 little-endian four-byte records: its default bytes, a round
 * trip, fallbacks and bad-record counts for damaged or missing records, refusal of a file linked
 * to another, and single-record writes. Each test works in a fresh temporary directory. It writes
 * with saveChartFile or writeChartRecord and checks with loadChartFile or with the raw bytes.
 * Damage is made by editing bytes between a save and a load, so the loader sees a known number of
 * bad records.
 */
#include "support/Files.h"
#include "controls/ChartSettingsFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

using namespace zr750;
using namespace zr750::test;

namespace {

// Records are numbered from 1, so record n starts at byte (n − 1) × 4. For example, record 66
// starts at offset 260.
QByteArray rec(int n, const QByteArray &all) { return all.mid((n - 1) * 4, 4); }

TEST(ChartFile, DefaultBytes) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7CHART.DAT");
    ASSERT_TRUE(saveChartFile(defaultChartSettings(), LoggingSettings{}, p));
    const QByteArray all = fileBytes(p);
    ASSERT_EQ(all.size(), 136 * 4);
    EXPECT_EQ(rec(1, all), QByteArray("\x80\x80\x80\x00", 4));
    EXPECT_EQ(rec(2, all), QByteArray("\xFF\x00\x00\x00", 4));  // 0x0000FF, red in the low byte
    EXPECT_EQ(rec(34, all), rec(2, all));                       // SV channel 33 takes PV 1's colour
    EXPECT_EQ(rec(32, all), QByteArray("\x80\x80\xFF\x00", 4));
    // The default records 65 to 68 are 1, 5, 400 (0x190) and 0. The damage cases below name record
    // 65 the time base and record 66 the period.
    EXPECT_EQ(rec(65, all), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(rec(66, all), QByteArray("\x05\x00\x00\x00", 4));
    EXPECT_EQ(rec(67, all), QByteArray("\x90\x01\x00\x00", 4));
    EXPECT_EQ(rec(68, all), QByteArray(4, '\0'));
    EXPECT_EQ(all.mid(68 * 4, 65 * 4), QByteArray(65 * 4, '\0'));  // channels and running
    EXPECT_EQ(rec(136, all), QByteArray("\x01\x00\x00\x00", 4));
}

TEST(ChartFile, RoundTripAndOutOfRangeRecords) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7CHART.DAT");
    ChartSettings c = defaultChartSettings();
    // Channel index 63 is the last flag, record 69 + 63 = 132, so the round trip reaches the far
    // end of the flag block.
    c.ChartChannelOn[63] = 1;
    c.ChartPeriod = 60;
    c.ChartLow = -200;
    c.ChartRunning = 1;
    const LoggingSettings l{1, 1, 1800};
    ASSERT_TRUE(saveChartFile(c, l, p));
    auto back = loadChartFile(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->chart, c);
    EXPECT_EQ(back->logging, l);
    EXPECT_EQ(back->badRecords, 0);

    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Offset 65 × 4 is record 66, the period.
    f.seek(65 * 4);
    f.write(QByteArray("\x00\x00\x00\x00", 4));  // a period of 0 s would stop the chart's timer
    f.resize(130 * 4);                           // records 131..136 gone
    f.close();
    back = loadChartFile(p);
    // The period of 0 falls back to 5, and the running record, now past the end, reads as off.
    // Logging comes back as its defaults. The count is 1 bad period plus 6 missing records.
    EXPECT_EQ(back->chart.ChartPeriod, 5);
    EXPECT_EQ(back->chart.ChartRunning, 0);
    EXPECT_EQ(back->logging, LoggingSettings{});
    EXPECT_EQ(back->badRecords, 1 + 6);
    // A missing file gives nullopt rather than defaults.
    EXPECT_EQ(loadChartFile(dir.filePath("none")), std::nullopt);
}

TEST(ChartFile, ScaleWithNoHeightIsDamage) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7CHART.DAT");
    // A top equal to or below the bottom is rejected as a pair. Both values reset to 400 and 0,
    // and both records count as bad.
    for (auto [high, low] : {std::pair{300, 300}, std::pair{100, 300}}) {
        ChartSettings c = defaultChartSettings();
        c.ChartHigh = high;
        c.ChartLow = low;
        ASSERT_TRUE(saveChartFile(c, LoggingSettings{}, p));
        const auto back = loadChartFile(p);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->chart.ChartHigh, 400);
        EXPECT_EQ(back->chart.ChartLow, 0);
        EXPECT_EQ(back->badRecords, 2);
    }
}

// What a damaged file would have resumed: nothing starts on its word.
TEST(ChartFile, DamagedRecordsResumeNothing) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7CHART.DAT");
    ChartSettings c = defaultChartSettings();
    c.ChartRunning = 1;
    c.ChartChannelOn[0] = 1;
    const LoggingSettings running{1, 1, 10};
    // Each case damages one record of a save where the chart and logging were both running. Any
    // single bad record, whatever field it holds, must turn off the chart's running flag and
    // active logging. The undamaged interval keeps its value of 10.
    const struct {
        const char *what;
        int record;
        QByteArray bytes;
    } cases[] = {
        {"colour past 24 bits", 5, QByteArray("\x00\x00\x00\x01", 4)},
        {"period 0", 66, QByteArray(4, '\0')},
        {"time base neither 0 nor 1", 65, QByteArray("\x20\x20\x00\x00", 4)},
        {"channel flag neither 0 nor 1", 70, QByteArray("\x81\x40\x00\x00", 4)},
        {"running flag garbled", 133, QByteArray("\x41\x00\x00\x00", 4)},
        {"logging flag garbled", 134, QByteArray("\xFF\xFF\x00\x00", 4)},
    };
    for (const auto &k : cases) {
        ASSERT_TRUE(saveChartFile(c, running, p));
        QByteArray bytes = fileBytes(p);
        // The four bytes are replaced in place, so the file keeps all 136 records and only the one
        // record is bad.
        bytes.replace((k.record - 1) * 4, 4, k.bytes);
        ASSERT_TRUE(writeBytes(p, bytes));
        const auto back = loadChartFile(p);
        ASSERT_TRUE(back) << k.what;
        EXPECT_EQ(back->badRecords, 1) << k.what;
        EXPECT_EQ(back->chart.ChartRunning, 0) << k.what;
        EXPECT_EQ(back->logging.LoggingActive, 0) << k.what;
        EXPECT_EQ(back->logging.LogInterval, 10) << k.what;  // the rest as it was
    }
}

TEST(ChartFile, LinkedToAnotherDataFileIsNeitherReadNorWritten) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7CHART.DAT"), names = dir.filePath("ZR7NAME.DAT");
    // Names whose bytes read as valid chart records, logging and the chart switched on.
    ChartSettings c = defaultChartSettings();
    c.ChartRunning = 1;
    c.ChartChannelOn[5] = 1;
    QByteArray nameBytes;
    // chartRecord builds record n's four bytes, so the names file is a byte-exact chart file that
    // would load as running, with logging on.
    for (int n = 1; n <= 136; ++n) nameBytes += chartRecord(n, c, LoggingSettings{1, 1, 1});
    for (const bool hard : {true, false}) {
        QFile::remove(p);
        ASSERT_TRUE(writeBytes(names, nameBytes));
        // The hard case makes a POSIX hard link, and the other case makes a symbolic link by
        // relative name.
        if (hard) ASSERT_EQ(::link(QFile::encodeName(names), QFile::encodeName(p)), 0);
        else ASSERT_TRUE(QFile::link(QStringLiteral("ZR7NAME.DAT"), p));

        const auto back = loadChartFile(p);
        ASSERT_TRUE(back);
        // Through either link, all 136 records count as bad and the defaults come back. Both write
        // paths fail, and the linked file's bytes stay as they were.
        EXPECT_EQ(back->badRecords, 136);
        EXPECT_EQ(back->chart, defaultChartSettings());
        EXPECT_EQ(back->logging, LoggingSettings{});
        EXPECT_FALSE(writeChartRecord(134, c, LoggingSettings{}, p));
        EXPECT_FALSE(saveChartFile(c, LoggingSettings{}, p));
        EXPECT_EQ(fileBytes(names), nameBytes);
    }
}

TEST(ChartFile, OneRecordAtATimeAndAShortFileWrittenWhole) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7CHART.DAT");
    ChartSettings c = defaultChartSettings();
    LoggingSettings l;
    ASSERT_TRUE(saveChartFile(c, l, p));
    QByteArray expected = fileBytes(p);
    // The colour 0x563412 lands on disk as 12 34 56 00, low byte first.
    c.ChartColor[3] = 0x563412;
    l.LoggingActive = 1;
    c.ChartChannelOn[0] = 1;  // in memory only: a lone record write must not take it along
    // Record 4 holds channel index 3's colour and record 134 the logging flag. Only these two
    // records change on disk, as the expected bytes show.
    ASSERT_TRUE(writeChartRecord(4, c, l, p));
    ASSERT_TRUE(writeChartRecord(134, c, l, p));
    expected.replace(3 * 4, 4, QByteArray("\x12\x34\x56\x00", 4));
    expected.replace(133 * 4, 4, QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(fileBytes(p), expected);

    // 100 records: the rest would be zeros behind the record, so everything is written.
    ASSERT_TRUE(writeBytes(p, expected.left(400)));
    c.ChartLongMode = 0;
    // Writing record 65 into a 100-record file writes all 136 records from memory. That is why the
    // channel flag set earlier now reaches record 69 as 1.
    ASSERT_TRUE(writeChartRecord(65, c, l, p));
    QByteArray whole;
    for (int n = 1; n <= 136; ++n) whole += chartRecord(n, c, l);
    EXPECT_EQ(fileBytes(p), whole);
    EXPECT_EQ(rec(69, whole), QByteArray("\x01\x00\x00\x00", 4));

    // A path inside a missing directory fails.
    EXPECT_FALSE(writeChartRecord(65, c, l, dir.filePath("no/such/ZR7CHART.DAT")));
}

}  // namespace
