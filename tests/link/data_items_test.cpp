/*
 * Checks DataItemOps, which reads the monitored values and the settings groups of each unit and
 * sends the one queued write. It runs over FakeUnits, which by default answer each read with the
 * item's own code masked to 15 bits. The fixture chains link, Exchanger and DataItemOps and counts
 * the hook calls for progress, status checks and monitor refreshes. Tests then check the order of
 * the codes sent and what ended up in LineState, SettingsTables and EditState. Some tests change
 * Mode to Aborting, or set ShutdownRequested, from inside the responder or the progress hook to
 * see where a read stops.
 */
#include "link/DataItems.h"
#include "support/RunTask.h"
#include "platform/Prompts.h"
#include "settings/WriteQueue.h"
#include "support/FakeUnits.h"

#include <gtest/gtest.h>

using namespace zr750;
using namespace zr750::test;

namespace {

// A line of fake units and everything the operations touch.
struct Fixture : FakeUnits {
    using Answer = FakeUnits::Answer;
    // Set by linkOver; the link owns the transport, and this pointer only observes it.
    ScriptedTransport *peer = nullptr;
    std::unique_ptr<ControllerLink> link;
    LineState line;
    SettingsTables settings;
    EditState edit;
    ScriptedPrompts prompts;
    LinkHooks hooks;
    int progress = 0;
    QList<int> statusChecks;
    int monitorRefreshes = 0;
    std::unique_ptr<Exchanger> ex;
    std::unique_ptr<DataItemOps> ops;

    Fixture() {
        // The responder calls answer on each request, so changes to values, special or deadUnits
        // made after construction shape later replies.
        link = linkOver(peer, [this](const QByteArray &r) { return answer(r); });
        // With LinkOpen false, reads send nothing.
        line.LinkOpen = true;
        hooks.advanceProgress = [this] { ++progress; };
        hooks.statusChanged = [this](int u) { statusChecks << u; };
        hooks.refreshMonitors = [this] { ++monitorRefreshes; };
        // ex refers to link and line, and ops refers to ex and the tables, so both are built last,
        // after the members they point at.
        ex = std::make_unique<Exchanger>(*link, line);
        ops = std::make_unique<DataItemOps>(*ex, settings, edit, prompts, hooks);
    }

