// The bytes of every message: a unit as the monitor shows it, an event as the history file has it,
// the station's state.

#include "monitor/UnitTexts.h"
#include "monitor/Payloads.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zr750;

namespace {

// A fixed instant with milliseconds, shared by every payload below so each "time" field can be
// compared byte for byte; it is given in UTC, so the expected text ends in Z with no shift.
const QDateTime kTime(QDate(2026, 3, 7), QTime(9, 5, 1, 250), Qt::UTC);

// Builds a fresh four-unit state on each call, so no test sees another's changes; the per-unit
// comments give the intent and the expected payloads below show the outcome.
std::unique_ptr<AppState> line() {
    auto s = std::make_unique<AppState>();
    s->line.UnitCount = 4;
    auto &m = s->line.MonitorTable;
    // Unit 0: one decimal by its input; running pattern 3 step 2; alarms 1 and 3 on, loop alarm too.
    s->UnitSpec[0].InputRange = 6;
    // With unit 0's one decimal place, a stored 1234 appears in the payload as 123.4, 1000 as
    // 100.0 and -30 as -3.0.
    m(0x80, 0) = 1234;
    m(0x83, 0) = 1000;
    m(0x81, 0) = 505;
    m(0x82, 0) = -30;
    m(0x85, 0) = 0x23;
    m(0x88, 0) = status::Program | status::Running;
    m(0x86, 0) = 0x04 | 0x10 | 0x40;
    // Unit 1: decimal places set in the unit (2); stopped in fixed-value mode with pattern 7 chosen.
    s->UnitSpec[1].InputRange = 12;
    // The unit's own decimal setting of 2 applies here: 5 shows as 0.05 and -1234 as -12.34, as
    // the expected payload for unit 1 shows.
    s->settings.param(0x2E, 1) = 2;
    s->settings.param(code::PatternToRun, 1) = 7;
    m(0x80, 1) = 5;
    m(0x83, 1) = -1234;
    m(0x85, 1) = 0x52;
    m(0x88, 1) = status::Manual | status::Hold | status::AutoTune | status::NoStepTime;
    s->UnitNames[1].Name = QStringLiteral("炉\"A\"\\1");
    // Unit 2: no answer; unit 3: decimal places out of range, which the monitor shows as nothing.
    s->UnitSpec[2].InputRange = 6;
    m(0x80, 2) = 250;
    // With the error flag set, the expected payload has null pv and sv although 250 is stored, and
    // comm_error is true.
    s->line.CommError[2] = 1;
    s->UnitSpec[3].InputRange = 12;
    // Five places is outside what the monitor can show, so pv and sv are null even though there is
    // no communication error.
    s->settings.param(0x2E, 3) = 5;
    return s;
}

TEST(UnitPayload, ValuesAsTheMonitorShowsThem) {
    const auto s = line();
    const QByteArray expected[] = {
        R"({"unit":0,"name":"機器番号0","pv":123.4,"sv":100.0,"mv1":50.5,"mv2":-3.0,"pattern":3,"step":2,)"
        R"("status":{"run":true,"hold":false,"manual":false,"auto_tuning":false,"fixed_value":false,)"
        R"("step_time_hidden":false},"alarms":[true,false,true,false],"comm_error":false,)"
        R"("time":"2026-03-07T09:05:01.250Z"})",
        R"({"unit":1,"name":"炉\"A\"\\1","pv":0.05,"sv":-12.34,"mv1":0.0,"mv2":0.0,"pattern":7,"step":5,)"
        R"("status":{"run":false,"hold":true,"manual":true,"auto_tuning":true,"fixed_value":true,)"
        R"("step_time_hidden":true},"alarms":[false,false,false,false],"comm_error":false,)"
        R"("time":"2026-03-07T09:05:01.250Z"})",
        R"({"unit":2,"name":"機器番号2","pv":null,"sv":null,"mv1":0.0,"mv2":0.0,"pattern":0,"step":0,)"
        R"("status":{"run":false,"hold":false,"manual":false,"auto_tuning":false,"fixed_value":true,)"
        R"("step_time_hidden":false},"alarms":[false,false,false,false],"comm_error":true,)"
        R"("time":"2026-03-07T09:05:01.250Z"})",
        R"({"unit":3,"name":"機器番号3","pv":null,"sv":null,"mv1":0.0,"mv2":0.0,"pattern":0,"step":0,)"
        R"("status":{"run":false,"hold":false,"manual":false,"auto_tuning":false,"fixed_value":true,)"
        R"("step_time_hidden":false},"alarms":[false,false,false,false],"comm_error":false,)"
        R"("time":"2026-03-07T09:05:01.250Z"})",
    };
    // Each payload is compared as a whole byte string, so key order, number formatting and
    // escaping all count.
    for (int u = 0; u < 4; ++u) EXPECT_EQ(unitPayload(*s, u, kTime), expected[u]) << "unit " << u;
    // The monitor's own texts, for the record: the payload carries them unchanged.
    EXPECT_EQ(unitTexts(*s, 0).pv, QStringLiteral("123.4"));
    EXPECT_EQ(unitTexts(*s, 1).sv, QStringLiteral("-12.34"));
}

