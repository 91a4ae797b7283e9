/*
 * Runs whole-unit send and receive through the SettingsLine bench and reads back the request
 * frames FakeUnits recorded. From those frames the tests check the order and count of exchanges,
 * the progress calls, how refusals and silent units are counted, and aborting part-way. The last
 * test checks that a closed link exchanges nothing and marks nothing read.
 */
#include "settings/support/SettingsLine.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

// The three parts of a request the checks need: target unit, command byte and item code.
struct Request {
    int unit;
    char command;
    uint16_t code;
};

QList<Request> requests(const ScriptedTransport &peer, qsizetype from = 0) {
    QList<Request> out;
    for (qsizetype i = from; i < peer.requests.size(); ++i) {
        // Parses each recorded frame from index `from` onwards, keeping the frame order.
        const auto q = parseRequest(peer.requests[i]);
        out << Request{q.unit, q.command, q.code};
    }
    return out;
}

// Item codes of the write requests, command 'P', in the order they were sent.
QList<uint16_t> writes(const QList<Request> &rs) {
    QList<uint16_t> out;
    for (const auto &r : rs)
        if (r.command == 'P') out << r.code;
    return out;
}

// Sends unit 0 of one unit with the given revision: the order of the exchanges, their count, the bar.
TEST(SettingsSend, OrderCountAndProgress) {
    // The request count depends on the units' revision: revision 1200 adds 4 exchanges to the 1957
    // of revision 1183.
    for (int16_t revision : {int16_t(1183), int16_t(1200)}) {
        SettingsLine f;
        f.state->line.UnitCount = 1;
        f.revision = revision;
        const TransferResult r = runTask(f.transfer->send(0));
        const auto rs = requests(*f.peer);
        EXPECT_EQ(rs.size(), revision == 1183 ? 1957 : 1961);
        EXPECT_EQ(r.failed, 0);
        EXPECT_FALSE(r.aborted);
        EXPECT_EQ(f.progress, 1933);
        // With one unit, the sweep before pattern 0 takes the first 11 requests, all with command
        // ' '.
        for (int i = 0; i < 11; ++i) EXPECT_EQ(rs[i].command, ' ') << i;  // the sweep before pattern 0
        const auto w = writes(rs);
        EXPECT_EQ(w[0], 0x1000);
        EXPECT_EQ(w[14], 0x7000);
        EXPECT_EQ(w[15], 0x7001);
        EXPECT_EQ(w[16], 0x1010);
        EXPECT_EQ(w[1599], 0x7901);
        EXPECT_EQ(w[1600], 0x2000);        // blocks begin
        EXPECT_EQ(w[1600 + 170], 0x6A00);  // row A: time signals only
        EXPECT_EQ(w[1600 + 171], 0x6A01);
        EXPECT_EQ(w[1600 + 182], 0x000F);  // other settings
        EXPECT_EQ(w.last(), 0x001F);       // fixed-value settings end
        // 1843 setting writes plus the two "P 0000" writes of the service sequence.
        EXPECT_EQ(w.size(), 1843 + 2);     // and the two "P 0000" of the service
        qsizetype svc = 0;
        // Exactly two service requests with command 'a' are sent.
        for (const auto &q : rs) svc += q.command == 'a';
        EXPECT_EQ(svc, 2);
    }
}

TEST(SettingsReceive, OrderCountSweepsAndReadBit) {
    SettingsLine f;
    f.values[{1, 0x1234}] = -7;
    const TransferResult r = runTask(f.transfer->receive(1));
    const auto rs = requests(*f.peer);
    // One read per setting, 1843, plus 13 sweeps of 22 requests: 2129 in all.
    EXPECT_EQ(rs.size(), 1843 + 13 * 22);
    EXPECT_EQ(r.failed, 0);
    // Only a complete receive marks the unit read; unit 1 leaves 2 in the mask.
    EXPECT_EQ(f.state->line.SettingsReadMask, 2u);
    EXPECT_EQ(f.state->settings.StepTable[1][2][3][4], -7);
    EXPECT_EQ(f.progress, 1933);
}

