/*
 * Tests the single pending write behind the settings screens through the SettingsLine bench. A
 * store queues at most one write, applies it to the tables at once, and restores the edited slots
 * when the unit refuses it or when a newer store or a drop replaces it. Tests check which frame
 * reaches the unit once a silent unit answers again, and that a running bulk transfer refuses
 * stores. The last test checks that targets outside the tables are never built into writes.
 */
#include "settings/SettingFields.h"
#include "support/RunTask.h"
#include "settings/support/SettingsLine.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zr750;
using namespace zr750::test;

namespace {

// Wraps a body and check characters in control bytes, giving a frame in the form the peer records,
// so expected writes can be compared whole.
QByteArray frame(const char *body, const char *bcc) { return QByteArray("\x02") + body + "\x03" + bcc + "\r"; }

// SV of pattern 2, step 3 of unit 0 = 1234 is queued while unit 0 is silent; meanwhile the screens and
// the poll move every shared selection. When the unit answers again, exactly the queued write arrives.
TEST(QueuedWrite, KeepsItsTargetWhateverMovesTheSelection) {
    const QByteArray sv1234 = frame("  P123004D2", "21");
    const struct Case {
        const char *path;
        std::function<void(SettingsLine &)> meanwhile;
        QByteArray expected;
    } cases[] = {
        {"settings screen redraw",
         [](SettingsLine &f) {
             // Moves the shared selection across every field at its highest index, as a full
             // redraw of the screen would, then leaves it on entry 47.
             for (int n = 0; n < kEditItemCount; ++n) {
                 const SettingField *field = fieldByEditItemNo(n);
                 f.model->selectSetting(n, field->takesIndex() ? field->maxIndex() : 0);
             }
             f.model->selectSetting(47);
         },
         sv1234},
        {"double-click on P of block 2, then Cancel", [](SettingsLine &f) { f.model->selectSetting(0, 2); }, sv1234},
        {"pattern chosen", [](SettingsLine &f) { f.state->edit.SelectedPattern = 5; }, sv1234},
        {"unit chosen", [](SettingsLine &f) { f.state->edit.SelectedUnit = 1; }, sv1234},
        {"operation command that queues nothing",
         [](SettingsLine &f) {
             f.state->edit.SelectedUnit = 1;
             f.state->edit.EditItemNo = 98;
         },
         sv1234},
        {"PID re-read after auto-tuning", [](SettingsLine &f) { runTask(f.ops->pidReread(1)); }, sv1234},
        {"unchanged OK on the repeat count of pattern 5",
         [](SettingsLine &f) {
             // Storing the value the table already holds reports Unchanged and must not disturb
             // the queued write.
             EXPECT_EQ(f.store(0, 31, 5, 0, f.state->settings.PatternTable[0][5][0]), StoreResult::Unchanged);
         },
         sv1234},
        {"a second request replaces the first",
         [](SettingsLine &f) { EXPECT_EQ(f.store(0, 17, 2, 3, 999), StoreResult::Queued); },
         frame("  P123003E7", "22")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        SettingsLine f;
        // Unit 0 stays silent, so the write cannot go and stays queued through both rounds of
        // ticks.
        f.deadUnits << 0;
        ASSERT_EQ(f.store(0, 17, 2, 3, 1234), StoreResult::Queued);
        f.tickUntilSent(4);
        c.meanwhile(f);
        f.tickUntilSent(4);
        EXPECT_EQ(transferMode(f.state->line, f.state->edit), TransferWrite);
        const auto before = f.peer->requests.size();
        // Reviving the unit lets the next ticks send; exactly one write must follow, with the
        // queued target and value.
        f.deadUnits.clear();
        f.tickUntilSent();
        EXPECT_EQ(transferMode(f.state->line, f.state->edit), TransferIdle);
        EXPECT_EQ(f.writesSent(before), QList<QByteArray>{c.expected});
        EXPECT_TRUE(f.prompts.shown.isEmpty());
    }
}

TEST(QueuedWrite, RefusalPutsTheEditedSlotsBack) {
    SettingsLine f;
    auto &t = f.state->settings;
    t.param(ParamCode::Stlh, 0) = 1000;
    t.param(ParamCode::Sh, 0) = 800;
    // A scale top below Sh drags Sh along in the table; the unit refuses the scale.
    ASSERT_EQ(f.store(0, 69, 0, 0, 400), StoreResult::Queued);
    EXPECT_EQ(t.param(ParamCode::Sh, 0), 400);
    f.special[{0, ParamCode::Stlh}] = FakeUnits::Answer::Nak;
    f.tickUntilSent();
    EXPECT_EQ(f.writesSent(), QList<QByteArray>{frame("  P002C0190", "2A")});
    EXPECT_EQ(f.prompts.texts(), QStringList{kWriteRefusedText});
    // The refusal puts both the scale and the Sh it dragged back to 1000 and 800, and asks the
    // screen to redraw.
    EXPECT_EQ(t.param(ParamCode::Stlh, 0), 1000);
    EXPECT_EQ(t.param(ParamCode::Sh, 0), 800);
    EXPECT_GE(f.screenRefreshes, 1);
    EXPECT_FALSE(f.state->edit.Pending);

    // Entering the same value again is a change again, so it is written.
    f.special.clear();
    // The table holds 1000 again after the refusal, so 400 differs from it and is queued a second
    // time.
    EXPECT_EQ(f.store(0, 69, 0, 0, 400), StoreResult::Queued);
    f.tickUntilSent();
    EXPECT_EQ(f.writesSent().size(), 2);
    EXPECT_EQ(t.param(ParamCode::Stlh, 0), 400);

    // A slot changed again since the edit keeps its newer value.
    f.special[{0, ParamCode::Stlh}] = FakeUnits::Answer::Nak;
    ASSERT_EQ(f.store(0, 69, 0, 0, 300), StoreResult::Queued);
    // Sh is changed after the edit. When the refusal comes, the scale returns to its prior 400,
    // but Sh keeps 250 instead of being put back.
    t.param(ParamCode::Sh, 0) = 250;
    f.tickUntilSent();
    EXPECT_EQ(t.param(ParamCode::Stlh, 0), 400);
    EXPECT_EQ(t.param(ParamCode::Sh, 0), 250);
}

// Only the latest request is ever sent: an earlier one's value must not stay in the tables as if the
// unit held it.
TEST(QueuedWrite, AReplacedOrDroppedRecordLeavesTheTablesAsTheUnitHasThem) {
    SettingsLine f;
    auto &steps = f.state->settings.StepTable[0][0];
    steps[0][0] = 265;
    steps[1][0] = 280;
    ASSERT_EQ(f.store(0, 17, 0, 0, 300), StoreResult::Queued);
    ASSERT_EQ(f.store(0, 17, 0, 1, 400), StoreResult::Queued);
    // The second store replaced the first, so step 0 returns to the 265 the unit still holds.
    EXPECT_EQ(steps[0][0], 265);
    EXPECT_EQ(steps[1][0], 400);
    ASSERT_EQ(f.store(0, 17, 0, 1, 410), StoreResult::Queued);  // the same field again keeps the newest
    EXPECT_EQ(steps[1][0], 410);
    dropWrite(f.state->settings, f.state->edit, f.state->line);
    // Dropping restores 280, the value before both edits to step 1, not the replaced 400.
    EXPECT_EQ(steps[1][0], 280);
}

TEST(QueuedWrite, ManualOutputGoesBackToThePollWhenItsWriteIsReplacedOrDropped) {
    const std::function<void(SettingsLine &)> ends[] = {
        [](SettingsLine &f) { f.store(0, 17, 0, 0, 5); },
        [](SettingsLine &f) { dropWrite(f.state->settings, f.state->edit, f.state->line); },
    };
    for (const auto &end : ends) {
        SettingsLine f;
        // Queuing manual output 455 on unit 1 sets its sync flag to 0; losing that write by
        // replacement or drop sets it back to -1.
        ASSERT_TRUE(queueWrite(f.state->settings, f.state->edit, f.state->line, *makeWrite(1, 103, 0, 0, 455)));
        EXPECT_EQ(f.state->line.ManualMvSync[1], 0);
        end(f);
        EXPECT_EQ(f.state->line.ManualMvSync[1], -1);
    }
}

TEST(QueuedWrite, RefusedWhileABulkTransferOwnsTheLine) {
    const std::pair<LineJob, bool> jobs[] = {
        {LineJob::Send, false}, {LineJob::Receive, false}, {LineJob::Send, true}, {LineJob::Copy, false}};
    for (auto [job, aborting] : jobs) {
        SettingsLine f;
        // Puts the line into each bulk job, including an aborting send, before trying to store.
        setJob(f.state->line, job, aborting);
        const int16_t mode = transferMode(f.state->line, f.state->edit);
        f.state->settings.StepTable[0][2][3][0] = 7;
        EXPECT_EQ(f.store(0, 17, 2, 3, 1234), StoreResult::Refused);
        EXPECT_FALSE(queueWrite(f.state->settings, f.state->edit, f.state->line, *makeWrite(0, 98, 0, 0, 1)));
        dropWrite(f.state->settings, f.state->edit, f.state->line);
        // A refused store and a drop must leave the transfer mode, the table value 7 and the empty
        // queue as they were.
        EXPECT_EQ(transferMode(f.state->line, f.state->edit), mode);
        EXPECT_EQ(f.state->settings.StepTable[0][2][3][0], 7);
        EXPECT_FALSE(f.state->edit.Pending);
    }
}

TEST(QueuedWrite, TargetsOutsideTheTablesAreNotQueued) {
    const struct {
        int unit, item, pattern, block;
    } cases[] = {
        {-1, 17, 0, 0}, {32, 17, 0, 0}, {0, 105, 0, 0}, {0, -1, 0, 0}, {0, 17, 10, 0}, {0, 17, 0, 10}, {0, 14, 0, 16},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(makeWrite(c.unit, c.item, c.pattern, c.block, 1)) << c.unit << " " << c.item;
    }
    // Entry 15 accepts block 15, past the ten blocks of the other fields; its write needs no
    // service sequence, while entry 44's does.
    const auto ts = makeWrite(3, 15, 0, 15, 1);  // time-signal blocks go up to 15
    ASSERT_TRUE(ts);
    EXPECT_EQ(ts->Code, 0x6F01);
    EXPECT_FALSE(ts->NeedsService);
    EXPECT_TRUE(makeWrite(0, 44, 0, 0, 1)->NeedsService);
}

}  // namespace
