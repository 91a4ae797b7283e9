// The bytes of a log file, its default name, the refusal of targets that must not be overwritten,
// whole-row appends and the row schedule.

#include "support/Files.h"
#include "monitor/LogRows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

using namespace zr750;
using namespace zr750::test;

namespace {

// Builds a local date and time from parts; milliseconds are optional.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Spaces are removed before decoding, so byte tables can be written in groups.
QByteArray hex(const char *h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// Units 0..4 of the worked example; 5..31 never read.
AppState example() {
    // Five units covering the formats. Range 0 shows whole numbers and range 6 one decimal. Ranges
    // 12, 13 and 28 use the decimals in parameter 0x2E: 2 and 3 decimals here, while 7 gives empty
    // fields.
    AppState st;
    auto &m = st.line.MonitorTable;
    st.UnitSpec[0].InputRange = 0;
    m(0x83, 0) = 400, m(0x80, 0) = 398;
    st.UnitSpec[1].InputRange = 6;
    m(0x83, 1) = 1250, m(0x80, 1) = 1234;
    st.UnitSpec[2].InputRange = 12;
    st.settings.param(0x2E, 2) = 2;
    m(0x83, 2) = 5000, m(0x80, 2) = 1234;
    st.UnitSpec[3].InputRange = 13;
    st.settings.param(0x2E, 3) = 3;
    m(0x83, 3) = -1, m(0x80, 3) = -1999;
    st.UnitSpec[4].InputRange = 28;
    st.settings.param(0x2E, 4) = 7;
    m(0x83, 4) = 10, m(0x80, 4) = 20;
    return st;
}

// Each unit adds two quoted fields, SV before PV, matching the header's SV and PV columns.
QByteArray zeros(int units) {
    QByteArray b;
    for (int i = 0; i < units; ++i) b += ",\"0\",\"0\"";
    return b;
}

// The header is two CRLF-ended lines. The first is a fixed 29 bytes. The second is 959 bytes with
// 66 fields: date and time plus an SV and a PV for each of 32 units.
TEST(LogFile, HeaderBytes) {
    const QByteArray h = logHeader(defaultUnitNames());
    const QByteArray line1 =
        hex("22 5A 52 2D 37 35 30 20 90 A7 8C E4 93 FC 97 CD 92 6C 28 50 56 29 C3 DE B0 C0 22 0D 0A");
    EXPECT_EQ(h.left(29), line1);
    const QByteArray line2 = h.mid(29);
    EXPECT_EQ(line2.size(), 959);
    EXPECT_TRUE(line2.startsWith(hex("2293FA9574222C2295DB91B68E9E8AD4222C228B408AED94D48D8630535622")));
    EXPECT_TRUE(line2.endsWith("PV\"\r\n"));
    EXPECT_EQ(line2.count(','), 65);
}

// A quote inside a name is doubled as in CSV, and the SV or PV suffix follows the name inside the
// same quotes.
TEST(LogFile, QuoteInAUnitNameIsDoubled) {
    UnitNameTable names = defaultUnitNames();
    names[0].Name = QStringLiteral("A\"B");
    const QByteArray line2 = logHeader(names).mid(29);
    EXPECT_TRUE(line2.startsWith(hex("2293FA9574222C2295DB91B68E9E8AD4222C") + "\"A\"\"BSV\",\"A\"\"BPV\","));
}

TEST(LogFile, RowBytesByInputRangeAndDecimals) {
    const AppState st = example();
    // Unit 0 prints 400 and 398 as integers, unit 1 125.0 and 123.4, unit 2 50.00 and 12.34, unit
    // 3 -0.001 and -1.999, unit 4 two empty fields, and units 5 to 31 zeros.
    const QByteArray expected = QByteArray(
                                    "\"2024/03/07\",\"9:5:7 AM\",\"400\",\"398\",\"125.0\",\"123.4\","
                                    "\"50.00\",\"12.34\",\"-0.001\",\"-1.999\",\"\",\"\"") +
                                zeros(27) + "\r\n";
    const QByteArray row = logRow(at(2024, 3, 7, 9, 5, 7), st);
    EXPECT_EQ(row, expected);
    // Date, time and 64 values with the CRLF come to 309 bytes.
    EXPECT_EQ(row.size(), 309);

    // A decimal point the unit does not declare still leaves both fields, empty.
    AppState odd = example();
    // -1 for unit 4's decimals gives the same empty pair as 7.
    odd.settings.param(0x2E, 4) = -1;
    EXPECT_EQ(logRow(at(2024, 3, 7, 9, 5, 7), odd), expected);

    // An empty state prints zeros for all 32 units.
    EXPECT_EQ(logRow(at(2024, 3, 7, 9, 5, 7), AppState{}), "\"2024/03/07\",\"9:5:7 AM\"" + zeros(32) + "\r\n");
}

TEST(LogFile, UnitWithACommunicationErrorHasEmptyFields) {
    AppState st = example();
    // Units 1 and 31 get empty fields in place of their values, and the row keeps its 65 commas.
    st.line.CommError[1] = 1;
    st.line.CommError[31] = 1;
    const QByteArray row = logRow(at(2024, 3, 7, 9, 5, 7), st);
    EXPECT_EQ(row, QByteArray("\"2024/03/07\",\"9:5:7 AM\",\"400\",\"398\",\"\",\"\","
                              "\"50.00\",\"12.34\",\"-0.001\",\"-1.999\",\"\",\"\"") +
                       zeros(26) + ",\"\",\"\"\r\n");
    EXPECT_EQ(row.count(','), 65);
}

TEST(LogFile, RowTimeOnATwelveHourClock) {
    // Hours run 12, 1 … 11 with AM or PM, and no field is zero-padded: midnight is 12 AM and noon
    // 12 PM.
    const struct {
        QTime t;
        const char *text;
    } cases[] = {
        {QTime(0, 0, 10), "12:0:10 AM"},    {QTime(12, 0, 0), "12:0:0 PM"}, {QTime(23, 59, 59), "11:59:59 PM"},
        {QTime(11, 59, 59), "11:59:59 AM"}, {QTime(13, 5, 0), "1:5:0 PM"},
    };
    for (const auto &c : cases) {
        const QByteArray row = logRow(QDateTime(QDate(2024, 12, 31), c.t), AppState{});
        EXPECT_TRUE(row.startsWith(QByteArray("\"2024/12/31\",\"") + c.text + "\","))
            << c.text << " " << row.left(40).constData();
    }
}

TEST(LogFile, DefaultName) {
    // The name is yyMMdd_hhmm.csv under Logging in the home folder. Seconds are dropped, so
    // 9:05:07 becomes 0905.
    EXPECT_EQ(defaultLogName(QStringLiteral("/h"), at(2024, 3, 7, 9, 5, 7)),
              QStringLiteral("/h/Logging/240307_0905.csv"));
    EXPECT_EQ(defaultLogName(QStringLiteral("/h"), at(2031, 12, 1, 23, 59, 59)),
              QStringLiteral("/h/Logging/311201_2359.csv"));
}

TEST(LogFile, TargetsThatMustNotBeOverwritten) {
    // Home holds the data files and a history file, and Logging holds an existing log, a FIFO, a
    // hard link to a data file and two symbolic links.
    QTemporaryDir home;
    const QDir d(home.path());
    d.mkdir("Logging");
    d.mkdir("History");
    const QString history = d.filePath("History/His_2024_3_7_9_5.txt");
    for (const char *f : {"ZR7INIT.DAT", "ZR7TYPE.DAT", "ZR7NAME.DAT", "ZR7PW.DAT", "ZR7CHART.DAT"})
        ASSERT_TRUE(writeBytes(d.filePath(f), "x"));
    ASSERT_TRUE(writeBytes(history, "x"));
    ASSERT_TRUE(writeBytes(d.filePath("Logging/old.csv"), "x"));
    ASSERT_EQ(mkfifo(QFile::encodeName(d.filePath("Logging/fifo.csv")).constData(), 0600), 0);
    const auto native = [&](const char *f) { return QFile::encodeName(d.filePath(f)); };
    ASSERT_EQ(::link(native("ZR7NAME.DAT"), native("Logging/names.csv")), 0);
    ASSERT_EQ(::symlink("../ZR7CHART.DAT", native("Logging/chart.csv")), 0);
    ASSERT_EQ(::symlink("old.csv", native("Logging/toold.csv")), 0);

    const struct {
        QString path;
        bool ok;
    } cases[] = {
        {d.filePath("Logging/new.csv"), true},
        {d.filePath("Logging/old.csv"), true},
        {d.filePath("Logging/../ZR7CHART.DAT"), false},
        {d.filePath("ZR7INIT.DAT"), false},
        {d.filePath("ZR7PW.DAT"), false},
        {history, false},
        {d.filePath("Logging"), false},
        {d.filePath("Logging/fifo.csv"), false},
        {d.filePath("Logging/names.csv"), false},  // a hard link: the same file under another name
        {d.filePath("Logging/chart.csv"), false},
        {d.filePath("Logging/toold.csv"), false},  // rows never go through a link
        {d.filePath("ZR7LOG.DAT"), false},         // it would pass for a data file
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(acceptableLogTarget(c.path, home.path(), history), c.ok) << c.path.toStdString();
}

// Writes the first `room` bytes it is given, then fails, as a full disk does.
class FillingFile : public QFile {
public:
    // room_ is how many bytes may still be written.
    FillingFile(const QString &path, qint64 room) : QFile(path), room_(room) {}

protected:
    qint64 writeData(const char *data, qint64 len) override {
        // A write longer than the room writes what fits, e.g. 5 of an 11-byte row; the next call
        // returns -1.
        const qint64 n = std::min(len, room_);
        if (n <= 0) return -1;
        room_ -= n;
        const qint64 done = QFile::writeData(data, n);
        return done;
    }

private:
    qint64 room_;
};

TEST(LogFile, AppendIsAllOrNothing) {
    QTemporaryDir dir;
    const QString p = dir.filePath("log.csv");
    ASSERT_TRUE(writeBytes(p, "\"head\"\r\n"));
    FillingFile full(p, 5);
    // The file still holds only the header, so the 5 bytes that fit were not left in it.
    EXPECT_FALSE(appendWhole(full, "\"row one\"\r\n"));
    EXPECT_EQ(fileBytes(p), "\"head\"\r\n");
    FillingFile roomy(p, 1000);
    EXPECT_TRUE(appendWhole(roomy, "\"row two\"\r\n"));
    EXPECT_EQ(fileBytes(p), "\"head\"\r\n\"row two\"\r\n");
    // A path in a missing folder cannot be opened, and appendWhole returns false.
    QFile nowhere(dir.filePath("no/such/folder.csv"));
    EXPECT_FALSE(appendWhole(nowhere, "x"));
}

// Whatever stands at the log file's name when a row is due.
TEST(LogFile, EveryRowChecksItsFile) {
    const QByteArray header = "\"h1\"\r\n\"h2\"\r\n", row = "\"row\"\r\n";
    // Each setup replaces what stands at the log's path after the header and one row were written.
    enum Setup { Kept, Deleted, Emptied, LinkToChart, HardLinkToNames, Fifo, Folder, FolderGone };
    const struct {
        const char *what;
        Setup setup;
        LogWrite result;
        QByteArray after;  // the log file's bytes afterwards
    } cases[] = {
        {"kept", Kept, LogWrite::Written, header + row + row},
        {"deleted", Deleted, LogWrite::HeaderWritten, header + row},
        {"emptied", Emptied, LogWrite::HeaderWritten, header + row},
        {"link to ZR7CHART.DAT", LinkToChart, LogWrite::Refused, "chart"},
        {"hard link to ZR7NAME.DAT", HardLinkToNames, LogWrite::Refused, "names"},
        {"FIFO", Fifo, LogWrite::Refused, {}},
        {"folder", Folder, LogWrite::Refused, {}},
        {"folder gone", FolderGone, LogWrite::Failed, {}},
    };
    for (const auto &c : cases) {
        QTemporaryDir home;
        const QDir d(home.path());
        ASSERT_TRUE(d.mkdir("Logging"));
        ASSERT_TRUE(writeBytes(d.filePath("ZR7CHART.DAT"), "chart"));
        ASSERT_TRUE(writeBytes(d.filePath("ZR7NAME.DAT"), "names"));
        const QString log = d.filePath("Logging/run.csv");
        const QByteArray nativeLog = QFile::encodeName(log);
        ASSERT_TRUE(writeBytes(log, header + row));
        // The log is removed first except for Kept and Emptied. Each case returns whether its
        // setup worked, so a failed setup stops the test before the append.
        const auto swap = [&] {
            const bool gone = c.setup == Kept || c.setup == Emptied || QFile::remove(log);
            switch (c.setup) {
            case Kept:
            case Deleted: return gone;
            case Emptied: return writeBytes(log, {});
            case LinkToChart: return gone && ::symlink("../ZR7CHART.DAT", nativeLog) == 0;
            case HardLinkToNames: return gone && ::link(QFile::encodeName(d.filePath("ZR7NAME.DAT")), nativeLog) == 0;
            case Fifo: return gone && mkfifo(nativeLog, 0600) == 0;
            case Folder: return gone && d.mkdir("Logging/run.csv");
            // Removes Logging together with the log inside it.
            case FolderGone: return QDir(d.filePath("Logging")).removeRecursively();
            }
            return false;
        };
        ASSERT_TRUE(swap()) << c.what;

        // ownFiles lists the home folder's own files. A deleted or emptied log gets the header
        // back before the row; links, the FIFO and the folder are refused; and a missing folder
        // fails.
        EXPECT_EQ(appendLogRow(log, header, row, ownFiles(home.path())), c.result) << c.what;
        // An empty expectation means the log's bytes are not read; these are the FIFO, folder and
        // missing-path cases.
        if (!c.after.isEmpty()) {
            EXPECT_EQ(fileBytes(log), c.after) << c.what;
        }
        // In every case the files the links point at keep their bytes.
        EXPECT_EQ(fileBytes(d.filePath("ZR7CHART.DAT")), "chart") << c.what;
        EXPECT_EQ(fileBytes(d.filePath("ZR7NAME.DAT")), "names") << c.what;
    }
}

// Runs a schedule with a tick every 200 ms from `start` to `end`, skipping the gap [gapFrom, gapTo),
// and returns the times of the rows, the start row included.
struct Step {
    // A jump in time from `from` to `to`, used both for a gap in the ticks and for a clock set
    // back.
    QDateTime from, to;
};
// A pending set-back keeps the loop going past `end`, since that case starts at 9:00 with its end
// at 8:00:12. The set-back jumps once, then any tick strictly inside the gap is moved to its end.
// After the date changes, row times get a leading +.
QStringList runSchedule(int interval, const QDateTime &start, const QDateTime &end, std::optional<Step> gap = {},
                        std::optional<Step> setBack = {}) {
    LogSchedule s;
    QStringList rows{start.toString("hh:mm:ss")};
    s.start(start.toSecsSinceEpoch(), interval);
    QDateTime t = start.addMSecs(200);
    while (t <= end || setBack) {
        if (setBack && t >= setBack->from) {
            t = setBack->to;
            setBack.reset();
        }
        if (gap && t > gap->from && t < gap->to) t = gap->to;
        if (s.tick(t.toSecsSinceEpoch())) rows << t.toString(t.date() == start.date() ? "hh:mm:ss" : "+hh:mm:ss");
        t = t.addMSecs(200);
    }
    return rows;
}

TEST(LogSchedule, RowTimes) {
    const QDate d(2024, 3, 7);
    // days shifts the date so times after midnight can be given.
    const auto T = [&](int h, int m, int s, int ms = 0, int days = 0) {
        return QDateTime(d.addDays(days), QTime(h, m, s, ms));
    };
    // With interval 1 there is one row at each whole second.
    EXPECT_EQ(runSchedule(1, T(10, 0, 0), T(10, 0, 3, 800)),
              QStringList({"10:00:00", "10:00:01", "10:00:02", "10:00:03"}));
    // Interval 20 across midnight gives rows 20 s apart, at 00:00:10 and 00:00:30.
    EXPECT_EQ(runSchedule(20, T(23, 59, 50), T(0, 0, 39, 800, 1)), QStringList({"23:59:50", "+00:00:10", "+00:00:30"}));
    // The row due at 12:00:05 falls in the gap, so it comes at the first tick after it, 12:00:07.
    // The next row is 5 s after that, 12:00:12, not 12:00:10.
    EXPECT_EQ(runSchedule(5, T(12, 0, 0), T(12, 0, 14, 800), Step{T(12, 0, 4, 800), T(12, 0, 7, 200)}),
              QStringList({"12:00:00", "12:00:07", "12:00:12"}));
    // The same after midnight: 00:00:05 is missed, so rows come at 00:00:06 and 00:00:16.
    EXPECT_EQ(runSchedule(10, T(23, 59, 55), T(0, 0, 20, 0, 1), Step{T(0, 0, 4, 800, 1), T(0, 0, 6, 200, 1)}),
              QStringList({"23:59:55", "+00:00:06", "+00:00:16"}));
    // A gap over midnight: the row due at 23:59:59 comes at 00:00:03, then the next at 00:00:13.
    EXPECT_EQ(runSchedule(10, T(23, 59, 49), T(0, 0, 20, 0, 1), Step{T(23, 59, 58, 900), T(0, 0, 3, 0, 1)}),
              QStringList({"23:59:49", "+00:00:03", "+00:00:13"}));
    // A 30-minute interval from 23:45 gives one row, at 00:15 the next day.
    EXPECT_EQ(runSchedule(1800, T(23, 45, 0), T(0, 30, 0, 0, 1)), QStringList({"23:45:00", "+00:15:00"}));
    // The clock set back an hour: the next row an interval after the new time, not an hour late.
    EXPECT_EQ(runSchedule(5, T(9, 0, 0), T(8, 0, 12), std::nullopt, Step{T(9, 0, 2), T(8, 0, 0)}),
              QStringList({"09:00:00", "08:00:05", "08:00:10"}));
}

TEST(LogSchedule, StopAndStartNextDay) {
    LogSchedule s;
    const QDate d(2024, 3, 7);
    // Started at 23:59:45 with interval 10, the first row is due at 23:59:55.
    s.start(QDateTime(d, QTime(23, 59, 45)).toSecsSinceEpoch(), 10);
    // Times are taken in whole seconds, so 23:59:54.800 is still second 54 and not yet due.
    EXPECT_FALSE(s.tick(QDateTime(d, QTime(23, 59, 54, 800)).toSecsSinceEpoch()));
    EXPECT_TRUE(s.tick(QDateTime(d, QTime(23, 59, 55)).toSecsSinceEpoch()));
    // A fresh schedule the next day: the row due at 10:00:10 falls in the gap and comes at
    // 10:00:11. The next would be 10:00:21, after the end.
    EXPECT_EQ(runSchedule(
                  10, QDateTime(d.addDays(1), QTime(10, 0, 0)), QDateTime(d.addDays(1), QTime(10, 0, 12)),
                  Step{QDateTime(d.addDays(1), QTime(10, 0, 9, 900)), QDateTime(d.addDays(1), QTime(10, 0, 11, 100))}),
              QStringList({"10:00:00", "10:00:11"}));
}

}  // namespace
