// The line as a host sees it: exact reply bytes, ESC and NAK rules, silence, wire timing, faults.

#include <gtest/gtest.h>

#include <random>

#include "sim/Line.h"
#include "sim/Protocol.h"

namespace zr750::sim {
namespace {

using namespace std::string_literals;

// A host that writes a request at once and collects the reply when the line says it is done.
struct Host {
    // Unit noise is turned off so replies depend only on the request and exact bytes can be
    // compared.
    explicit Host(LineConfig cfg = {}) : line(std::move(cfg)) {
        for (int d : line.devices()) line.unit(d)->setNoise(0);
    }
    // Receives the request at the current time, then jumps the clock to the moment the reply is
    // complete. A negative nextOutputUs means no reply is pending, which is returned as an empty
    // string.
    std::string exchange(std::string_view request) {
        line.receive(request, now);
        int64_t at = line.nextOutputUs();
        if (at < 0) return "";
        now = at;
        return line.takeOutput(now);
    }
    std::string read(int device, uint16_t item) { return exchange(makeRequest(device, ' ', item)); }
    std::string write(int device, uint16_t item, int16_t v) { return exchange(makeRequest(device, 'P', item, v)); }
    Line line;
    // Starts at 1000 us. exchange moves it forward to each reply's completion time, so every
    // request arrives after the previous reply.
    int64_t now = 1000;
};

LineConfig units(std::vector<int> d) {
    LineConfig c;
    c.units = std::move(d);
    return c;
}

// Builds an expected reply: class byte, seven-character echo, data and ETX, then the BCC over all
// of those as two hex digits, then CR.
std::string reply(char cls, std::string_view echo, std::string_view data) {
    std::string r = cls + std::string(echo) + std::string(data) + ETX;
    return r + hex2(bcc(r)) + CR;
}

TEST(Framing, ReadOfPvMatchesTheWrittenExample) {
    Host h;
    // The forced PV reaches the monitored value only after one tick; 400 reads back as 0190 in
    // hex.
    h.line.unit(0)->forcePv(400);
    h.line.unit(0)->advance(Unit::kTick);
    // Address 0 is sent as a blank, and the sub-address and read command are blanks too, so the
    // seven echo characters are "   0080".
    std::string req = makeRequest(0, ' ', 0x0080);
    EXPECT_EQ(req,
              "\x02   0080\x03"
              "2B\r"s);
    EXPECT_EQ(h.exchange(req),
              "\x06   00800190\x03"
              "25\r"s);
}

TEST(Framing, AckAndNakRepliesCarryTheEcho) {
    Host h(units({0, 5}));
    // Unit 5 shows as '%' in the echo. Writes echo command P and carry no data; reads echo a blank
    // command and return four hex digits, 100 as 0064 and -5 as its 16-bit two's complement FFFB.
    EXPECT_EQ(h.write(5, 0x1000, 100), reply(ACK, "% P1000", ""));
    EXPECT_EQ(h.read(5, 0x1000), reply(ACK, "%  1000", "0064"));
    EXPECT_EQ(h.write(5, 0x5001, -5), reply(ACK, "% P5001", ""));
    EXPECT_EQ(h.read(5, 0x5001), reply(ACK, "%  5001", "FFFB"));
    EXPECT_EQ(h.write(0, 0x003F, 10), reply(NAK, "  P003F", "02"));
}

TEST(Framing, NakReasons) {
    struct Case {
        const char *what;
        char command;
        uint16_t item;
        std::optional<int16_t> data;
        const char *code;
    } cases[] = {
        {"unknown read", ' ', 0x0100, {}, "01"},
        {"step 10 does not exist", ' ', 0x10A0, {}, "01"},
        {"field 14 of a step", ' ', 0x100E, {}, "01"},
        {"wait block field 1", ' ', 0x3001, {}, "01"},
        {"write to a monitored value", 'P', 0x0080, 5, "01"},
        {"write to the status word", 'P', 0x0088, 0, "01"},
        {"service read of another item", 'a', 0x0031, {}, "01"},
        {"service write of another item", 'q', 0xF7E9, 1, "01"},
        {"pattern 10", 'P', 0x003F, 10, "02"},
        {"step time 100 h", 'P', 0x1001, 6000, "02"},
        {"alarm 3 type 14", 'P', 0x000F, 14, "02"},
        {"wrong service key", 'P', 0x0000, 0x1234, "02"},
        {"hold value 0", 'P', 0x0043, 0, "02"},
        {"advance while stopped", 'P', 0x0044, 1, "04"},
        {"hold while stopped", 'P', 0x0043, 1, "04"},
        {"step back while stopped", 'P', 0x0045, 1, "04"},
        {"run a pattern without steps", 'P', 0x0042, 1, "04"},
    };
    // A NAK reply is 14 bytes: NAK, seven echo characters, a two-digit code at offset 8, ETX, two
    // BCC digits and CR.
    for (const Case &c : cases) {
        Host h;
        std::string r = h.exchange(makeRequest(0, c.command, c.item, c.data));
        ASSERT_EQ(r.size(), 14u) << c.what;
        EXPECT_EQ(r[0], NAK) << c.what;
        EXPECT_EQ(r.substr(8, 2), c.code) << c.what;
    }
}

TEST(Framing, SettingModeAndLockRefuseWritesButNotReads) {
    Host h;
    h.line.faults(0).settingMode = true;
    EXPECT_EQ(h.write(0, 0x1000, 1), reply(NAK, "  P1000", "03"));
    EXPECT_EQ(h.write(0, 0x0042, 1), reply(NAK, "  P0042", "03"));
    // Setting mode answers refused writes with 03, but an unknown item still gets 01, and reads
    // still pass.
    EXPECT_EQ(h.write(0, 0x0090, 1), reply(NAK, "  P0090", "01")) << "unknown items stay 01";
    EXPECT_EQ(h.read(0, 0x1000)[0], ACK);
    h.line.faults(0).settingMode = false;
    // Writing 1 to 0x0031 locks settings, which then answer 03. Operations such as the pattern
    // item still pass, and writing 0 unlocks.
    EXPECT_EQ(h.write(0, 0x0031, 1)[0], ACK);  // Lock
    EXPECT_EQ(h.write(0, 0x1000, 1), reply(NAK, "  P1000", "03"));
    EXPECT_EQ(h.write(0, 0x003F, 3)[0], ACK) << "operations pass the lock";
    EXPECT_EQ(h.write(0, 0x0031, 0)[0], ACK);
    EXPECT_EQ(h.write(0, 0x1000, 1)[0], ACK);
}

TEST(Framing, RefuseWritesFault) {
    Host h;
    // refuseWrites holds the NAK code to send, here 02, and affects writes only.
    h.line.faults(0).refuseWrites = 2;
    EXPECT_EQ(h.write(0, 0x1000, 1), reply(NAK, "  P1000", "02"));
    EXPECT_EQ(h.read(0, 0x1000)[0], ACK);
}

TEST(Framing, EscForRequestsTheUnitCannotAccept) {
    // Wraps a body in STX, its own BCC and CR, so these cases are well framed and only the body is
    // at fault.
    auto body = [](std::string b) { return "\x02"s + b + hex2(bcc(b)) + "\r"; };
    struct Case {
        const char *what;
        std::string request;
        std::string echo;
    } cases[] = {
        {"bad BCC",
         "\x02   0080\x03"
         "2C\r",
         "   0080"},
        {"lower-case BCC",
         "\x02   0080\x03"
         "2b\r",
         "   0080"},
        {"unknown command", body("  X0080\x03"), "  X0080"},
        {"lower-case item", body("   00a0\x03"), "   00a0"},
        {"sub-address not blank",
         body(" !\x20"
              "0080\x03"),
         " ! 0080"},
        {"data on a read", body("   00801234\x03"), "   0080"},
        {"write without data", body("  P0080\x03"), "  P0080"},
        {"data not hex", body("  P00010G00\x03"), "  P0001"},
        {"ETX replaced", "\x02   0080X2B\r", "   0080"},
        {"read one character short",
         "\x02   080\x03"
         "1B\r",
         "   080\x03"},
    };
    // Each malformed request gets an ESC reply with no data, echoing the seven characters after
    // STX as received, even when one of them is the ETX of a short request.
    for (const Case &c : cases) {
        Host h;
        EXPECT_EQ(h.exchange(c.request), reply(ESC, c.echo, "")) << c.what;
    }
}

TEST(Framing, EscEchoIsBlankWhereTheRequestHeldNothing) {
    Host h;
    // When the request ends before seven characters, the echo is padded with blanks to seven.
    EXPECT_EQ(h.exchange("\x02 \r"), reply(ESC, "       ", ""));
    EXPECT_EQ(h.exchange("\x02  a\r"), reply(ESC, "  a    ", ""));
}

TEST(Framing, SilenceForOtherAddressesAndNoise) {
    // Only units 0 and 3 exist. Requests to other addresses and frames without STX or CR are
    // answered with silence.
    Host h(units({0, 3}));
    EXPECT_EQ(h.read(1, 0x0080), "");
    EXPECT_EQ(h.read(31, 0x0080), "");
    EXPECT_EQ(h.exchange("\x02@  0080\x03"
                         "4B\r"),
              "")
        << "address above 0x3F";
    EXPECT_EQ(h.exchange("   0080\x03"
                         "2B\r"),
              "")
        << "no STX";
    EXPECT_EQ(h.exchange("\x02"), "") << "no CR";
    EXPECT_EQ(h.read(3, 0x0080)[0], ACK);
    // After the last reply has been taken nothing is pending, so the ignored frames above left no
    // reply behind.
    EXPECT_EQ(h.line.nextOutputUs(), -1);
}

TEST(Framing, UnfinishedRequestIsDiscardedByPauseOrSecondStx) {
    Host h;
    std::string req = makeRequest(0, ' ', 0x0080);
    // A request split in two is joined when the gap is at most 100 ms, here exactly 100000 us, and
    // dropped when the gap is 100001 us.
    h.line.receive(req.substr(0, 5), 0);
    h.line.receive(req.substr(5), 100000);
    EXPECT_GT(h.line.nextOutputUs(), 0) << "a pause of exactly 100 ms is still one request";
    h.line.takeOutput(1000000);

    h.line.receive(req.substr(0, 5), 2000000);
    h.line.receive(req.substr(5), 2100001);
    EXPECT_EQ(h.line.nextOutputUs(), -1);

    // A second STX restarts the frame: the partial "\x02   00" is discarded, and the full request
    // after it gets one 16-byte read reply and no more.
    h.line.receive(
        "\x02 "
        "  00" +
            req,
        3000000);
    EXPECT_EQ(h.line.takeOutput(4000000).size(), 16u);
    EXPECT_EQ(h.line.nextOutputUs(), -1);
}

TEST(Timing, ReplyCompleteAfterWireTimeAndTurnaround) {
    // A read (12-byte request, 16-byte reply) and a write (16-byte request, 12-byte reply) both
    // put 28 ten-bit characters on the wire. At 19200 bit/s that is 14583.3 us, counted as 14584,
    // plus the turnaround. Bit rate 0 leaves only the turnaround.
    struct Case {
        int bitRate;
        int turnaroundUs;
        char command;
        int64_t expectUs;  // after the request's first character
    } cases[] = {
        {19200, 1000, ' ', 28 * 10 * 1000000LL / 19200 + 1 + 1000},  // 14583.3 us rounded up
        {19200, 1000, 'P', 28 * 10 * 1000000LL / 19200 + 1 + 1000},
        {2400, 1000, ' ', 28 * 10 * 1000000LL / 2400 + 1 + 1000},
        {9600, 20000, ' ', 28 * 10 * 1000000LL / 9600 + 1 + 20000},
        {0, 1000, ' ', 1000},
    };
    for (const Case &c : cases) {
        LineConfig cfg;
        cfg.bitRate = c.bitRate;
        cfg.turnaroundUs = c.turnaroundUs;
        Line line(cfg);
        int64_t t0 = 5000000;
        line.receive(makeRequest(0, c.command, 0x1000, c.command == 'P' ? std::optional<int16_t>(0) : std::nullopt),
                     t0);
        EXPECT_EQ(line.nextOutputUs() - t0, c.expectUs) << c.bitRate << " " << c.command;
        // The reply is not released one microsecond early, only at nextOutputUs itself.
        EXPECT_EQ(line.takeOutput(line.nextOutputUs() - 1), "");
        EXPECT_FALSE(line.takeOutput(line.nextOutputUs()).empty());
    }
}

TEST(Timing, SlowRequestArrivalAndSlowFault) {
    LineConfig cfg;
    cfg.bitRate = 2400;
    Line line(cfg);
    std::string req = makeRequest(0, ' ', 0x0080);
    // Bytes arriving late move the reply: the unit answers a turnaround after the CR.
    line.receive(req.substr(0, 11), 0);
    // The final CR arrives 80 ms after the rest, so the reply is timed from its arrival and not
    // from the first byte.
    line.receive(req.substr(11), 80000);
    EXPECT_EQ(line.nextOutputUs(), 80000 + line.wireUs(16) + 1000);
    line.takeOutput(1000000);
    // slowMs adds 40 ms on top of wire time and turnaround.
    line.faults(0).slowMs = 40;
    line.receive(req, 2000000);
    EXPECT_EQ(line.nextOutputUs(), 2000000 + line.wireUs(28) + 1000 + 40000);
}

TEST(Faults, DeadUnitAndPowerCycle) {
    Host h;
    h.line.faults(0).dead = true;
    EXPECT_EQ(h.read(0, 0x0080), "");
    h.line.faults(0).dead = false;
    // Writes 10 to 0x1001 and 1 to 0x0042, after which the word at 0x0088 reads 0009.
    h.write(0, 0x1001, 10);
    h.write(0, 0x0042, 1);
    EXPECT_EQ(h.read(0, 0x0088), reply(ACK, "   0088", "0009"));
    // The unit is silent during the 500 ms power cycle. 600 ms later that word reads 0001, while
    // 0x1001 still reads 000A, that is 10.
    h.line.powerCycle(0, h.now, 500000);
    EXPECT_EQ(h.read(0, 0x0088), "");
    h.now += 600000;
    EXPECT_EQ(h.read(0, 0x0088), reply(ACK, "   0088", "0001")) << "program stopped";
    EXPECT_EQ(h.read(0, 0x1001), reply(ACK, "   1001", "000A")) << "settings kept";
}

TEST(Faults, DamagedReplies) {
    Host h;
    std::string clean = h.read(0, 0x1000);
    // Compares the last two hex digits before CR with the BCC of everything before them.
    auto bccValid = [](const std::string &r) {
        auto b = parseHex2(r.substr(r.size() - 3, 2));
        return b && *b == bcc(r.substr(0, r.size() - 3));
    };
    ASSERT_TRUE(bccValid(clean));
    // badBcc 1 damages only the BCC, so the first 13 of 16 bytes match the clean reply. garble 1
    // keeps the length but changes bytes, and cutShort 3 drops the last 3 bytes.
    h.line.faults(0).badBcc = 1;
    std::string bad = h.read(0, 0x1000);
    EXPECT_EQ(bad.substr(0, 13), clean.substr(0, 13));
    EXPECT_FALSE(bccValid(bad));
    h.line.faults(0) = {};
    h.line.faults(0).garble = 1;
    std::string garbled = h.read(0, 0x1000);
    EXPECT_EQ(garbled.size(), clean.size());
    EXPECT_NE(garbled, clean);
    EXPECT_FALSE(bccValid(garbled));
    h.line.faults(0) = {};
    h.line.faults(0).cutShort = 3;
    EXPECT_EQ(h.read(0, 0x1000), clean.substr(0, 13));
}

TEST(Faults, LineNoiseFollowsTheSeed) {
    // Each run makes 200 reads with noise 0.02. Seed 7 twice gives identical output; seed 8 and a
    // noise-free host give different output.
    auto run = [](uint64_t seed) {
        LineConfig cfg;
        cfg.seed = seed;
        cfg.noise = 0.02;
        Host h(cfg);
        std::string all;
        for (int i = 0; i < 200; ++i) all += h.read(0, 0x1000) + "|";
        return all;
    };
    std::string a = run(7), clean;
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a, run(8));
    Host quiet;
    for (int i = 0; i < 200; ++i) clean += quiet.read(0, 0x1000) + "|";
    EXPECT_NE(a, clean);
}

TEST(Service, SequenceIsAnsweredAndRecorded) {
    LineConfig cfg = units({0, 1});
    cfg.hardware[1].revision = 1200;
    Host h(cfg);
    for (int d : {0, 1}) {
        // Writing 0x7039 to item 0 comes before the 'a' read of 0x0030, which returns the revision
        // in hex: 1183 as 049F for unit 0 and 1200 as 04B0 for unit 1.
        EXPECT_EQ(h.exchange(makeRequest(d, 'P', 0x0000, 0x7039))[0], ACK);
        std::string a = h.exchange(makeRequest(d, 'a', 0x0030));
        EXPECT_EQ(a.substr(8, 4), d == 0 ? "049F" : "04B0");
    }
    EXPECT_EQ(h.exchange(makeRequest(1, 'q', 0xF7E8, 0x4904)), reply(ACK, "! qF7E8", ""));
    EXPECT_EQ(h.exchange(makeRequest(1, 'q', 0xF7EA, -5)), reply(ACK, "! qF7EA", ""));
    // Each service request is recorded per unit, in order, as command, item and value; reads
    // record the value returned.
    std::vector<ServiceRecord> seen0 = {{'P', 0, 0x7039}, {'a', 0x30, 1183}};
    std::vector<ServiceRecord> seen1 = {{'P', 0, 0x7039}, {'a', 0x30, 1200}, {'q', 0xF7E8, 0x4904}, {'q', 0xF7EA, -5}};
    EXPECT_EQ(h.line.unit(0)->serviceLog(), seen0);
    EXPECT_EQ(h.line.unit(1)->serviceLog(), seen1);
}

TEST(RequestLog, RecordsTimeRequestAndReply) {
    Host h(units({0}));
    // The log entry holds the time the request arrived (12345) and the time its reply was
    // complete.
    h.now = 12345;
    std::string r = h.read(0, 0x1000);
    int64_t doneAt = h.now;
    // Unit 4 is not configured, so its entry carries device 4 but no reply, marked by replyUs -1.
    h.read(4, 0x1000);
    ASSERT_EQ(h.line.log().size(), 2u);
    const LogEntry &e = h.line.log()[0];
    EXPECT_EQ(e.timeUs, 12345);
    EXPECT_EQ(e.device, 0);
    EXPECT_EQ(e.request, makeRequest(0, ' ', 0x1000));
    EXPECT_EQ(e.reply, r);
    EXPECT_EQ(e.replyUs, doneAt);
    EXPECT_EQ(h.line.log()[1].device, 4);
    EXPECT_EQ(h.line.log()[1].replyUs, -1);
}

TEST(Robustness, RandomBytesNeverBreakTheLine) {
    Host h(units({0, 1, 2}));
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 9);
    // Half the bytes come from frame characters, so partial and complete frames form often.
    const char favourites[] = {STX, ETX, CR, ' ', '!', 'P', '0', 'F', 'q', 'a'};
    for (int i = 0; i < 20000; ++i) {
        char c = pick(rng) < 5 ? favourites[pick(rng)] : static_cast<char>(byte(rng));
        // Bytes arrive 300 us apart, well under the 100 ms pause that drops a partial frame.
        h.line.receive(std::string_view(&c, 1), h.now);
        h.now += 300;
        h.line.takeOutput(h.now);
    }
    // The log stays within kLogCapacity however many requests were seen.
    EXPECT_LE(h.line.log().size(), Line::kLogCapacity);
    // 200 ms of silence discards any partial frame, so a clean read afterwards gets a normal
    // reply.
    h.now += 200000;
    EXPECT_EQ(h.read(1, 0x1000)[0], ACK);
}

TEST(Settings, EverySettingReadsBackThroughTheLine) {
    Host h(units({0}));
    Unit &u = *h.line.unit(0);
    // Every setting is read through the protocol and must give a 16-byte reply with its value as
    // four hex digits at offset 8.
    for (auto [c, v] : u.allSettings()) {
        std::string r = h.read(0, c);
        ASSERT_EQ(r.size(), 16u) << std::hex << c;
        EXPECT_EQ(r.substr(8, 4), hex4(v)) << std::hex << c;
    }
    // The expected count is 61 + 10*142 + 10*15 + 32 = 1663 settings.
    EXPECT_EQ(u.allSettings().size(), 61u + 10 * (10 * 14 + 2) + 10 * (5 + 1 + 4 + 5) + 16 * 2);
}

}  // namespace
}  // namespace zr750::sim
