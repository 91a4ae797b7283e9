#include "settings/support/SettingsLine.h"

#include <gtest/gtest.h>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

struct Request {
    int unit;
    char command;
    uint16_t code;
};

QList<Request> requests(const ScriptedTransport &peer, qsizetype from = 0) {
    QList<Request> out;
    for (qsizetype i = from; i < peer.requests.size(); ++i) {
        const auto q = parseRequest(peer.requests[i]);
        out << Request{q.unit, q.command, q.code};
    }
    return out;
}

QList<uint16_t> writes(const QList<Request> &rs) {
    QList<uint16_t> out;
    for (const auto &r : rs)
        if (r.command == 'P') out << r.code;
    return out;
}

// Sends unit 0 of one unit with the given revision: the order of the exchanges, their count, the bar.
TEST(SettingsSend, OrderCountAndProgress) {
    for (int16_t revision : {int16_t(1183), int16_t(1200)}) {
        SettingsLine f;
        f.state->line.UnitCount = 1;
        f.revision = revision;
        const TransferResult r = f.transfer->send(0);
        const auto rs = requests(*f.peer);
        EXPECT_EQ(rs.size(), revision == 1183 ? 1957 : 1961);
        EXPECT_EQ(r.failed, 0);
        EXPECT_FALSE(r.aborted);
        EXPECT_EQ(f.progress, 1933);
        for (int i = 0; i < 11; ++i) EXPECT_EQ(rs[i].command, ' ') << i;  // the sweep before pattern 0
        const auto w = writes(rs);
        EXPECT_EQ(w[0], 0x1000);
        EXPECT_EQ(w[14], 0x7000);
        EXPECT_EQ(w[15], 0x7001);
        EXPECT_EQ(w[16], 0x1010);
        EXPECT_EQ(w[1599], 0x7901);
        EXPECT_EQ(w[1600], 0x2000);                                    // blocks begin
        EXPECT_EQ(w[1600 + 170], 0x6A00);                              // row A: time signals only
        EXPECT_EQ(w[1600 + 171], 0x6A01);
        EXPECT_EQ(w[1600 + 182], 0x000F);                              // other settings
        EXPECT_EQ(w.last(), 0x001F);                                   // fixed-value settings end
        EXPECT_EQ(w.size(), 1843 + 2);                                 // and the two "P 0000" of the service
        qsizetype svc = 0;
        for (const auto &q : rs) svc += q.command == 'a';
        EXPECT_EQ(svc, 2);
    }
}

TEST(SettingsReceive, OrderCountSweepsAndReadBit) {
    SettingsLine f;
    f.values[{1, 0x1234}] = -7;
    const TransferResult r = f.transfer->receive(1);
    const auto rs = requests(*f.peer);
    EXPECT_EQ(rs.size(), 1843 + 13 * 22);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(f.state->line.SettingsReadMask, 2u);
    EXPECT_EQ(f.state->settings.StepTable[1][2][3][4], -7);
    EXPECT_EQ(f.progress, 1933);
}

TEST(SettingsTransfer, ItemsWithoutAnswerAreCounted) {
    SettingsLine f;
    f.deadUnits << 0;
    f.state->line.UnitCount = 1;
    TransferResult r = f.transfer->send(0);
    EXPECT_EQ(r.failed, 1843);
    EXPECT_EQ(f.state->line.CommError[0], 1);
    r = f.transfer->receive(0);
    EXPECT_EQ(r.failed, 1843);

    // Refusals outside the pattern phase are counted and the send goes on; the service is not counted.
    SettingsLine g;
    g.state->line.UnitCount = 1;
    g.special[{0, 0x2300}] = FakeUnits::Answer::Nak;
    g.special[{0, 0x0031}] = FakeUnits::Answer::Nak;
    g.special[{0, 0x0000}] = FakeUnits::Answer::Nak;  // the service sequence's first write
    g.special[{0, 0x001F}] = FakeUnits::Answer::Esc;
    r = g.transfer->send(0);
    EXPECT_EQ(r.failed, 3);
    EXPECT_EQ(g.endings, 0);
    EXPECT_TRUE(g.prompts.shown.isEmpty());
    EXPECT_EQ(sendFailuresText(3), QStringLiteral("送信できなかった設定値が 3 件あります。"));
    EXPECT_EQ(receiveFailuresText(12), QStringLiteral("読み取れなかった設定値が 12 件あります。"));
}

