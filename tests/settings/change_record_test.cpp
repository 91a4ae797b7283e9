// The change record: which answered writes make a row, the row's exact bytes, and rows kept through a
// full disk.

#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "settings/ChangeRecord.h"
#include "settings/SettingFields.h"
#include "support/DiskFull.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

// gtest calls this PrintTo overload when it prints a QByteArray, so a mismatched row is shown as
// text decoded with text::fromSjisLossy rather than as raw bytes.
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << zr750::text::fromSjisLossy(b).toStdString() << '"'; }

using namespace zr750;
using namespace Qt::StringLiterals;

namespace {

// Every expected row starts with this time, "2026/03/04 05:06:07". Its month also names the file
// that ChangeRecordDisk::file() reads, changes_202603.csv.
const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));

// Unit 2 "炉２" is linear with one decimal place and has reported a few settings; unit 3 is the copy's
// source.
std::unique_ptr<AppState> unitState() {
    // Each call builds a fresh state, so no case sees values that another case stored.
    auto st = std::make_unique<AppState>();
    st->UnitNames[2].Name = u"炉２"_s;
    // With InputRange 12 and Dp 1 on unit 2, raw 1000 renders as "100.0" and 1234 as "123.4" in
    // the old and new value columns.
    st->UnitSpec[2].InputRange = 12;
    st->settings.param(ParamCode::Dp, 2) = 1;
    // Only these three codes have a received value; it fills the old-value column. A code never
    // stored, such as 0x2201, leaves that column empty.
    st->received.store(2, 0x1000, 1000);  // pattern 0 step 0 SV: 100.0
    st->received.store(2, 0x0003, 120);   // fixed-value I
    st->received.store(2, 0x7001, 0);     // pattern 0 chain: 無し
    return st;
}

// Expected rows are compared as the exact file bytes: the fields are converted with text::toSjis
// and CRLF is appended.
QByteArray row(const char16_t *fields) { return text::toSjis(QString::fromUtf16(fields)) + "\r\n"; }

