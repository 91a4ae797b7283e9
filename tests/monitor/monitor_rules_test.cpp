// Display rules of the monitors that need no window: bounds, lamp colours, the profile's geometry and
// which step-block numbers may be shown.

#include "controls/Colors.h"
#include "monitor/MonitorRules.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zr750;

namespace {

// These are the status bits the tests place at MonitorTable(0x88, unit).
constexpr int16_t kProgram = 0x01, kManual = 0x02, kRun = 0x08;

// Each case gets a new state so that values from an earlier case cannot leak into it.
std::unique_ptr<AppState> fresh() { return std::make_unique<AppState>(); }

// Both limits are scaled by ten, and the upper one is always folh × 10. With cooling 0 the lower
// limit is foll × 10, so -5 gives -50. With cooling 1 or 2 it is follb negated, so follb of -5
// gives 50.
TEST(ManualBounds, SecondOutputTakesItsLowerLimitNegated) {
    struct Case {
        int16_t cooling, folh, foll, follb;
        Bounds expected;
    };
    const Case cases[] = {
        {0, 100, 0, 50, {0, 1000}},
        {0, 105, -5, 50, {-50, 1050}},
        {1, 100, 0, 100, {-1000, 1000}},
        {2, 80, 10, -5, {50, 800}},
    };
    for (const Case &c : cases) {
        auto s = fresh();
        s->UnitSpec[4].CoolingOutput = c.cooling;
        s->settings.param(0x1C, 4) = c.folh;
        s->settings.param(0x1D, 4) = c.foll;
        s->settings.param(0x23, 4) = c.follb;
        EXPECT_EQ(manualBounds(s->UnitSpec[4], s->settings, 4), c.expected) << "cooling " << c.cooling;
    }
}

// Program alone gives a white channel and a choosable pattern. Run or manual turns the channel
// green and locks the pattern. Status 0 has no program parts.
TEST(CompactView, StatusColoursAndPatternChoice) {
    using namespace colors;
    struct Case {
        int16_t status;
        uint32_t ch, run;
        bool choosable, programParts;
    };
    const Case cases[] = {
        {kProgram, White, Grey, true, true},
        {kProgram | kRun, Green, LightGreen, false, true},
        {kProgram | kManual, Green, Grey, false, true},
        {0, Green, Grey, true, false},  // fixed value: nothing to choose is shown anyway
    };
    for (const Case &c : cases) {
        auto s = fresh();
        s->line.MonitorTable(0x88, 0) = c.status;
        const CompactView v = compactView(*s, 0);
        EXPECT_EQ(v.chBack, c.ch) << c.status;
        EXPECT_EQ(v.runBack, c.run) << c.status;
        EXPECT_EQ(v.ptnEnabled, c.choosable) << c.status;
        EXPECT_EQ(v.programParts, c.programParts) << c.status;
    }
}

TEST(CompactView, AutoTuningPaintsPv) {
    auto s = fresh();
    EXPECT_EQ(compactView(*s, 0).pv, (Paint{colors::White, colors::Purple}));
    s->line.MonitorTable(0x88, 0) = 0x04;
    EXPECT_EQ(compactView(*s, 0).pv, (Paint{colors::Red, colors::White}));
}

// 0x3C has bits 2 to 5 set, so lamps 2 to 5 are lit and lamp 6 is not. Lamps 2 and 4, whose alarm
// types are 13, read PE; lamps 3 and 5 keep A2 and A4.
TEST(ActionLamps, PatternEndCaptionPerAlarm) {
    UnitSpecRecord spec;
    spec.Alarm1Type = 13;
    spec.Alarm2Type = 12;
    const auto lamps = actionLamps(0x3C, spec, 13, 0);
    EXPECT_EQ(lamps[2].caption, "PE");
    EXPECT_EQ(lamps[3].caption, "A2");
    EXPECT_EQ(lamps[4].caption, "PE");
    EXPECT_EQ(lamps[5].caption, "A4");
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(lamps[i].paint, alarmPaint(true)) << i;
    EXPECT_EQ(lamps[6].paint, alarmPaint(false));
    EXPECT_EQ(lamps[0].paint.back, colors::White);
}

// y = height × (Sh − v) / (Sh − Sl). For example, (1000 − 250) / 2000 × 200 = 75 and (1000 − 300)
// / 1000 × 200 = 140.
TEST(ProfileGeometry, SlAtBottomShAtTop) {
    EXPECT_DOUBLE_EQ(profileY(0, 1000, 0, 200), 200);
    EXPECT_DOUBLE_EQ(profileY(1000, 1000, 0, 200), 0);
    EXPECT_DOUBLE_EQ(profileY(250, 1000, -1000, 200), 75);
    EXPECT_DOUBLE_EQ(profileY(300, 1000, 0, 200), 140);
    // Unread settings (Sh = Sl) must not divide by zero.
    EXPECT_DOUBLE_EQ(profileY(500, 0, 0, 200), 100);
}

// Only a program status with an existing pattern is drawn. Only automatic run is marked. A step
// past the end still draws, but current is -1. sv[0] comes from param 50, and sv[10] from step
// index 9.
TEST(ProfileModel, WhatIsDrawnAndMarked) {
    struct Case {
        int16_t status;
        int pattern, step;
        bool draw;
        int16_t current;
        bool mark;
    };
    const Case cases[] = {
        {0, 1, 3, false, -1, false},             // fixed value
        {kRun, 1, 3, false, -1, false},          // fixed value, running bit left over
        {kProgram, 1, 3, true, 3, false},        // stopped: no marking
        {kProgram | kRun, 1, 3, true, 3, true},  // running in automatic
        {kProgram | kRun | kManual, 1, 3, true, 3, false},
        {kProgram | kRun, 12, 3, false, -1, false},  // no such pattern
        {kProgram | kRun, 1, 11, true, -1, false},   // no such step
    };
    for (const Case &c : cases) {
        auto s = fresh();
        s->line.MonitorTable(0x88, 2) = c.status;
        s->settings.StepTable[2][1][9][0] = 777;
        s->settings.param(50, 2) = 12;
        const Profile p = profile(*s, 2, c.pattern, c.step);
        EXPECT_EQ(p.draw, c.draw) << c.status << " " << c.pattern << " " << c.step;
        EXPECT_EQ(p.current, c.current) << c.status << " " << c.pattern << " " << c.step;
        EXPECT_EQ(p.mark, c.mark) << c.status << " " << c.pattern << " " << c.step;
        if (p.draw) {
            EXPECT_EQ(p.sv[0], 12);
            EXPECT_EQ(p.sv[10], 777);
        }
    }
}

// Values outside a block's range give empty fields. PID values are shown in tenths, so 5 gives
// "0.5". Times are minutes:seconds, so 61 gives 01:01 and 5999 gives 99:59.
TEST(StepBlocks, NumbersOutsideTheirRangeAreNotShown) {
    auto s = fresh();
    auto &f = s->settings.StepTable[0][9][9];
    f[2] = 9;    // Pbk: last PID block
    f[12] = 10;  // Abk: no such block
    f[13] = -1;  // Obk: no such block
    f[11] = 0;   // Wbk
    f[3] = 15;   // Ts1: last of 16 blocks
    f[4] = 16;   // Ts2: no such block
    s->settings.PidBlockTable[0][9] = {5, 1, 2, 3, 4};
    s->settings.TsBlockTable[0][15] = {61, 5999};
    const StepBlocksView v = stepBlocks(*s, 0, 9, 9);
    EXPECT_EQ(v.blk[0], "9");
    EXPECT_EQ(v.pid[0], "0.5");
    EXPECT_EQ(v.pid[4], "0.4");
    EXPECT_FALSE(v.blk[1]);
    EXPECT_FALSE(v.alm[0]);
    EXPECT_FALSE(v.blk[2]);
    EXPECT_FALSE(v.out[4]);
    EXPECT_EQ(v.wait, "0");
    EXPECT_EQ(v.tsOff[0], "01:01");
    EXPECT_EQ(v.tsOn[0], "99:59");
    EXPECT_FALSE(v.tsOff[1]);
    EXPECT_FALSE(v.blk[5]);

    // Pattern 10, step 10 and pattern -1 are all out of range, so nothing at all is shown for
    // them.
    for (auto [p, st] : {std::pair{10, 0}, {0, 10}, {-1, 0}}) {
        const StepBlocksView none = stepBlocks(*s, 0, p, st);
        EXPECT_FALSE(none.blk[0]) << p << "/" << st;
        EXPECT_FALSE(none.pid[0]) << p << "/" << st;
    }
}

}  // namespace
