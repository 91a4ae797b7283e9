// Options of the executable (also the ZR750_SIM variable), the control channel and the demo line.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "sim/Line.h"
#include "sim/Protocol.h"
#include "sim/Scenario.h"

namespace zr750::sim {
namespace {

// Parses a command line the way the executable does and fails the test with the parser's message
// if it is refused; the config is returned in either case.
LineConfig parse(const std::string &text) {
    LineConfig cfg;
    std::string error;
    EXPECT_TRUE(Line::parseOptions(Line::splitOptions(text), cfg, error)) << text << ": " << error;
    return cfg;
}

TEST(Options, Accepted) {
    // Unit lists take ranges and single numbers. The turnaround is given in milliseconds but kept
    // in microseconds, so 2.5 becomes 2500.
    LineConfig c = parse("--units 0-3,7 --scenario demo --speed 30 --bitrate=2400 --turnaround 2.5 --seed 9");
    EXPECT_EQ(c.units, (std::vector<int>{0, 1, 2, 3, 7}));
    EXPECT_EQ(c.scenario, "demo");
    EXPECT_EQ(c.speed, 30);
    EXPECT_EQ(c.bitRate, 2400);
    EXPECT_EQ(c.turnaroundUs, 2500);
    EXPECT_EQ(c.seed, 9u);

    // "all" expands to 32 units, and a bit rate of 0 is accepted as a valid value.
    c = parse("--pty --link /tmp/zr --noise 0.01 --units all --baud 0");
    EXPECT_TRUE(c.pty);
    EXPECT_EQ(c.link, "/tmp/zr");
    EXPECT_EQ(c.noise, 0.01);
    EXPECT_EQ(c.units.size(), 32u);
    EXPECT_EQ(c.bitRate, 0);

    // Repeated --fault options merge per unit: unit 2 keeps slow=30 from the first option while
    // the second adds refuse, stored as the NakState code. A flag given without a value, like
    // badbcc, is stored as 1.0.
    c = parse("--fault 1-2:dead,slow=30 --fault 2:refuse --fault 5:garble=0.25,badbcc,cut=4,setting");
    EXPECT_TRUE(c.faults[1].dead);
    EXPECT_EQ(c.faults[1].slowMs, 30);
    EXPECT_EQ(c.faults[2].refuseWrites, NakState);
    EXPECT_EQ(c.faults[2].slowMs, 30);
    EXPECT_EQ(c.faults[5].garble, 0.25);
    EXPECT_EQ(c.faults[5].badBcc, 1.0);
    EXPECT_EQ(c.faults[5].cutShort, 4);
    EXPECT_TRUE(c.faults[5].settingMode);

    // The hardware option fills a spec whose declaration() yields eight values; the revision is
    // kept outside that array.
    c = parse("--hw 3:input=6,alarm1=13,alarm2=2,loop,cool=2,tx,ts,kind=2,rev=1200");
    EXPECT_EQ(c.hardware[3].declaration(), (std::array<int16_t, 8>{6, 13, 2, 0, 2, 0, 0, 0}));
    EXPECT_EQ(c.hardware[3].revision, 1200);
    EXPECT_TRUE(parse("--help").help);
}

TEST(Options, Refused) {
    // Each entry must be refused with a non-empty message. They cover out-of-range or reversed
    // unit lists, non-numeric or out-of-range values, unknown scenario, fault or option names, and
    // an option missing its value.
    const char *bad[] = {"--units 32",     "--units 5-2",  "--units x",        "--speed 0",
                         "--speed fast",   "--bitrate -1", "--noise 2",        "--scenario moon",
                         "--fault 0:melt", "--fault dead", "--fault 0:slow=x", "--hw 0:input=32",
                         "--hw 0:kind=0",  "--colour red", "--units",          "--turnaround -1"};
    for (const char *text : bad) {
        LineConfig cfg;
        std::string error;
        EXPECT_FALSE(Line::parseOptions(Line::splitOptions(text), cfg, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Options, ConfigureTheLine) {
    // With bitrate 0 there is no wire time, so the reply to a request received at 100 us is due
    // only after the 3 ms turnaround: 100 + 3000 = 3100.
    Line line(parse("--units 2,4 --hw 4:rev=1100 --fault 2:dead --bitrate 0 --turnaround 3"));
    EXPECT_EQ(line.devices(), (std::vector<int>{2, 4}));
    EXPECT_EQ(line.unit(4)->hardware().revision, 1100);
    EXPECT_TRUE(line.faults(2).dead);
    line.receive(makeRequest(4, ' ', 0x1000), 100);
    EXPECT_EQ(line.nextOutputUs(), 3100);
    // With no units given, the line holds unit 0 alone.
    EXPECT_EQ(Line(LineConfig{}).devices(), (std::vector<int>{0}));
}

TEST(Control, FaultsForcingAndViews) {
    Line line(parse("--units 0-1 --bitrate 0"));
    int64_t now = 0;
    // Each command is issued 1 ms after the previous one, so the times passed to the line keep
    // increasing.
    auto ask = [&](std::string_view cmd) { return line.command(cmd, now += 1000); };
    EXPECT_EQ(ask("fault 0-1 dead,slow=20"), "ok\n");
    EXPECT_TRUE(line.faults(1).dead);
    // Clearing one named fault leaves the unit's other faults: slow=20 survives while dead goes.
    EXPECT_EQ(ask("clear 1 dead"), "ok\n");
    EXPECT_FALSE(line.faults(1).dead);
    EXPECT_EQ(line.faults(1).slowMs, 20);
    // Without fault names, clear removes every fault of the listed units.
    EXPECT_EQ(ask("clear 0-1"), "ok\n");
    EXPECT_FALSE(line.faults(0).any());

    EXPECT_EQ(ask("pv 0 1234"), "ok\n");
    EXPECT_EQ(ask("alarm 1 0x0C"), "ok\n");
    // Forced values appear in the monitored items only once the line has been advanced, here one
    // second later.
    now += 1000000;
    line.advanceTo(now);
    EXPECT_EQ(line.unit(0)->monitored(0x80), 1234);
    EXPECT_EQ(line.unit(1)->monitored(0x86), 0x0C);
    EXPECT_EQ(ask("alarm 1 off"), "ok\n");
    EXPECT_EQ(ask("set 1 0x1000 777"), "ok\n");
    EXPECT_EQ(line.unit(1)->setting(0x1000), 777);

    EXPECT_NE(ask("show 0").find("PV 1234"), std::string::npos);
    std::string dump = ask("dump 1");
    EXPECT_NE(dump.find("0x1000=777\n"), std::string::npos);
    EXPECT_NE(dump.find("0x6F01=0\n"), std::string::npos);

    // takeOutput at now + 5000 collects the reply, so the log then holds both frames, with control
    // bytes spelt out in angle brackets.
    line.receive(makeRequest(1, ' ', 0x1000), now);
    line.takeOutput(now + 5000);
    std::string log = ask("log 5");
    EXPECT_NE(log.find("<STX>!  1000<ETX>"), std::string::npos) << log;
    EXPECT_NE(log.find("<ACK>!  10000309<ETX>"), std::string::npos) << log;

    // Each of these must get an answer other than ok: an unconfigured unit, a non-numeric PV, a
    // set of an item that command refuses, an unknown command and an unknown fault name.
    for (const char *bad : {"fault 9 dead", "pv 0 hot", "set 0 0x0080 1", "fly", "clear 0 melt"})
        EXPECT_NE(ask(bad), "ok\n") << bad;
    EXPECT_NE(ask("help").find("powercycle"), std::string::npos);

    // Nonsense is answered, never fatal.
    const char *words[] = {"fault", "clear",      "pv",      "alarm",   "set",  "show",   "dump",
                           "log",   "powercycle", "service", "0",       "1",    "0-1",    "31",
                           "-1",    "x",          "0x",      "0xFFFFF", "dead", "cut=99", "9999999999999999999",
                           "off",   "=",          ":"};
    // The fixed seed keeps the 3000 random commands of zero to four words the same on every run;
    // every non-empty command must get some answer.
    std::mt19937 rng(5);
    std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1), count(0, 4);
    for (int i = 0; i < 3000; ++i) {
        std::string cmd;
        for (size_t n = count(rng); n > 0; --n) cmd += std::string(words[pick(rng)]) + (n > 1 ? " " : "");
        std::string answer = ask(cmd);
        if (!cmd.empty()) {
            EXPECT_FALSE(answer.empty()) << cmd;
        }
    }
}

TEST(Demo, EightVariedUnitsWithLife) {
    // The demo scenario configures units 0 to 7 with varied hardware, several running, and one
    // each auto-tuning, manual and held.
    Line line(parse("--scenario demo --bitrate 0"));
    ASSERT_EQ(line.devices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    std::set<int> ranges;
    int running = 0, rev1183 = 0;
    for (int d = 0; d < 8; ++d) {
        const Unit &u = *line.unit(d);
        auto decl = demoDeclaration(d);
        EXPECT_EQ(decl, u.hardware().declaration());
        EXPECT_GE(decl[0], 0);
        EXPECT_LE(decl[0], 31);
        ranges.insert(decl[0]);
        running += u.running();
        rev1183 += u.hardware().revision == 1183;
    }
    // Among the eight units there must be at least six distinct first declaration values, and
    // revision 1183 on some units but not all.
    EXPECT_GE(ranges.size(), 6u);
    EXPECT_GE(running, 3);
    EXPECT_GT(rev1183, 0);
    EXPECT_LT(rev1183, 8);
    EXPECT_TRUE(line.unit(6)->autoTuning());
    EXPECT_TRUE(line.unit(5)->manual());
    EXPECT_TRUE(line.unit(3)->held());

    // Over an hour of model time alarms and time signals come and go.
    std::map<int, std::set<int>> alarmWords, signalWords;
    // Samples every 10 s of model time over an hour, 360 samples per unit; alarm words are masked
    // with 0x1FC before being collected.
    for (int s = 0; s < 3600; s += 10) {
        line.advanceTo(int64_t(s) * 1000000);
        for (int d = 0; d < 8; ++d) {
            alarmWords[d].insert(line.unit(d)->monitored(0x86) & 0x1FC);
            signalWords[d].insert(line.unit(d)->monitored(0x87));
        }
    }
    int alarmChanges = 0, signalChanges = 0;
    for (int d = 0; d < 8; ++d) {
        alarmChanges += alarmWords[d].size() > 1;
        signalChanges += signalWords[d].size() > 1;
    }
    // At least three units must show more than one distinct value in each of the two words.
    EXPECT_GE(alarmChanges, 3);
    EXPECT_GE(signalChanges, 3);
}

}  // namespace
}  // namespace zr750::sim