TEST(ChangeRecord, AnsweredWritesBecomeRows) {
    struct Case {
        const char *what;
        WriteAnswer answer;
        LineJob job = LineJob::None;
        ValuesOrigin origin = ValuesOrigin::Unit;
        // A write whose value equals the received one (1000 at 0x1000) makes no row, whether it
        // was accepted or refused. Code 0x0088 makes none either.
        const char16_t *expect;  // nullptr: no row
    } cases[] = {
        {"screen edit", {2, 0x1000, 1234, true, false, {}}, LineJob::None, ValuesOrigin::Unit,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 0 温度\",\"1000\",\"100.0\",\"123.4\",\"設定画面\",\"書込み済み\""},
        {"refused", {2, 0x1000, 1234, false, false, "02"}, LineJob::None, ValuesOrigin::Unit,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 0 温度\",\"1000\",\"100.0\",\"123.4\",\"設定画面\",\"拒否(ｺｰﾄﾞ 02)\""},
        {"same value", {2, 0x1000, 1000, true, true, {}}, LineJob::Send, ValuesOrigin::Unit, nullptr},
        {"same value refused", {2, 0x1000, 1000, false, false, "03"}, LineJob::None, ValuesOrigin::Unit, nullptr},
        {"send, never received", {2, 0x2201, 30, true, true, {}}, LineJob::Send, ValuesOrigin::Unit,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"ﾌﾞﾛｯｸ 2 積分時間[秒]\",\"2201\",\"\",\"30\",\"送信\",\"書込み済み\""},
        {"file load and send", {2, 0x0003, 240, true, true, {}}, LineJob::Send, ValuesOrigin::File,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"定値制御 積分時間[秒]\",\"0003\",\"120\",\"240\",\"ﾌｧｲﾙﾛｰﾄﾞ＋送信\",\"書込み済み\""},
        {"screen copy and send", {2, 0x7001, 1, true, true, {}}, LineJob::Send, ValuesOrigin::ScreenCopy,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"ﾊﾟﾀｰﾝ 0 ﾊﾟﾀｰﾝ連結\",\"7001\",\"無し\",\"有り\",\"画面上のｺﾋﾟｰ(機器3から)＋送信\",\"書込み済み\""},
        {"copy between units", {2, 0x1000, -5, true, true, {}}, LineJob::Copy, ValuesOrigin::File,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 0 温度\",\"1000\",\"100.0\",\"-0.5\",\"機器3からのｺﾋﾟｰ\",\"書込み済み\""},
        {"RUN", {2, 0x42, 1, true, false, {}}, LineJob::None, ValuesOrigin::Unit,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"RUN/STOP\",\"0042\",\"\",\"RUN\",\"運転操作\",\"書込み済み\""},
        {"ADV refused", {2, 0x44, 1, false, false, "04"}, LineJob::None, ValuesOrigin::Unit,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"ADV\",\"0044\",\"\",\"ADV\",\"運転操作\",\"拒否(ｺｰﾄﾞ 04)\""},
        {"manual output", {2, 0x0C, 455, true, false, {}}, LineJob::None, ValuesOrigin::Unit,
         u"\"2026/03/04 05:06:07\",\"2\",\"炉２\",\"手動出力値[%]\",\"000C\",\"\",\"45.5\",\"手動出力\",\"書込み済み\""},
        {"not a setting", {2, 0x0088, 1, true, false, {}}, LineJob::None, ValuesOrigin::Unit, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto st = unitState();
        // The line job decides the origin text. LineJob::Copy with JobUnit 3 gives "機器3からのｺﾋﾟｰ"
        // even though the edit origin is File. LineJob::Send adds "＋送信" to the edit origin's text.
        st->line.Job = c.job;
        st->line.JobUnit = 3;
        st->edit.Origin[2] = c.origin;
        // OriginUnit 3 is the unit named in "画面上のｺﾋﾟｰ(機器3から)＋送信".
        st->edit.OriginUnit[2] = 3;
        const auto r = describeWrite(*st, c.answer, kWhen);
        // ASSERT inside this loop returns from the whole test, so when a case gets the wrong
        // row-or-no-row answer, the cases after it are not run.
        ASSERT_EQ(r.has_value(), c.expect != nullptr);
        if (r) {
            EXPECT_EQ(changeRowBytes(*r), row(c.expect));
        }
    }
}

TEST(ChangeRecord, FileRowsReadBack) {
    // The name holds double quotes and the new value holds a comma. Reading these back checks that
    // the quoting survives a write and a parse.
    const ChangeRow r{kWhen, 7, u"名前\"引用\""_s, u"ﾌﾞﾛｯｸ 1 積分時間[秒]"_s, u"2101"_s, u""_s, u"1,5"_s,
                      u"送信"_s, u"書込み済み"_s};
    // The file holds a heading, a good row, an unterminated quoted line, then the same row again.
    // Only the two good rows may come back.
    const QByteArray file = changeHeaderBytes() + changeRowBytes(r) + "\"torn\r\n" + changeRowBytes(r);
    const auto rows = parseChangeRows(file);
    ASSERT_EQ(rows.size(), 2u);  // the heading and the damaged line are no rows
    EXPECT_EQ(rows[0], r);
    // The file name takes only the year and month, so December 31 still maps to
    // changes_202612.csv.
    EXPECT_EQ(changeFileName(QDate(2026, 12, 31)), u"changes_202612.csv"_s);
}

class ChangeRecordDisk : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureEventLoop();
        ASSERT_TRUE(dir_.isValid());
    }
    // The disk_.fill(0, bytes) call is what the tests use to leave only `bytes` of room. unlimit()
    // releases it again.
    void limit(qint64 bytes) { ASSERT_TRUE(disk_.fill(0, bytes)); }
    void unlimit() { disk_.free(); }
    QByteArray file() const {
        QFile f(QDir(dir_.filePath(u"Changes"_s)).filePath(u"changes_202603.csv"_s));
        // A missing file reads as an empty array, so a test can compare against what was written
        // before.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    test::DiskFull disk_;
};

