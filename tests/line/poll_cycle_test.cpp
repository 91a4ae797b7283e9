#include "monitor/PollCycle.h"
#include "support/RunTask.h"
#include "link/support/FakeUnits.h"
#include "platform/Prompts.h"
#include "settings/WriteQueue.h"

#include <gtest/gtest.h>

using namespace zr750;
using namespace zr750::test;

namespace {

struct PollFixture : FakeUnits {
    ScriptedTransport *peer = nullptr;
    std::unique_ptr<ControllerLink> link;
    AppState state;
    ScriptedPrompts prompts;
    LinkHooks hooks;
    int refreshes = 0;
    std::unique_ptr<Exchanger> ex;
    std::unique_ptr<DataItemOps> ops;
    std::unique_ptr<PollCycle> poll;

    explicit PollFixture(int units) {
        link = linkOver(peer, [this](const QByteArray &r) { return answer(r); });
        state.line.LinkOpen = true;
        state.line.Mode = LineMode::Polling;
        state.line.UnitCount = int16_t(units);
        hooks.refreshMonitors = [this] { ++refreshes; };
        ex = std::make_unique<Exchanger>(*link, state.line);
        ops = std::make_unique<DataItemOps>(*ex, state.settings, state.edit, prompts, hooks);
        poll = std::make_unique<PollCycle>(state, *ex, *ops, hooks);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) runTask(poll->step());
    }
    void queueWrite(int unit, int item, int16_t value) {
        ASSERT_TRUE(zr750::queueWrite(state.settings, state.edit, state.line, *makeWrite(unit, item, 0, 0, value)));
    }
};

QList<QPair<int, int>> cycleOf(std::initializer_list<int> units) {
    QList<QPair<int, int>> out;
    for (int u : units)
        for (auto c : PollItemList) out << qMakePair(u, int(c));
    return out;
}

TEST(PollCycle, ReadOrderAndOneRefreshPerCycle) {
    for (int units : {1, 3}) {
        PollFixture f(units);
        f.ticks(units * 11 - 1);
        EXPECT_EQ(f.refreshes, 0);
        runTask(f.poll->step());
        EXPECT_EQ(f.refreshes, 1);
        EXPECT_EQ(requestsSeen(*f.peer), units == 1 ? cycleOf({0}) : cycleOf({0, 1, 2}));
        EXPECT_EQ(f.state.line.PollUnit, 0);
        EXPECT_EQ(f.state.line.PollItem, 0);
        f.ticks(units * 11);
        EXPECT_EQ(f.refreshes, 2);
    }
}

TEST(PollCycle, ModesThatMakeNoExchange) {
    PollFixture f(2);
    // With the line closed the cursor still walks and the displays still refresh.
    f.state.line.Mode = LineMode::Polling;
    f.state.line.LinkOpen = false;
    f.ticks(22);
    EXPECT_TRUE(f.peer->requests.isEmpty());
    EXPECT_EQ(f.refreshes, 1);

    // Once the end is confirmed nothing more goes out.
    f.state.line.LinkOpen = true;
    f.state.line.ShutdownRequested = -1;
    f.queueWrite(0, 103, 5);
    f.ticks(5);
    EXPECT_TRUE(f.peer->requests.isEmpty());
}

TEST(PollCycle, PendingWriteTakesTheTickAndCursorResumes) {
    PollFixture f(1);
    f.ticks(3);              // 0x80, 0x81, 0x82
    f.queueWrite(0, 95, 4);  // pattern to run
    runTask(f.poll->step());
    EXPECT_EQ(transferMode(f.state.line, f.state.edit), TransferIdle);
    runTask(f.poll->step());
    const auto seen = requestsSeen(*f.peer);
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[3], qMakePair(0, 0x3F));
    EXPECT_EQ(f.peer->requests[3][3], 'P');
    EXPECT_EQ(seen[4], qMakePair(0, 0x83));
}