TEST(SettingsTransfer, ItemsWithoutAnswerAreCounted) {
    SettingsLine f;
    // A silent unit makes every one of the 1843 items fail, in send and receive alike, and sets
    // its communication error.
    f.deadUnits << 0;
    f.state->line.UnitCount = 1;
    TransferResult r = runTask(f.transfer->send(0));
    EXPECT_EQ(r.failed, 1843);
    EXPECT_EQ(f.state->line.CommError[0], 1);
    r = runTask(f.transfer->receive(0));
    EXPECT_EQ(r.failed, 1843);

    // Refusals outside the pattern phase are counted and the send goes on; the service is not counted.
    SettingsLine g;
    g.state->line.UnitCount = 1;
    g.special[{0, 0x2300}] = FakeUnits::Answer::Nak;
    g.special[{0, 0x0031}] = FakeUnits::Answer::Nak;
    g.special[{0, 0x0000}] = FakeUnits::Answer::Nak;  // the service sequence's first write
    g.special[{0, 0x001F}] = FakeUnits::Answer::Esc;
    r = runTask(g.transfer->send(0));
    // The refusals at 0x2300 and 0x0031 and the escape at 0x001F count as 3. The refused service
    // write 0x0000 is not counted, no prompt is shown and the program is not ended.
    EXPECT_EQ(r.failed, 3);
    EXPECT_EQ(g.endings, 0);
    EXPECT_TRUE(g.prompts.shown.isEmpty());
    EXPECT_EQ(sendFailuresText(3), QStringLiteral("送信できなかった設定値が 3 件あります。"));
    EXPECT_EQ(receiveFailuresText(12), QStringLiteral("読み取れなかった設定値が 12 件あります。"));
}

TEST(SettingsSend, RefusalInThePatternPhaseEndsTheProgramAfterItsMessage) {
    SettingsLine f;
    f.state->line.UnitCount = 1;
    // A refusal of the very first pattern write stops the send: nothing more is written and the
    // program is asked to end.
    f.special[{0, 0x1000}] = FakeUnits::Answer::Nak;
    QStringList order;
    f.hooks.endProgram = [&] { order << "end"; };
    const TransferResult r = runTask(f.transfer->send(0));
    // The hook appended "end"; the first prompt shown is put in front so the comparison covers
    // both.
    order.prepend(f.prompts.texts().value(0));
    EXPECT_TRUE(r.programEnded);
    EXPECT_EQ(order, (QStringList{kPatternRefusedText, "end"}));
    EXPECT_EQ(writes(requests(*f.peer)), QList<uint16_t>{0x1000});  // nothing after the refusal
    EXPECT_EQ(f.state->line.ShutdownRequested, -1);
}

TEST(SettingsTransfer, AbortStopsBeforeTheNextExchange) {
    const struct {
        bool send;
        int abortAt;
        int exchanges;  // requests in all, the sweep before pattern 0 included
    } cases[] = {{true, 200, 22 + 200 + 22}, {false, 10, 22 + 10}, {true, 1900, -1}};
    for (const auto &c : cases) {
        SettingsLine f;
        f.hooks.advanceProgress = [&] {
            // Raises the abort from inside the progress hook, so the transfer must notice it
            // before its next exchange and progress stops at exactly abortAt.
            if (++f.progress == c.abortAt) f.state->line.Mode = LineMode::Aborting;
        };
        // Marks the job on the line as running, as a transfer started through the engine would
        // have it.
        setJob(f.state->line, c.send ? LineJob::Send : LineJob::Receive);
        const TransferResult r = c.send ? runTask(f.transfer->send(0)) : runTask(f.transfer->receive(0));
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(f.progress, c.abortAt);
        if (c.exchanges >= 0) {
            EXPECT_EQ(f.peer->requests.size(), c.exchanges) << c.abortAt;
        }
        if (!c.send) {
            // A receive cut short must leave the unit unmarked, so the screen will read it again.
            EXPECT_EQ(f.state->line.SettingsReadMask, 0u);  // not a whole read
        }
    }
}

TEST(SettingsTransfer, ClosedLineReadsNothingAndMarksNothing) {
    SettingsLine f;
    f.state->line.LinkOpen = false;
    // Unit 3 is past this bench's two units, but with the link closed nothing is sent either way.
    runTask(f.transfer->receive(3));
    runTask(f.transfer->send(3));
    EXPECT_TRUE(f.peer->requests.isEmpty());
    EXPECT_EQ(f.state->line.SettingsReadMask, 0u);
}

}  // namespace