    // Parses the code out of every recorded request, in the order sent.
    QList<uint16_t> codesSent() const {
        QList<uint16_t> out;
        for (const auto &r : peer->requests) out << parseRequest(r).code;
        return out;
    }
};

TEST(MonitoredRead, OrderStoresAndProgress) {
    Fixture f;
    // The list is sent once per unit, unit by unit, for the UnitCount units.
    f.line.UnitCount = 2;
    f.values[{1, 0x80}] = -5;
    // Status 0x04 in item 0x88 is what sets PidReloadState to 1.
    f.values[{1, 0x88}] = 0x04;
    runTask(f.ops->readAllMonitored());
    QList<uint16_t> expect;
    for (int u = 0; u < 2; ++u)
        for (auto c : PollItemList) expect << c;
    EXPECT_EQ(f.codesSent(), expect);
    EXPECT_EQ(f.line.MonitorTable(0x80, 1), -5);
    // The default answer is the code itself, so this value shows that the monitored poll also
    // fills some settings parameters.
    EXPECT_EQ(f.settings.param(0x3F, 0), 0x3F);
    EXPECT_EQ(f.settings.param(0x0C, 1), 0x0C);
    // statusChanged is called once per polled unit.
    EXPECT_EQ(f.statusChecks, (QList<int>{0, 1}));
    EXPECT_EQ(f.line.PidReloadState[1], 1);
    // 2 units times the 11 items of PollItemList gives 22 steps.
    EXPECT_EQ(f.progress, 22);  // PollMode 0: the opening screen's bar
    EXPECT_EQ(f.monitorRefreshes, 1);
    // Unit 2 and beyond were never asked.
    EXPECT_EQ(f.line.MonitorTable(0x80, 2), 0);
}

// Item 0x0C is kept while ManualMvSync is 0, and also while it is -1 with any write pending; only
// -1 with nothing pending lets the read overwrite it.
TEST(MonitoredRead, ManualOutputNotOverwrittenWhileItsWriteWaits) {
    Fixture f;
    f.settings.param(0x0C, 0) = 250;
    f.line.ManualMvSync[0] = 0;
    runTask(f.ops->readAllMonitored());
    EXPECT_EQ(f.settings.param(0x0C, 0), 250);
    f.line.ManualMvSync[0] = -1;
    f.edit.Pending = *makeWrite(1, 17, 0, 0, 1);  // any write waiting
    runTask(f.ops->readAllMonitored());
    EXPECT_EQ(f.settings.param(0x0C, 0), 250);
    f.edit.Pending.reset();
    runTask(f.ops->readAllMonitored());
    EXPECT_EQ(f.settings.param(0x0C, 0), 0x0C);
}

// The silent unit is flagged, and its table keeps the 0x80 stored by the first poll, not the 999.
TEST(MonitoredRead, FailuresFlagTheUnitAndKeepValues) {
    Fixture f;
    f.line.UnitCount = 2;
    runTask(f.ops->readAllMonitored());
    f.deadUnits << 1;
    f.values[{1, 0x80}] = 999;
    runTask(f.ops->readAllMonitored());
    EXPECT_EQ(f.line.CommError[0], 0);
    EXPECT_EQ(f.line.CommError[1], 1);
    EXPECT_EQ(f.line.MonitorTable(0x80, 1), 0x80);
}

TEST(MonitoredRead, MarksEachUnitPolledOnceAllItsItemsWereTried) {
    Fixture f;
    f.line.UnitCount = 3;
    f.deadUnits << 2;
    f.peer->responder = [&](const QByteArray &r) {
        // 16 requests are all 11 items of unit 0 plus 5 of unit 1, so the abort cuts unit 1 short.
        if (f.peer->requests.size() == 11 + 5) f.line.Mode = LineMode::Aborting;
        return f.answer(r);
    };
    runTask(f.ops->readAllMonitored());
    EXPECT_EQ(f.line.PolledMask, 0b001u);  // unit 1 stopped half-way
    f.line.Mode = LineMode::Polling;
    runTask(f.ops->readAllMonitored());
    // Unit 2 never answers, but once each of its items has been tried it counts as polled.
    EXPECT_EQ(f.line.PolledMask, 0b111u);  // the silent unit 2 as well
    EXPECT_TRUE(allUnitsPolled(f.line));
}

TEST(MonitoredRead, StopsAtShutdownAndSkipsClosedLink) {
    Fixture f;
    f.peer->responder = [&](const QByteArray &r) {
        // The shutdown request stops the poll before a fourth exchange and before any monitor
        // refresh.
        if (f.peer->requests.size() == 3) f.line.ShutdownRequested = -1;
        return f.answer(r);
    };
    runTask(f.ops->readAllMonitored());
    EXPECT_EQ(f.peer->requests.size(), 3);
    EXPECT_EQ(f.monitorRefreshes, 0);

    Fixture closed;
    closed.line.LinkOpen = false;
    runTask(closed.ops->readAllMonitored());
    runTask(closed.ops->readAllSettings(0));
    EXPECT_TRUE(closed.peer->requests.isEmpty());
    EXPECT_EQ(closed.line.SettingsReadMask, 0u);
    EXPECT_EQ(closed.line.PolledMask, 0u);
}

// Two polls with status 0x04 leave PidReloadState at 1; the change to 0x00 moves it to 2.
TEST(PidBlocksAndStatus, AutoTuningEndSetsReloadOnceAndRereadStoresPid) {
    Fixture f;
    const auto poll88 = [&](int16_t status) {
        f.values[{0, 0x88}] = status;
        runTask(f.ops->readAllMonitored());
    };
    poll88(0x04);
    poll88(0x04);
    EXPECT_EQ(f.line.PidReloadState[0], 1);
    poll88(0x00);
    EXPECT_EQ(f.line.PidReloadState[0], 2);

    f.peer->requests.clear();
    f.values[{0, 0x2302}] = 77;
    f.values[{0, 0x0003}] = 120;
    runTask(f.ops->pidReread(0));
    // Items 0x02 to 0x06 come first, then 5 items in each of 10 blocks at 0x2000 + block*0x100 +
    // item.
    QList<uint16_t> expect{0x02, 0x03, 0x04, 0x05, 0x06};
    for (int b = 0; b < 10; ++b)
        for (int i = 0; i < 5; ++i) expect << uint16_t(0x2000 + b * 0x100 + i);
    EXPECT_EQ(f.codesSent(), expect);
    // 0x2302 is block 3, item 2.
    EXPECT_EQ(f.settings.PidBlockTable[0][3][2], 77);
    EXPECT_EQ(f.settings.param(0x03, 0), 120);
    EXPECT_TRUE(f.edit.RefreshAfterWrite);
}

TEST(SettingsGroups, CodeOrderCountsAndProgress) {
    Fixture f;
    // With 160 exchanges per pattern and 16 per step, index 3*160 + 2*16 is pattern 3, step 2,
    // item 0. Code 0x1320 lands in StepTable[4][3][2][0], and the 0x7P0I codes land in
    // PatternTable.
    runTask(f.ops->readStepsGroup(4));
    auto codes = f.codesSent();
    ASSERT_EQ(codes.size(), kStepsGroupCount);
    EXPECT_EQ(codes[0], 0x1000);
    EXPECT_EQ(codes[13], 0x100D);
    EXPECT_EQ(codes[14], 0x7000);
    EXPECT_EQ(codes[15], 0x7001);
    EXPECT_EQ(codes[16], 0x1010);
    EXPECT_EQ(codes[3 * 160 + 2 * 16 + 0], 0x1320);
    EXPECT_EQ(codes.last(), 0x7901);
    EXPECT_EQ(f.progress, 1600);
    EXPECT_EQ(f.settings.StepTable[4][3][2][0], 0x1320);
    EXPECT_EQ(f.settings.PatternTable[4][9][1], 0x7901);

    f.peer->requests.clear();
    f.progress = 0;
    runTask(f.ops->readBlocksGroup(4));
    codes = f.codesSent();
    ASSERT_EQ(codes.size(), kBlocksGroupExchanges);
    // Progress counts positions, not exchanges, so the two totals are separate constants.
    EXPECT_EQ(f.progress, kBlocksGroupPositions);
    EXPECT_EQ(codes.mid(0, 6), (QList<uint16_t>{0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x3000}));
    EXPECT_EQ(codes[17], 0x2100);
    // The last 12 exchanges read two items each of blocks 0x6A to 0x6F.
    EXPECT_EQ(codes.mid(170), (QList<uint16_t>{0x6A00, 0x6A01, 0x6B00, 0x6B01, 0x6C00, 0x6C01, 0x6D00, 0x6D01, 0x6E00,
                                               0x6E01, 0x6F00, 0x6F01}));
    // 0x6F is block 15, and the stored value is the fake's answer masked to 15 bits.
    EXPECT_EQ(f.settings.TsBlockTable[4][15][1], 0x6F01 & 0x7FFF);

    f.peer->requests.clear();
    runTask(f.ops->readOtherGroup(4));
    codes = f.codesSent();
    EXPECT_EQ(codes, QList<uint16_t>(OtherItems.begin(), OtherItems.end()));

    f.peer->requests.clear();
    runTask(f.ops->readFixGroup(4));
    codes = f.codesSent();
    EXPECT_EQ(codes, QList<uint16_t>(FixItems.begin(), FixItems.end()));
}

TEST(SettingsGroups, AllSettingsOfAUnitOnceWithWaitWindow) {
    Fixture f;
    f.line.Mode = LineMode::Polling;
    f.line.UnitCount = 1;
    runTask(f.ops->readAllSettings(31));
    // Bit 31 of SettingsReadMask marks unit 31 as read.
    EXPECT_EQ(f.progress, kAllSettingsProgress);
    EXPECT_EQ(f.line.SettingsReadMask, 0x80000000u);
    // Polling goes on: all units' values before each pattern and between the groups.
    EXPECT_EQ(f.peer->requests.size(), 1600 + 182 + 46 + 15 + (10 + 3) * 11);
    const auto before = f.peer->requests.size();
    runTask(f.ops->readAllSettings(31));
    // The mask bit is already set, so a second call sends nothing.
    EXPECT_EQ(f.peer->requests.size(), before);

    Fixture g;  // unit 0 at start-up: no monitor reads
    runTask(g.ops->readAllSettings(0));
    // 1933 - 90 = 1843: only the settings exchanges, since no monitor polls run outside Polling
    // mode.
    EXPECT_EQ(g.peer->requests.size(), 1933 - 90);
    EXPECT_EQ(g.line.SettingsReadMask, 1u);
}

TEST(SettingsGroups, AbortStopsTheReadBeforeItsNextExchange) {
    Fixture f;
    f.hooks.advanceProgress = [&] {
        if (++f.progress == 10) f.line.Mode = LineMode::Aborting;
    };
    // Mode turns to Aborting during the tenth progress step.
    runTask(f.ops->readAllSettings(0));
    // 10 step items; once aborted, no later group reads even one item.
    EXPECT_EQ(f.peer->requests.size(), 10);
    EXPECT_EQ(f.line.SettingsReadMask, 0u);  // a stopped read is no read: choosing the unit reads it again
    EXPECT_EQ(f.line.ReceivedMask, 0u);
    EXPECT_EQ(f.progress, 10);
}

TEST(SettingsGroups, ReplyClassesOfASettingsRead) {
    Fixture f;
    // Items 1 to 3 are preset so that a reply which stores nothing leaves them visibly unchanged.
    f.settings.StepTable[0][0][0][1] = 11;
    f.settings.StepTable[0][0][0][2] = 22;
    f.settings.StepTable[0][0][0][3] = 33;
    f.special[{0, 0x1001}] = Fixture::Answer::Nak;
    f.special[{0, 0x1002}] = Fixture::Answer::Esc;
    f.special[{0, 0x1003}] = Fixture::Answer::Silent;
    f.line.CommError[0] = 0;
    f.hooks.advanceProgress = [&] {
        // Progress 2 follows the NAK to item 1, and progress 3 follows the ESC to item 2.
        if (++f.progress == 2) {
            EXPECT_EQ(f.line.CommError[0], 0);  // a NAK leaves the flag alone
        }
        if (f.progress == 3) {
            EXPECT_EQ(f.line.CommError[0], 1);
        }
        // Aborts after the silent item 3, so the read ends there.
        if (f.progress == 4) f.line.Mode = LineMode::Aborting;
    };
    runTask(f.ops->readStepsGroup(0));
    EXPECT_EQ(f.settings.StepTable[0][0][0][0], 0x1000);
    EXPECT_EQ(f.settings.StepTable[0][0][0][1], 11);
    EXPECT_EQ(f.settings.StepTable[0][0][0][2], 22);
    EXPECT_EQ(f.settings.StepTable[0][0][0][3], 33);
}

// ACK and NAK both clear the write, and a NAK also shows kWriteRefusedText; ESC and silence keep
// it pending in TransferWrite mode.
TEST(PendingWrite, ReplyClassesDecideWhetherItStays) {
    struct Case {
        Fixture::Answer answer;
        int16_t transferAfter;
        bool message;
    };
    const Case cases[] = {
        {Fixture::Answer::Ack, TransferIdle, false},
        {Fixture::Answer::Nak, TransferIdle, true},
        {Fixture::Answer::Esc, TransferWrite, false},
        {Fixture::Answer::Silent, TransferWrite, false},
    };
    for (const auto &c : cases) {
        Fixture f;
        QList<bool> notice;
        f.hooks.waitNotice = [&](bool shown) { notice << shown; };
        // This write goes to unit 2 as 'P' on item 1230 with FFFB, which is -5.
        queueWrite(f.settings, f.edit, f.line, *makeWrite(2, 17, 2, 3, -5));
        // Cleared first, so the test can show the write leaves the flag at 0.
        f.line.CommError[2] = 0;
        f.special[{2, 0x1230}] = c.answer;
        runTask(f.ops->singlePendingWrite());
        ASSERT_EQ(f.peer->requests.size(), 1);
        EXPECT_EQ(f.peer->requests[0].mid(1, 11), QByteArray("\" P1230FFFB"));
        EXPECT_EQ(transferMode(f.line, f.edit), c.transferAfter);
        EXPECT_EQ(f.edit.Pending.has_value(), c.transferAfter == TransferWrite);
        EXPECT_EQ(f.line.CommError[2], 0);  // a write never flags the unit
        EXPECT_EQ(f.prompts.shown.size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(f.prompts.shown[0].text, kWriteRefusedText);
        }
        EXPECT_EQ(notice.first(), true);
        // The notice is shown first and hidden only once the write is no longer pending.
        EXPECT_EQ(notice.last(), c.transferAfter == TransferIdle ? false : true);
    }
}

TEST(PendingWrite, RefreshAfterAckAndManualOutputSync) {
    Fixture f;
    int refreshed = 0;
    f.hooks.refreshSettingsScreen = [&] { ++refreshed; };
    f.edit.RefreshAfterWrite = true;
    queueWrite(f.settings, f.edit, f.line, *makeWrite(0, 103, 0, 0, 500));
    EXPECT_EQ(f.line.ManualMvSync[0], 0);
    f.special[{0, 0x0C}] = Fixture::Answer::Silent;
    runTask(f.ops->singlePendingWrite());
    // Sending the write sets ManualMvSync to -1 even though no reply came.
    EXPECT_EQ(f.line.ManualMvSync[0], -1);  // whatever the reply
    EXPECT_EQ(refreshed, 0);
    f.special.clear();
    runTask(f.ops->singlePendingWrite());
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(f.edit.RefreshAfterWrite);
    // The silent first attempt keeps the write queued, so 0x0C goes out twice.
    EXPECT_EQ(f.codesSent(), (QList<uint16_t>{0x0C, 0x0C}));
}

TEST(PendingWrite, ServiceSequenceGoesFirstForOutputLimits) {
    // A service sequence is sent before the write of item 43 to 0x001C. At revision 1183 it is
    // only P0000 and the revision read a0030; any other revision adds two 'q' writes.
    for (int16_t revision : {int16_t(1183), int16_t(1200)}) {
        Fixture f;
        f.revision = revision;
        queueWrite(f.settings, f.edit, f.line, *makeWrite(1, 43, 0, 0, 100));
        runTask(f.ops->singlePendingWrite());
        QList<QByteArray> sent;
        // Drops STX, unit and space at the front and ETX, BCC and CR at the end, leaving command,
        // code and data.
        for (const auto &r : f.peer->requests) sent << r.mid(3, r.size() - 7);  // command .. data
        QList<QByteArray> expect{"P00007039", "a0030"};
        if (revision != 1183)
            expect << "qF7E84904"
                   << "qF7EAFFFB";
        // 0x0064 is the value 100 being written.
        expect << "P001C0064";
        EXPECT_EQ(sent, expect) << revision;
        EXPECT_EQ(transferMode(f.line, f.edit), TransferIdle);
    }
}

TEST(ServiceSequence, FailuresAndClearsOnce) {
    Fixture f;
    f.special[{0, 0x0030}] = Fixture::Answer::Nak;
    runTask(f.ops->serviceSequence(0));
    // A NAK to the revision read ends the sequence after two exchanges, flags the unit and clears
    // the input once.
    EXPECT_EQ(f.peer->requests.size(), 2);  // stops after the refused revision read
    EXPECT_EQ(f.line.CommError[0], 1);
    EXPECT_EQ(f.peer->clearInputs, 1);

    Fixture g;
    g.special[{0, 0x0000}] = Fixture::Answer::Silent;
    g.revision = 7;
    runTask(g.ops->serviceSequence(0));
    // All four exchanges go out when only the 0x0000 write is silent.
    EXPECT_EQ(g.peer->requests.size(), 4);
    EXPECT_EQ(g.line.CommError[0], 0);  // the revision read answered
}

TEST(FormatValue, Kinds) {
    UnitSpecTable specs{};
    SettingsTables settings;
    specs[1].InputRange = 6;
    specs[2].InputRange = 12;
    specs[3].InputRange = 29;
    settings.param(0x2E, 2) = 2;
    settings.param(0x2E, 3) = 7;
    struct Case {
        int kind;
        int16_t v;
        int unit;
        const char *text;
    };
    const Case cases[] = {
        {0, -32768, 0, "-32768"}, {1, 0, 0, "0.0"},      {1, -5, 0, "-0.5"},    {2, -5, 0, "-0.05"},
        {3, 1234, 0, "1.234"},    {5, 125, 0, "02:05"},  {5, 5999, 0, "99:59"}, {4, 1234, 0, "1234"},
        {4, 1234, 1, "123.4"},    {4, 1234, 2, "12.34"}, {4, 1234, 3, ""},      {2, 12345, 0, "123.45"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatValue(c.kind, c.v, c.unit, specs, settings), QString::fromUtf8(c.text)) << c.kind << " " << c.v;
    EXPECT_EQ(negativeToZero(-1), 0);
    EXPECT_EQ(negativeToZero(7), 7);
}

}  // namespace
