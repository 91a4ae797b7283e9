// The change record over whole jobs: a send records the settings it changed and nothing else, a copy
// records what it changed in its destination.

#include "line/support/EngineLine.h"
#include "platform/Clock.h"
#include "settings/ChangeRecord.h"
#include "settings/WriteQueue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

using A = LineEngine::Answer;

// Engine line with a change record attached to every answered write. The record writes its CSV
// files under a temporary Changes folder and takes its time from a fixed clock.
struct RecordedLine : EngineLine {
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    // The record reads the same state the engine uses and stamps rows from the fixed clock, so the
    // month file that rows() opens is known in advance.
    ChangeRecord record{*state, prompts, clock, dir.filePath(u"Changes"_s)};

    RecordedLine(std::vector<int> units, int count) : EngineLine(std::move(units), count) {
        // Polling mode lets requests be accepted at once.
        state->line.Mode = LineMode::Polling;
        engine->exchanger().setWriteObserver([this](const WriteAnswer &a) { record.writeAnswered(a); });
    }
    // Reads the month's CSV file. A file not yet made gives no rows.
    std::vector<ChangeRow> rows() {
        QFile f(QDir(dir.filePath(u"Changes"_s)).filePath(u"changes_202612.csv"_s));
        return f.open(QIODevice::ReadOnly) ? parseChangeRows(f.readAll()) : std::vector<ChangeRow>{};
    }
};

TEST(ChangeRecordLine, ASendAfterThreeEditsRecordsThoseThree) {
    RecordedLine f({0, 1}, 2);
    ASSERT_EQ(f.engine->requestReceive(1), A::Accepted);
    f.finishJob(1);
    ASSERT_TRUE(f.rows().empty());  // reading changes nothing
    // Three edits on the screen, each written by the poll.
    auto &st = *f.state;
    // Old values are taken from the tables just received, so each edit differs from the unit by a
    // known step.
    const int16_t sv = st.settings.StepTable[1][0][2][0];
    const int16_t rep = st.settings.PatternTable[1][4][0];
    const int16_t pb = st.settings.PidBlockTable[1][3][1];
    const struct {
        int item, pattern, index;
        int16_t value;
    } edits[] = {{17, 0, 2, int16_t(sv + 10)}, {31, 4, 0, int16_t(rep + 1)}, {1, 0, 3, int16_t(pb + 5)}};
    for (const auto &e : edits) {
        // Each edit is queued and then written by the poll. The loop waits up to 10 s for Pending
        // to clear before the next edit, so the three writes happen one at a time.
        ASSERT_EQ(storeEdit(st.settings, st.edit, st.line, 1, e.item, e.pattern, e.index, e.value), StoreResult::Queued);
        f.engine->startPolling();
        QDeadlineTimer deadline(10000);
        while (st.edit.Pending && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_FALSE(st.edit.Pending);
    }
    // The whole send writes 1843 items; the unit holds all of them already but these three.
    ASSERT_EQ(f.engine->requestSend(1), A::Accepted);
    const JobReport r = f.finishJob(2);
    EXPECT_EQ(r.sent.failed, 0);
    // The send writes every item, yet the file holds only three rows, in edit order. All three
    // carry the settings-screen source and the written outcome.
    EXPECT_EQ(r.sent.done, SettingsTransfer::sendItemCount());

    const auto rows = f.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].setting, u"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 2 温度"_s);
    EXPECT_EQ(rows[0].code, u"1020"_s);
    EXPECT_EQ(rows[1].setting, u"ﾊﾟﾀｰﾝ 4 ﾘﾋﾟｰﾄ回数"_s);
    EXPECT_EQ(rows[1].oldValue, QString::number(rep));
    EXPECT_EQ(rows[1].newValue, QString::number(rep + 1));
    EXPECT_EQ(rows[2].setting, u"ﾌﾞﾛｯｸ 3 積分時間[秒]"_s);
    for (const auto &row : rows) {
        EXPECT_EQ(row.source, u"設定画面"_s);
        EXPECT_EQ(row.outcome, u"書込み済み"_s);
    }
}

// Values that reach the tables without a write of their own (a file load) are recorded by the send.
TEST(ChangeRecordLine, ASendOfLoadedValuesRecordsTheChangedOnes) {
    RecordedLine f({0, 1}, 2);
    ASSERT_EQ(f.engine->requestReceive(1), A::Accepted);
    f.finishJob(1);
    auto &st = *f.state;
    // These changes go straight into the tables with no write of their own. The origin is then
    // marked File before the send.
    st.settings.StepTable[1][0][2][0] += 10;
    st.settings.PatternTable[1][4][0] += 1;
    st.settings.PidBlockTable[1][3][1] += 5;
    st.edit.Origin[1] = ValuesOrigin::File;
    ASSERT_EQ(f.engine->requestSend(1), A::Accepted);
    EXPECT_EQ(f.finishJob(2).sent.failed, 0);
    const auto rows = f.rows();
    // With the origin marked File, the send records the three changed settings itself, under the
    // combined load-and-send source.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].code, u"1020"_s);
    EXPECT_EQ(rows[1].code, u"7400"_s);  // written ten times in the send, recorded once
    EXPECT_EQ(rows[2].code, u"2301"_s);
    for (const auto &row : rows) EXPECT_EQ(row.source, u"ﾌｧｲﾙﾛｰﾄﾞ＋送信"_s);
    // After the send, the origin is back to Unit.
    EXPECT_EQ(st.edit.Origin[1], ValuesOrigin::Unit);
}

TEST(ChangeRecordLine, ACopyRecordsWhatItChangedInItsDestination) {
    RecordedLine f({0, 1}, 2);
    // Unit 0 gets two settings unlike unit 1's, so the copy changes exactly two values in its
    // destination.
    f.sim->unit(0).setSetting(0x1000, 1234);
    f.sim->unit(0).setSetting(0x2000, 77);
    ASSERT_EQ(f.engine->requestReceive(1), A::Accepted);
    f.finishJob(1);
    ASSERT_EQ(f.engine->requestCopy(0, 1), A::Accepted);
    const JobReport r = f.finishJob(2);
    EXPECT_EQ(r.sent.failed, 0);
    const auto rows = f.rows();
    // The rows name the destination unit and the copy source, in code order.
    ASSERT_EQ(rows.size(), 2u);
    for (const auto &row : rows) {
        EXPECT_EQ(row.unit, 1);
        EXPECT_EQ(row.source, u"機器0からのｺﾋﾟｰ"_s);
    }
    EXPECT_EQ(rows[0].code, u"1000"_s);
    EXPECT_EQ(rows[1].code, u"2000"_s);
}

}  // namespace
