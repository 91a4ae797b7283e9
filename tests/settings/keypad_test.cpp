/*
 * Tests for numeric entry on the settings screen. The press() helper feeds keys into a
 * KeypadEntry, and its rendering and +/- handling are checked against decimals and limits.
 * applyEntry then judges an entry against an EntryTarget and the AppState: it either stores the
 * value in the settings tables and queues it in edit.Pending, or reports why not. The KeypadOk
 * steps share one state and run in order, so each step depends on what the earlier ones stored or
 * reset. The screen helpers sourceText, screenSpec and valueText are checked on hand-set unit
 * specs and tables.
 */
#include "settings/Keypad.h"
#include "settings/SettingFields.h"
#include "settings/SettingsScreen.h"
#include "settings/WriteQueue.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zr750;
using namespace Qt::StringLiterals;

namespace {

// Keys: digits, '-' (the key), '~' (+/-), 'C' (CE), then the text shown and what OK gives.
struct KeyCase {
    const char *keys;
    int decimals, low, high;
    const char *shown;
    bool plusMinusRefused;
};

// Digits append, '-' and 'C' call negate and clear, and '~' tries plusMinus within low..high. Any
// other character is ignored. Once a '~' is refused, *refused stays true for the rest of the keys.
KeypadEntry press(const char *keys, int low, int high, bool *refused = nullptr) {
    KeypadEntry e;
    for (const char *k = keys; *k; ++k) {
        if (*k >= '0' && *k <= '9') e.digit(*k - '0');
        else if (*k == '-') e.negate();
        else if (*k == 'C') e.clear();
        else if (*k == '~' && !e.plusMinus(low, high) && refused) *refused = true;
    }
    return e;
}

TEST(Keypad, TypingAndRendering) {
    const KeyCase cases[] = {
        {"123", 1, 1, 9999, "12.3", false},
        {"0", 1, 0, 9999, "0.0", false},
        {"05", 0, 0, 100, "5", false},
        {"5~3", 0, -1999, 9999, "-53", false},
        {"5~", 0, 0, 100, "5", true},  // +/- outside the limits: entry kept
        {"-", 0, 0, 100, "", false},   // "-" on an empty entry: nothing
        {"12-5", 0, -1999, 9999, "-125", false},
        {"12C", 0, 0, 100, "", false},
        {"1234567890123", 1, 1, 9999, "12345678.9", false},  // a tenth digit is ignored
        {"7", 3, 0, 9999, "0.007", false},
        {"25", 2, 0, 9999, "0.25", false},
    };
    for (const auto &c : cases) {
        bool refused = false;
        // In the "5~3" case, the +/- makes 5 into -5 and the later 3 appends, giving "-53". In
        // "5~", -5 is below low 0, so the entry stays "5" and refused is set.
        const KeypadEntry e = press(c.keys, c.low, c.high, &refused);
        // Rendering places the decimal point and pads with zeros: "7" with 3 decimals becomes
        // "0.007", and the nine kept digits 123456789 with 1 decimal become "12345678.9".
        EXPECT_EQ(e.rendered(c.decimals), QString::fromLatin1(c.shown)) << c.keys;
        EXPECT_EQ(refused, c.plusMinusRefused) << c.keys;
    }
}

TEST(Keypad, CurrentValueAsTheEntryShowsIt) {
    // For P, the raw value is in tenths and the shortest form is used: 25 gives "2.5" and 30 gives
    // "3", not "3.0".
    EXPECT_EQ(currentValueText(0, 0, 25), u"2.5"_s);  // P in tenths, shortest
    EXPECT_EQ(currentValueText(0, 0, 30), u"3"_s);
    // Item 18 splits raw minutes by part: 150 is 2 hours (part 0) and 30 minutes (part 1).
    EXPECT_EQ(currentValueText(18, 0, 150), u"2"_s);   // hours
    EXPECT_EQ(currentValueText(18, 1, 150), u"30"_s);  // minutes
    EXPECT_EQ(currentValueText(17, 0, -12), u"-12"_s);
}

TEST(Keypad, OnlyNumericSettingsAreStored) {
    QList<int> stored;
    // The scan runs one past each end, from -1 to kEditItemCount inclusive, so both out-of-range
    // numbers must also report false. Among the numbers inside the range, 32, 48, 49, 65 and
    // others are expected not to store.
    for (int n = -1; n <= kEditItemCount; ++n)
        if (entryStores(n)) stored << n;
    QList<int> expected;
    for (int n = 0; n <= 31; ++n) expected << n;
    for (int n = 33; n <= 47; ++n) expected << n;
    for (int n : {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
                  66, 67, 68, 69, 70, 72, 73, 74, 75, 77, 78, 80, 86, 95, 103})
        expected << n;
    EXPECT_EQ(stored, expected);
}

struct EntryFixture {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    // The three FieldFormat values are passed in the same order as press()'s decimals, low and
    // high, so each check and its entry use the same limits.
    EntryTarget target(int unit, int item, int pattern, int index, int minutes, FieldFormat f) {
        EntryTarget t;
        t.unit = unit;
        t.editItemNo = item;
        t.pattern = pattern;
        t.index = index;
        t.minutesPart = minutes;
        t.format = f;
        return t;
    }
};

TEST(KeypadOk, OutcomesAndWhatIsQueued) {
    EntryFixture f;
    auto &s = *f.state;
    // P of block 0, 1 decimal, 1..9999: "123" stores 123 and queues W 2000 007B.
    EXPECT_EQ(applyEntry(s, f.target(0, 0, 0, 0, 0, {1, 1, 9999}), press("123", 1, 9999)), EntryOutcome::Stored);
    // Entering "123" for P of block 0 stores 123 in PidBlockTable and queues code 0x2000 with
    // value 123.
    EXPECT_EQ(s.settings.PidBlockTable[0][0][0], 123);
    ASSERT_TRUE(s.edit.Pending);
    EXPECT_EQ(s.edit.Pending->Code, 0x2000);
    EXPECT_EQ(s.edit.Pending->Value, 123);
    // Once the unit has it, the same value again is nothing new to write.
    s.edit.Pending.reset();
    // Once Pending is cleared, PendingValue still holds 123, so the same entry counts as Unchanged
    // and queues nothing.
    EXPECT_EQ(applyEntry(s, f.target(0, 0, 0, 0, 0, {1, 1, 9999}), press("123", 1, 9999)), EntryOutcome::Unchanged);
    EXPECT_FALSE(s.edit.Pending);
    EXPECT_EQ(s.edit.PendingValue, 123);
    // Oll of block 2 with Olh 80: 90 is refused; P 0 below 1 is refused.
    EXPECT_EQ(applyEntry(s, f.target(0, 10, 0, 2, 0, {0, -5, 80}), press("90", -5, 80)), EntryOutcome::OutOfRange);
    EXPECT_EQ(applyEntry(s, f.target(0, 0, 0, 0, 0, {1, 1, 9999}), press("0", 1, 9999)), EntryOutcome::OutOfRange);
    EXPECT_EQ(applyEntry(s, f.target(0, 0, 0, 0, 0, {1, 1, 9999}), KeypadEntry{}), EntryOutcome::Empty);
    EXPECT_FALSE(s.edit.Pending);

    // Minutes of Tm, step 3 of pattern 1, raw 6030 (100:30 — the hours label would show a clamped 99).
    s.settings.StepTable[0][1][3][1] = 6030;
    // Raw 6030 is 100 h 30 min. Replacing the minutes with 45 keeps the 100 hours: 100*60+45 =
    // 6045. The write goes to 0x1131, the time slot of pattern 1, step 3.
    EXPECT_EQ(applyEntry(s, f.target(0, 18, 1, 3, 1, {0, 0, 59}), press("45", 0, 59)), EntryOutcome::Stored);
    EXPECT_EQ(s.settings.StepTable[0][1][3][1], 6045);
    EXPECT_EQ(s.edit.Pending->Code, 0x1131);
    // Hours of it: the minutes come from the table.
    EXPECT_EQ(applyEntry(s, f.target(0, 18, 1, 3, 0, {0, 0, 99}), press("2", 0, 99)), EntryOutcome::Stored);
    EXPECT_EQ(s.settings.StepTable[0][1][3][1], 165);

    // Auto-tuning on the entry's unit refuses and stores nothing.
    s.line.MonitorTable(0x88, 4) = 0x04;
    // This target is unit 4, where the monitor value set just above is present. The entry is
    // refused and StepTable for unit 4 stays 0.
    EXPECT_EQ(applyEntry(s, f.target(4, 17, 0, 0, 0, {0, -1999, 9999}), press("1", -1999, 9999)),
              EntryOutcome::AutoTuning);
    EXPECT_EQ(s.settings.StepTable[4][0][0][0], 0);

    // A bulk transfer owns the line: nothing stored.
    s.line.Job = LineJob::Send;
    // With LineJob::Send set, the entry is refused as Busy and StepTable[0][0][0][0] stays 0.
    EXPECT_EQ(applyEntry(s, f.target(0, 17, 0, 0, 0, {0, -1999, 9999}), press("7", -1999, 9999)), EntryOutcome::Busy);
    EXPECT_EQ(s.settings.StepTable[0][0][0][0], 0);
}

TEST(SettingsScreen, SourceOfTheValuesShown) {
    const struct {
        int16_t fileValuesShown;
        uint32_t received;
        int unit;
        const QString &text;
    } cases[] = {
        {-1, 0, 5, kSourceFile},      {0, 0, 5, kSourceDefaults},       {-1, 0xFFFFFFFF, 5, kSourceFile},
        {0, 1u << 5, 5, kSourceUnit}, {0, 1u << 4, 5, kSourceDefaults}, {0, 0x80000000u, 31, kSourceUnit},
    };
    // A fileValuesShown of -1 gives the file text whatever the mask says. Otherwise the text is
    // the unit text only when bit `unit` of `received` is set: bit 4 does not count for unit 5,
    // and bit 31 counts for unit 31.
    for (const auto &c : cases) EXPECT_EQ(sourceText(c.fileValuesShown, c.received, c.unit), c.text) << c.unit;
}

TEST(SettingsScreen, PartsFollowTheUnitsSpecification) {
    auto state = std::make_unique<AppState>();
    auto &spec = state->UnitSpec[1];
    spec.Alarm1Type = 13;
    spec.Alarm2Type = 2;
    spec.CoolingOutput = 2;
    spec.InputRange = 29;
    spec.LoopAlarmNone = 0;
    spec.TimeSignalNone = 0;
    spec.HardwareKind = 0;
    state->settings.param(ParamCode::Al3f, 1) = 13;
    state->settings.param(ParamCode::Al4f, 1) = 5;
    state->settings.param(ParamCode::Al3f, 0) = 2;
    // Alarm 3 is shown for unit 0, whose Al3f is 2, and hidden for unit 1, whose Al3f is 13. This
    // checks that each unit's alarm parts are read from its own param column.
    const ScreenSpec s = screenSpec(*state, 1);
    EXPECT_TRUE(s.scaling);
    EXPECT_FALSE(s.alarm[0]);
    EXPECT_TRUE(s.alarm[1]);
    EXPECT_FALSE(s.alarm[2]);  // follows the unit's own Al3f, not another unit's
    EXPECT_TRUE(s.alarm[3]);
    EXPECT_TRUE(s.out2);
    EXPECT_FALSE(s.cycb);  // OUT2 type 2 has no cycle
    EXPECT_TRUE(s.loopAlarm);
    EXPECT_FALSE(s.transmission);
    EXPECT_TRUE(s.timeSignals);
    EXPECT_TRUE(s.model755);
    EXPECT_FALSE(s.autoTuning);
    EXPECT_TRUE(screenSpec(*state, 0).alarm[2]);
    // screenSpec is computed again on each call, so setting this monitor value for unit 1
    // afterwards turns autoTuning on in the next result.
    state->line.MonitorTable(0x88, 1) = 0x04;
    EXPECT_TRUE(screenSpec(*state, 1).autoTuning);
}

TEST(SettingsScreen, ValueTextsWithDecimalsAndLimits) {
    auto state = std::make_unique<AppState>();
    auto &t = state->settings;
    state->UnitSpec[0].InputRange = 29;  // linear: decimals from Dp
    t.param(ParamCode::Dp, 0) = 2;
    t.param(ParamCode::Sh, 0) = 5000;
    t.param(ParamCode::Sl, 0) = -100;
    t.StepTable[0][3][4][0] = 1234;
    t.StepTable[0][3][5][0] = 6000;  // above Sh
    t.StepTable[0][3][4][1] = 6030;
    const ValueLabelSpec &sv = *valueLabelByName(u"lblSV"_s);
    const ValueLabelSpec &hours = *valueLabelByName(u"lblTmH"_s);
    const ValueLabelSpec &minutes = *valueLabelByName(u"lblTmM"_s);
    // `out` starts true, so the false results below prove that valueText cleared it.
    bool out = true;
    EXPECT_EQ(valueText(*state, sv, 0, 3, 4, &out), u"12.34"_s);
    EXPECT_FALSE(out);
    // The stored 6000 is above Sh 5000. The text shows the limit as "5000" and sets `out`, while
    // the table keeps 6000.
    EXPECT_EQ(valueText(*state, sv, 0, 3, 5, &out), u"5000"_s);  // the limit, and the range flag
    EXPECT_TRUE(out);
    // The 6030 in step 4's time slot is 100 hours. The hours label shows 99 and sets `out`, while
    // the minutes label shows 30 and leaves `out` clear.
    EXPECT_EQ(valueText(*state, hours, 0, 3, 4, &out), u"99"_s);
    EXPECT_TRUE(out);
    EXPECT_EQ(valueText(*state, minutes, 0, 3, 4, &out), u"30"_s);
    EXPECT_FALSE(out);
    EXPECT_EQ(t.StepTable[0][3][5][0], 6000);  // drawing never changes the table
}

}  // namespace