// A +9 hour offset moves local midnight on 7 March back to 15:00 on 6 March UTC, and the 7 ms keep
// three digits as .007.
TEST(UnitPayload, TimeIsUtcWithMilliseconds) {
    const QDateTime tokyo(QDate(2026, 3, 7), QTime(0, 0, 0, 7), Qt::OffsetFromUTC, 9 * 3600);
    EXPECT_EQ(isoUtc(tokyo), QByteArray("2026-03-06T15:00:00.007Z"));
}

// Shown text passes through only when it already reads as a plain number: a leading space is
// dropped (" 7" gives 7), while empty text, a lone minus, a trailing point, leading zeros and even
// an exponent, which JSON itself allows, all give null.
TEST(JsonNumber, ShownTextOrNull) {
    const std::pair<const char *, const char *> cases[] = {
        {"123.4", "123.4"}, {"-0.05", "-0.05"}, {"100", "100"}, {" 7", "7"},     {"0.0", "0.0"},
        {"", "null"},       {"-", "null"},      {"1.", "null"}, {"007", "null"}, {"1e3", "null"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(jsonNumber(QString::fromLatin1(in)), QByteArray(out)) << in;
}

TEST(EventPayload, TheHistoryLineAndTheCommunicationError) {
    // Event keys come in the order time, unit, name, kind, on, text; the history text is carried
    // unchanged.
    const PublishedEvent alarm{kTime,
                               4,
                               QStringLiteral("炉4"),
                               QStringLiteral("Alarm1"),
                               true,
                               QStringLiteral("警報１(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がONになりました。")};
    EXPECT_EQ(eventPayload(alarm),
              QByteArray(R"({"time":"2026-03-07T09:05:01.250Z","unit":4,"name":"炉4","kind":"Alarm1","on":true,)"
                         R"("text":"警報１(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がONになりました。"})"));
    const PublishedEvent comm{
        kTime, 31, QStringLiteral("a\tb\n"), QString::fromLatin1(kCommErrorKind), false, commErrorText(false)};
    EXPECT_EQ(eventPayload(comm),
              QByteArray(R"({"time":"2026-03-07T09:05:01.250Z","unit":31,"name":"a\u0009b\u000a","kind":"CommError",)"
                         R"("on":false,"text":"通信異常が解消されました。"})"));
}

TEST(ChangePayload, TheRowOfTheChangeRecord) {
    const PublishedChange c{kTime,          2,         QStringLiteral("炉2"), QStringLiteral("ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 3 温度"),
                            QStringLiteral("1030"), QString(), QStringLiteral("860.0"), QStringLiteral("送信"),
                            QStringLiteral("拒否(ｺｰﾄﾞ 02)")};
    EXPECT_EQ(changePayload(c),
              QByteArray(R"({"time":"2026-03-07T09:05:01.250Z","unit":2,"name":"炉2","setting":"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 3 温度",)"
                         R"x("code":"1030","old":null,"new":"860.0","source":"送信","outcome":"拒否(ｺｰﾄﾞ 02)"})x"));
    PublishedChange known = c;
    known.oldValue = QStringLiteral("850.0");
    EXPECT_TRUE(changePayload(known).contains(R"("old":"850.0")"));
    // Each topic is the base followed by its own suffix.
    EXPECT_EQ(Topics(QStringLiteral("zr750/ofen-3")).changes, QByteArray("zr750/ofen-3/changes"));
}

// Both the online and offline states carry the dropped-event count; the will carries the state
// alone.
TEST(StatusPayload, OnlineOfflineAndTheWill) {
    EXPECT_EQ(statusPayload(true, 0), QByteArray(R"({"state":"online","dropped_events":0})"));
    EXPECT_EQ(statusPayload(false, 12), QByteArray(R"({"state":"offline","dropped_events":12})"));
    EXPECT_EQ(willPayload(), QByteArray(R"({"state":"offline"})"));
    const Topics t(QStringLiteral("zr750/ofen-3"));
    EXPECT_EQ(t.status, QByteArray("zr750/ofen-3/status"));
    EXPECT_EQ(t.events, QByteArray("zr750/ofen-3/events"));
    // Per-unit topics are indexed by unit number, and 31 is a valid index.
    EXPECT_EQ(t.units[31], QByteArray("zr750/ofen-3/units/31"));
}

}  // namespace