TEST(PollCycle, SilentUnitsWriteAlternatesWithThePoll) {
    PollFixture f(2);
    f.deadUnits << 1;
    f.queueWrite(1, 95, 2);
    f.ticks(2 * 22 * 2);  // two full cycles of reads, each read preceded by a write attempt
    const auto seen = requestsSeen(*f.peer);
    int writes = 0;
    for (int i = 0; i < f.peer->requests.size(); ++i)
        if (f.peer->requests[i][3] == 'P') {
            ++writes;
            EXPECT_EQ(seen[i], qMakePair(1, 0x3F));
            if (i > 0) {
                EXPECT_NE(f.peer->requests[i - 1][3], 'P');  // never two attempts in a row
            }
        }
    EXPECT_EQ(writes, 44);
    EXPECT_EQ(transferMode(f.state.line, f.state.edit), TransferWrite);  // still pending
    EXPECT_EQ(f.refreshes, 2);                                           // monitoring went on
    EXPECT_EQ(f.state.line.CommError[0], 0);
    EXPECT_EQ(f.state.line.CommError[1], 1);
    f.deadUnits.clear();
    f.ticks(2);
    EXPECT_EQ(transferMode(f.state.line, f.state.edit), TransferIdle);
}

TEST(PollCycle, AutoTuningEndRereadsPidOnceBeforeTheNextItem) {
    PollFixture f(1);
    f.values[{0, 0x88}] = 0x04;
    f.ticks(11);
    f.ticks(11);  // bit stays on: no re-read
    EXPECT_EQ(f.peer->requests.size(), 22);
    EXPECT_EQ(f.state.line.PidReloadState[0], 1);

    f.values[{0, 0x88}] = 0x00;
    f.values[{0, 0x2901}] = 321;
    f.ticks(9);  // up to and including 0x88
    EXPECT_EQ(f.state.line.PidReloadState[0], 2);
    runTask(f.poll->step());  // the re-read
    EXPECT_EQ(f.state.line.PidReloadState[0], 0);
    EXPECT_EQ(f.peer->requests.size(), 22 + 9 + 5 + 50);
    EXPECT_EQ(f.state.settings.PidBlockTable[0][9][1], 321);
    runTask(f.poll->step());
    EXPECT_EQ(requestsSeen(*f.peer).last(), qMakePair(0, 0x0C));
    f.ticks(22);
    EXPECT_EQ(f.peer->requests.size(), 22 + 9 + 55 + 1 + 22);  // no second re-read
}

TEST(PollCycle, ManualOutputKeptWhileItsWriteIsInFlight) {
    PollFixture f(1);
    f.special[{0, 0x0C}] = FakeUnits::Answer::Silent;  // the write will not be answered
    f.state.settings.param(0x0C, 0) = 456;
    f.state.line.ManualMvSync[0] = 0;
    f.queueWrite(0, 103, 456);
    f.ticks(30);
    EXPECT_EQ(f.state.settings.param(0x0C, 0), 456);
    EXPECT_EQ(f.state.line.ManualMvSync[0], -1);  // set back by the first attempt
    f.special.clear();
    f.values[{0, 0x0C}] = 456;
    f.ticks(30);
    EXPECT_EQ(transferMode(f.state.line, f.state.edit), TransferIdle);
    f.values[{0, 0x0C}] = 470;  // the unit's own value is shown again afterwards
    f.ticks(11);
    EXPECT_EQ(f.state.settings.param(0x0C, 0), 470);
}

// A unit counts as polled once each of its items has been tried, answered or not.
TEST(PollCycle, UnitsMarkedPolledWhenTheCursorLeavesThem) {
    PollFixture f(3);
    f.deadUnits << 1;
    f.ticks(10);
    EXPECT_EQ(f.state.line.PolledMask, 0u);
    runTask(f.poll->step());
    EXPECT_EQ(f.state.line.PolledMask, 0b001u);
    EXPECT_FALSE(allUnitsPolled(f.state.line));
    f.ticks(11);
    EXPECT_EQ(f.state.line.PolledMask, 0b011u);  // the silent one too
    f.ticks(10);
    EXPECT_FALSE(allUnitsPolled(f.state.line));
    runTask(f.poll->step());
    EXPECT_TRUE(allUnitsPolled(f.state.line));
    EXPECT_EQ(f.refreshes, 1);

    // With the line closed nothing is tried, so nothing counts.
    PollFixture closed(1);
    closed.state.line.LinkOpen = false;
    closed.ticks(22);
    EXPECT_EQ(closed.state.line.PolledMask, 0u);
}

}  // namespace
