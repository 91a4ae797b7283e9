/*
 * Checks the serial link layer: how requests and replies are framed, how the Exchanger sends one
 * request per call over a ControllerLink and sorts the reply into a class, the hex encoding of
 * values, how port names are resolved, how failed opens are logged and how an unplugged line is
 * reopened. Most tests build a link with linkOver over a ScriptedTransport, which records every
 * written request and answers at once from a responder built from that request. runTask yields the
 * result of the exchange it is given, and LineState.LastReply keeps the text the link accepted.
 */
#include "link/ControllerLink.h"
#include "support/RunTask.h"
#include "link/Exchange.h"
#include "link/Framing.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include <QMap>

using namespace zr750;
using namespace zr750::test;

namespace {

// Strips the spaces and decodes the hex pairs, so frames in the tests can be written as spaced hex
// bytes.
QByteArray hexBytes(const char *spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

// The reply is 16 bytes, and the text accepted from it is its first 13: everything before the
// two-byte BCC and the CR.
TEST(Framing, ExampleReadRequestAndReplyBytes) {
    // Three address fields given as spaces, data item "0080" and no data make a 12-byte read
    // request.
    EXPECT_EQ(framing::request(" ", " ", " ", "0080", {}), hexBytes("02 20 20 20 30 30 38 30 03 32 42 0D"));
    // The unit's answer of 400 from the same page, accepted as Class..ETX.
    const QByteArray reply = hexBytes("06 20 20 20 30 30 38 30 30 31 39 30 03 32 35 0D");
    // checkReply fills this with the accepted text and checks the reply against the request it
    // answers.
    QByteArray text;
    EXPECT_EQ(framing::checkReply(reply, framing::request(" ", " ", " ", "0080", {}), text),
              framing::ReplyCheck::Valid);
    EXPECT_EQ(text, reply.left(13));
}

TEST(Exchange, RequestFieldsOnTheLine) {
    struct Case {
        int unit;
        char cmd;
        uint16_t code;
        // The unit is sent as one character, 32 plus its number: unit 5 becomes '%' and unit 31
        // becomes '?'. The command follows a space, then come the code as four hex digits and, for
        // writes, the value as four more.
        int value;          // -99999: a read
        QByteArray expect;  // STX .. ETX
    };
    const Case cases[] = {
        {0, ' ', 0x0080, -99999, QByteArray("\x02   0080\x03")},
        {31, ' ', 0x000C, -99999, QByteArray("\x02? ", 3) + " 000C\x03"},
        {5, 'P', 0x1230, -5, QByteArray("\x02% P1230FFFB\x03")},
        {1, 'P', 0x000C, 1183, QByteArray("\x02! P000C049F\x03")},
        {2, 'q', 0xF7E8, 0x4904, QByteArray("\x02\" qF7E84904\x03")},
    };
    for (const auto &c : cases) {
        ScriptedTransport *peer = nullptr;
        auto link = linkOver(peer);
        LineState line;
        Exchanger ex(*link, line);
        // Reads pass an empty data field; writes pass the value encoded by hexField.
        runTask(ex.exchange(c.unit, c.cmd, c.code, c.value == -99999 ? QByteArray() : hexField(c.value)));
        ASSERT_EQ(peer->requests.size(), 1);
        const QByteArray req = peer->requests[0];
        // Compares everything except the trailing BCC and CR.
        EXPECT_EQ(req.left(req.size() - 3), c.expect) << c.unit << " " << c.code;
        // The BCC is taken over the bytes after STX up to and including ETX, and a CR follows it.
        EXPECT_EQ(req.right(3), framing::bcc(c.expect.mid(1)) + "\r");
        // A read is STX, 3 address bytes, 4 code digits, ETX, 2 BCC bytes and CR, which makes 12
        // bytes; a write adds 4 data digits, making 16.
        EXPECT_EQ(req.size(), c.value == -99999 ? 12 : 16);
    }
}

// hexField writes the 16-bit two's complement as four uppercase digits, so -5 gives FFFB.
// decodeValue reads the digits back as a signed value: 0190 gives 400, FFFF gives -1, and empty
// gives 0.
TEST(Exchange, HexFieldAndDecode) {
    EXPECT_EQ(hexField(-5), "FFFB");
    EXPECT_EQ(hexField(1183), "049F");
    EXPECT_EQ(hexField(0xF7E8), "F7E8");
    EXPECT_EQ(hexField(12), "000C");
    EXPECT_EQ(decodeValue("FFFB"), -5);
    EXPECT_EQ(decodeValue("0190"), 400);
    EXPECT_EQ(decodeValue(""), 0);
    EXPECT_EQ(decodeValue("FFFF"), -1);
}

// What the link hands back for each kind of answer the peer gives to a read of 0x0080.
TEST(ControllerLink, ReplyTextRules) {
    // LastReply holds this single ESC byte whenever the link rejects what came back, and the
    // exchange class is then ReplyEsc.
    const QByteArray esc(1, framing::ESC);
    // peer builds the answer from the request; expect gives the LastReply wanted for that request;
    // cls is the class the exchange must return.
    struct Case {
        const char *name;
        std::function<QByteArray(const QByteArray &)> peer;
        std::function<QByteArray(const QByteArray &)> expect;
        int16_t cls;
    };
    // replyFrame makes a 9-byte body plus any data, so the kept text is 13 bytes for an ACK with
    // four data digits, 11 for a NAK with two and 9 for a bare ESC.
    const Case cases[] = {
        {"ack with data", [](auto &r) { return replyFrame(framing::ACK, r, "0190"); },
         [](auto &r) { return replyFrame(framing::ACK, r, "0190").left(13); }, ReplyAck},
        {"nak", [](auto &r) { return replyFrame(framing::NAK, r, "01"); },
         [](auto &r) { return replyFrame(framing::NAK, r, "01").left(11); }, ReplyNak},
        {"esc from unit", [](auto &r) { return replyFrame(framing::ESC, r); },
         [](auto &r) { return replyFrame(framing::ESC, r).left(9); }, ReplyEsc},
        {"silence", [](auto &) { return QByteArray(); }, [](auto &) { return QByteArray(); }, ReplyNone},
        {"bad bcc",
         [](auto &r) {
             auto f = replyFrame(framing::ACK, r, "0190");
             // Index 13 is the first BCC character, so the checksum no longer matches the body.
             f[13] = 'X';
             return f;
         },
         [esc](auto &) { return esc; }, ReplyEsc},
        {"other address",
         [](auto &r) {
             QByteArray o = r;
             // Index 1 holds the unit character; '!' names unit 1, but unit 0 was asked.
             o[1] = '!';
             return replyFrame(framing::ACK, o, "0190");
         },
         [esc](auto &) { return esc; }, ReplyEsc},
        {"other data item",
         [](auto &r) {
             QByteArray o = r;
             // Index 7 is the last code digit, so the echo names item 0081 instead of 0080.
             o[7] = '1';
             return replyFrame(framing::ACK, o, "0190");
         },
         [esc](auto &) { return esc; }, ReplyEsc},
        {"cut short", [](auto &r) { return replyFrame(framing::ACK, r, "0190").left(9); },
         [esc](auto &) { return esc; }, ReplyEsc},
        {"ack without data to a read", [](auto &r) { return replyFrame(framing::ACK, r); },
         [esc](auto &) { return esc; }, ReplyEsc},
        {"late reply of another unit, then ours",
         [](auto &r) {
             // A frame for unit 3 and item 0088 arrives first; the link has to pass over it and
             // accept the matching frame that follows.
             QByteArray late = r;
             late[1] = '#';
             late[7] = '8';
             return replyFrame(framing::ACK, late, "7777") + replyFrame(framing::ACK, r, "0190");
         },
         [](auto &r) { return replyFrame(framing::ACK, r, "0190").left(13); }, ReplyAck},
        {"noise before reply", [](auto &r) { return QByteArray("\x7f\x11") + replyFrame(framing::ACK, r, "0190"); },
         [](auto &r) { return replyFrame(framing::ACK, r, "0190").left(13); }, ReplyAck},
    };
    // Each case gets its own link and peer, so no bytes carry over from one case to the next.
    for (const auto &c : cases) {
        ScriptedTransport *peer = nullptr;
        auto link = linkOver(peer, c.peer);
        LineState line;
        Exchanger ex(*link, line);
        EXPECT_EQ(runTask(ex.exchange(0, ' ', 0x0080, {})), c.cls) << c.name;
        EXPECT_EQ(line.LastReply, c.expect(peer->requests[0])) << c.name;
    }
}

// An ACK to a read carries the value; an ACK to a 'P' write carries none, and decodeLast then
// gives 0.
TEST(ControllerLink, ExtractDataOnlyFromAnAckToARead) {
    ScriptedTransport *peer = nullptr;
    auto link = linkOver(
        peer, [](auto &r) { return r[3] == 'P' ? replyFrame(framing::ACK, r) : replyFrame(framing::ACK, r, "FFFB"); });
    LineState line;
    Exchanger ex(*link, line);
    runTask(ex.exchange(3, ' ', 0x0083, {}));
    EXPECT_EQ(ex.decodeLast(), -5);
    runTask(ex.exchange(3, 'P', 0x0083, "0001"));
    // AnalyzeRequest is applied to the recorded exchange, and ExtractData finds no data in an ACK
    // to a write.
    EXPECT_EQ(link->ExtractData(line.LastReply, link->AnalyzeRequest(line.ExchangeRecord)), QByteArray());
    EXPECT_EQ(ex.decodeLast(), 0);  // acknowledged without data
}

TEST(ControllerLink, NothingGoesOutWhenClosed) {
    // The factory yields no transport, so the link never opens.
    ControllerLink link(EnvLookup{}, [](const QString &) { return std::unique_ptr<Transport>(); });
    // The callback fails the test if the link ever waits; on a closed link Exchange returns true
    // without sending anything.
    EXPECT_TRUE(link.Exchange(" ", " ", " ", "0080", {}, 2, [] { FAIL() << "nothing to wait for"; }));
    EXPECT_TRUE(link.reply().isEmpty());
}

// The environment variable ZR750_COMn is used first and is taken verbatim, even "sim". COM2 falls
// back to /dev/ttyUSB1, which exists. COM8 still gives /dev/ttyS7 although exists denies it. COM9
// and non-COM names give an empty string.
TEST(PortNames, ResolveThroughEnvironmentThenDevices) {
    const QMap<QString, QString> env{{"ZR750_COM1", "/dev/ttyACM0"}, {"ZR750_COM3", "sim"}};
    const auto lookup = [&](const QString &n) { return env.value(n); };
    const auto exists = [](const QString &p) { return p == "/dev/ttyUSB1"; };
    EXPECT_EQ(resolvePortName("COM1", lookup, exists), "/dev/ttyACM0");
    EXPECT_EQ(resolvePortName("COM2", lookup, exists), "/dev/ttyUSB1");
    EXPECT_EQ(resolvePortName("COM3", lookup, exists), "sim");
    EXPECT_EQ(resolvePortName("COM8", lookup, exists), "/dev/ttyS7");
    EXPECT_EQ(resolvePortName("COM9", lookup, exists), "");
    EXPECT_EQ(resolvePortName("LPT1", lookup, exists), "");
}

TEST(ControllerLink, OpenFailureIsOneLineNamingDeviceAndReason) {
    QTemporaryDir dir;
    const QString locked = dir.filePath("ttyLocked");
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // With every permission removed, an open by a non-root user fails with permission denied.
    f.setPermissions(QFileDevice::Permissions{});
    struct Case {
        QString device;
        QString reason;
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"/nonexistent/tty", "/nonexistent/tty: no such device", false},
        {locked, locked + ": permission denied: the user must belong to the group", true},
    };
    for (const auto &c : cases) {
        if (c.needsNonRoot && geteuid() == 0) continue;  // root opens anything
        // Only ZR750_COM1 resolves, to the case's device, so PortName("COM1") points the link at
        // it.
        ControllerLink link([&](const QString &n) { return n == "ZR750_COM1" ? c.device : QString(); });
        QStringList log;
        link.setLog([&](const QString &l) { log << l; });
        link.PortName("COM1");
        EXPECT_FALSE(link.OpenLink());
        EXPECT_FALSE(link.isOpen());
        // One failed open yields exactly one log line.
        ASSERT_EQ(log.size(), 1) << c.device.toStdString();
        EXPECT_TRUE(log[0].startsWith("cannot open the serial port " + c.reason)) << log[0].toStdString();
    }
}

TEST(ControllerLink, UnpluggedLineIsReopenedEveryTwoSecondsAndComesBack) {
    ScriptedTransport *peer = nullptr;
    auto link = linkOver(peer, [](const QByteArray &req) { return replyFrame(framing::ACK, req, "0001"); });
    SteadyTime now{};
    // The clock is injected, so time moves only when the test sets now.
    link->setClock([&] { return now; });
    QStringList log;
    link->setLog([&](const QString &l) { log << l; });
    LineState line;
    Exchanger ex(*link, line);
    EXPECT_EQ(runTask(ex.standardRead(0, 0x80)), ReplyAck);

    // While unplugged, the next write fails, marks the transport failed and closes it, and every
    // open fails.
    peer->unplugged = true;
    const int opensBefore = peer->opens;
    // Polled as fast as the tick allows for 5 s: no reply, one attempt to open per 2 s, no busy loop.
    for (int ms = 0; ms < 5000; ms += 10) {
        now = SteadyTime{} + std::chrono::milliseconds(ms);
        EXPECT_EQ(runTask(ex.standardRead(1, 0x80)), ReplyNone);
        // Each silent poll flags unit 1 with a communication error.
        EXPECT_EQ(line.CommError[1], 1);
    }
    // Reopening is tried at 2 s and 4 s only, not on every poll.
    EXPECT_EQ(peer->opens - opensBefore, 2);  // at 2 s and 4 s
    ASSERT_EQ(log.size(), 1);
    // The log line quotes the transport's errorText.
    EXPECT_TRUE(log[0].startsWith("line lost (/dev/ttyT: gone)")) << log[0].toStdString();
    EXPECT_TRUE(link->lineLost());

    peer->unplugged = false;
    const int requestsBefore = int(peer->requests.size());
    // At 6 s the next reopen is due; the open now succeeds and the request goes out in the same
    // call.
    now = SteadyTime{} + std::chrono::milliseconds(6000);
    EXPECT_EQ(runTask(ex.standardRead(1, 0x80)), ReplyAck);  // 6 s: open again, and the request goes out
    EXPECT_EQ(line.CommError[1], 0);
    EXPECT_EQ(peer->requests.size(), requestsBefore + 1);
    EXPECT_FALSE(link->lineLost());
    // One line for the loss and one for the return, with nothing logged for the failed reopens in
    // between.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith("line back")) << log[1].toStdString();
}

}  // namespace