TEST_F(ChangeRecordDisk, RowsWaitInMemoryAndNothingIsTorn) {
    auto st = unitState();
    ScriptedPrompts prompts;
    FixedClock clock(kWhen);
    ChangeRecord record(*st, prompts, clock, dir_.filePath(u"Changes"_s));
    // The first answered write creates the file and puts the heading in front of the first row.
    record.writeAnswered({2, 0x1000, 1234, true, false, {}});
    const QByteArray first = file();
    EXPECT_TRUE(first.startsWith(changeHeaderBytes()));
    EXPECT_EQ(parseChangeRows(first).size(), 1u);

    limit(first.size() + 40);  // room for part of a row only
    // The values v % 2 are 1, 0, 1, which give RUN, STOP, RUN. None of them fits in the 40 bytes
    // left, so all three must stay queued.
    for (int v = 1; v <= 3; ++v) record.writeAnswered({2, 0x42, int16_t(v % 2), true, false, {}});
    EXPECT_EQ(record.waiting(), 3u);
    EXPECT_EQ(file(), first);  // not a byte of a torn row
    // A prompt shown on the first failed write, and not again on the next two, gives exactly one
    // prompt.
    EXPECT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown.value(0).text.startsWith(u"変更記録ファイル("_s));

    unlimit();
    // After space returns, flush() appends the three queued rows in order behind the first row,
    // giving 4 rows.
    EXPECT_TRUE(record.flush());
    EXPECT_EQ(record.waiting(), 0u);
    const auto rows = parseChangeRows(file());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].newValue, u"RUN"_s);
    EXPECT_EQ(rows[2].newValue, u"STOP"_s);
    EXPECT_EQ(prompts.shown.size(), 1);  // told once
}

TEST_F(ChangeRecordDisk, ARowAfterATornLineStartsOnItsOwnLine) {
    auto st = unitState();
    ScriptedPrompts prompts;
    FixedClock clock(kWhen);
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(u"Changes"_s)));
    {
        QFile f(QDir(dir_.filePath(u"Changes"_s)).filePath(u"changes_202603.csv"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file ends mid-row with no CRLF. ChangeRecord must start its next row on a new line,
        // or that row would merge with the torn one and fail to parse.
        f.write(changeHeaderBytes() + "\"2026/03/01 00:00:00\",\"2");  // cut by a power failure
    }
    ChangeRecord record(*st, prompts, clock, dir_.filePath(u"Changes"_s));
    record.writeAnswered({2, 0x42, 1, true, false, {}});
    const auto rows = parseChangeRows(file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].newValue, u"RUN"_s);
}

TEST_F(ChangeRecordDisk, EachRowGoesToItsOwnMonthsFile) {
    auto st = unitState();
    ScriptedPrompts prompts;
    // The clock starts one second before March, so the first row carries a February time.
    FixedClock clock(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)));
    ChangeRecord record(*st, prompts, clock, dir_.filePath(u"Changes"_s));
    // With no room at all, both rows wait in memory across the month change.
    limit(0);
    record.writeAnswered({2, 0x42, 1, true, false, {}});
    clock.set(kWhen);
    record.writeAnswered({2, 0x42, 0, true, false, {}});
    unlimit();
    // finish() writes each queued row to the file of its own timestamp's month, not the month
    // current at flush time. So February gets one row and March gets one.
    record.finish();
    EXPECT_EQ(record.waiting(), 0u);
    QFile feb(QDir(dir_.filePath(u"Changes"_s)).filePath(u"changes_202602.csv"_s));
    ASSERT_TRUE(feb.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseChangeRows(feb.readAll()).size(), 1u);
    EXPECT_EQ(parseChangeRows(file()).size(), 1u);
}

}  // namespace