TEST(SettingsSend, RefusalInThePatternPhaseEndsTheProgramAfterItsMessage) {
    SettingsLine f;
    f.state->line.UnitCount = 1;
    f.special[{0, 0x1000}] = FakeUnits::Answer::Nak;
    QStringList order;
    f.hooks.endProgram = [&] { order << "end"; };
    const TransferResult r = f.transfer->send(0);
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
            if (++f.progress == c.abortAt) requestAbort(*f.state);
        };
        f.state->edit.TransferMode = c.send ? TransferSend : TransferReceive;
        const TransferResult r = c.send ? f.transfer->send(0) : f.transfer->receive(0);
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(f.progress, c.abortAt);
        if (c.exchanges >= 0) {
            EXPECT_EQ(f.peer->requests.size(), c.exchanges) << c.abortAt;
        }
        if (!c.send) {
            EXPECT_EQ(f.state->line.SettingsReadMask, 1u);
        }
    }
}

TEST(SettingsTransfer, ClosedLineReadsNothingAndMarksNothing) {
    SettingsLine f;
    f.state->line.LinkOpen = false;
    f.transfer->receive(3);
    f.transfer->send(3);
    EXPECT_TRUE(f.peer->requests.isEmpty());
    EXPECT_EQ(f.state->line.SettingsReadMask, 0u);
}

TEST(TransferRequest, OwnsTransferModeAndAbortActsOnlyWhileRunning) {
    SettingsLine f;
    requestAbort(*f.state);
    EXPECT_EQ(f.state->edit.TransferMode, TransferIdle);
    ASSERT_TRUE(requestTransfer(*f.state, TransferSend, -1));
    EXPECT_EQ(f.state->edit.TransferUnit, 0);
    EXPECT_EQ(f.state->line.PollMode, 7);
    EXPECT_FALSE(requestTransfer(*f.state, TransferReceive, 1));  // one at a time
    requestAbort(*f.state);
    EXPECT_EQ(f.state->edit.TransferMode, TransferAbort);
}

// Through the tick: a write queued before the request is tried once first, then the sweep and the send.
TEST(TransferTick, PendingWriteFirstThenTheTransferAndTheEnd) {
    SettingsLine f;
    f.state->line.UnitCount = 1;
    f.state->line.PollMode = 7;
    int sends = 0, ends = 0;
    f.poll->transfer.SetTRsend = [&] {
        ++sends;
        f.transfer->send(f.state->edit.TransferUnit);
    };
    f.poll->transfer.afterTransfer = [&] { ++ends; };
    ASSERT_TRUE(queueWrite(f.state->settings, f.state->edit, f.state->line, *makeWrite(0, 17, 2, 3, 1234)));
    ASSERT_TRUE(requestTransfer(*f.state, TransferSend, 0));
    f.poll->tick();
    const auto rs = requests(*f.peer);
    EXPECT_EQ(rs[0].command, 'P');
    EXPECT_EQ(rs[0].code, 0x1230);
    EXPECT_EQ(rs[1].command, ' ');
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(f.state->edit.TransferMode, TransferIdle);
    EXPECT_FALSE(f.state->edit.Pending);

    // A write to a silent unit stays queued through the transfer.
    SettingsLine g;
    g.state->line.PollMode = 7;
    g.special[{0, 0x1230}] = FakeUnits::Answer::Silent;
    ASSERT_TRUE(queueWrite(g.state->settings, g.state->edit, g.state->line, *makeWrite(0, 17, 2, 3, 1234)));
    ASSERT_TRUE(requestTransfer(*g.state, TransferReceive, 1));
    g.poll->transfer.SetTRecive = [&] { g.transfer->receive(g.state->edit.TransferUnit); };
    g.poll->tick();
    EXPECT_EQ(g.state->edit.TransferMode, TransferWrite);
    EXPECT_TRUE(g.state->edit.Pending);
    EXPECT_EQ(g.state->line.SettingsReadMask, 2u);
}

// The copy between controllers through the tick: a queued write first, then the copy, then polling.
TEST(TransferTick, CopyEndsBackInPolling) {
    SettingsLine f;
    f.state->line.PollMode = 7;
    QStringList order;
    f.poll->transfer.copyUnits = [&] {
        order << u"copy"_s;
        f.transfer->receive(f.state->edit.TransferUnit);
        EXPECT_FALSE(queueWrite(f.state->settings, f.state->edit, f.state->line, *makeWrite(0, 98, 0, 0, 1)));
    };
    f.poll->transfer.copyEnded = [&] { order << u"ended"_s; };
    ASSERT_TRUE(queueWrite(f.state->settings, f.state->edit, f.state->line, *makeWrite(1, 17, 0, 0, 5)));
    ASSERT_TRUE(requestTransfer(*f.state, TransferCopy, 0));
    f.poll->tick();
    EXPECT_EQ(parseRequest(f.peer->requests.first()).code, 0x1000);  // the queued write, to unit 1
    EXPECT_EQ(parseRequest(f.peer->requests.first()).unit, 1);
    EXPECT_EQ(order, (QStringList{u"copy"_s, u"ended"_s}));
    EXPECT_EQ(f.state->edit.TransferMode, TransferIdle);
    EXPECT_EQ(f.state->line.PollMode, 1);
}

}  // namespace
