// The unit model on a stepped clock: program control, control modes, auto-tuning, alarms,
// time signals and the ranges of the settings.

#include <gtest/gtest.h>

#include "sim/Unit.h"

namespace zr750::sim {
namespace {

using namespace code;

// The default spec yields no time signals (see NoTimeSignalsWithoutTheOption); setting
// timeSignalNone to 0 enables them.
HardwareSpec withSignals() {
    HardwareSpec hw;  // K thermocouple, -200..1370
    hw.timeSignalNone = 0;
    return hw;
}

// Pattern 0: from the start SV (25) to 100 in 10 min, 100 for 10 min, to 300 in 20 min.
class Program : public ::testing::Test {
protected:
    // Noise is off, so PV, SV and alarm values are exact.
    explicit Program(HardwareSpec hw = withSignals()) : u(hw) {
        u.setNoise(0);
        const int16_t steps[3][2] = {{100, 10}, {100, 10}, {300, 20}};
        for (int s = 0; s < 3; ++s) {
            u.setSetting(step(0, s, fSV), steps[s][0]);
            u.setSetting(step(0, s, fTm), steps[s][1]);
        }
    }
    // advance takes seconds, so minutes(m) moves the model m*60 s.
    void minutes(double m) { u.advance(m * 60); }
    int mon(uint16_t c) const { return u.monitored(c); }
    bool alarmBit(int bit) const { return (mon(AlarmWord) >> bit) & 1; }
    Unit u;
};

TEST_F(Program, SvRampsFromStartSvThenFromThePreviousStep) {
    ASSERT_EQ(u.write(RunStop, 1), 0);
    // SV ramps linearly within a step: at 4 min it is 25 + 75*4/10 = 55, and at 25 min, 5 min into
    // step 2, it is 100 + 200*5/20 = 150. PatternStep holds the step in its high nibble, and time
    // left rounds up, so 0.5 min shows as 1.
    struct Row {
        double atMin;
        int sv, step, timeLeft;
    } rows[] = {{0, 25, 0, 10},   {4, 55, 0, 6},    {10, 100, 1, 10}, {15, 100, 1, 5},
                {20, 100, 2, 20}, {25, 150, 2, 15}, {30, 200, 2, 10}, {39.5, 295, 2, 1}};
    double now = 0;
    for (const Row &r : rows) {
        minutes(r.atMin - now);
        now = r.atMin;
        EXPECT_EQ(mon(SV), r.sv) << r.atMin;
        EXPECT_EQ(mon(PatternStep), r.step << 4) << r.atMin;
        EXPECT_EQ(mon(StepTime), r.timeLeft) << r.atMin;
        EXPECT_EQ(mon(Status), stProgram | stRunning) << r.atMin;
    }
    // At 40 min the pattern ends, running stops, and SV returns to 25.
    minutes(0.5);
    EXPECT_FALSE(u.running());
    EXPECT_EQ(mon(Status), stProgram);
    EXPECT_EQ(mon(SV), 25) << "back to the start SV without SV hold";
}

TEST_F(Program, PvStartTakesTheMeasuredValue) {
    // Stsel 0 starts from PV. 5 min into the 10-min ramp from 61 to 100, SV is 80.5, shown as 81.
    u.setSetting(Stsel, 0);
    u.forcePv(61);
    // One tick lets the unit measure the forced PV before the run starts.
    u.advance(Unit::kTick);
    u.write(RunStop, 1);
    EXPECT_EQ(mon(SV), 61);
    minutes(5);
    EXPECT_EQ(mon(SV), 81);  // half way from 61 to 100, rounded
}

TEST_F(Program, StepTimeInMinutesAndSeconds) {
    u.setSetting(Tmsel, 1);  // step times count seconds
    u.write(RunStop, 1);
    u.advance(10);
    EXPECT_EQ(mon(PatternStep), 0x10);
    // Stptime 1 makes StepTime show the step's set time, 10, instead of the time left.
    u.setSetting(Stptime, 1);
    EXPECT_EQ(mon(StepTime), 10) << "set time instead of the time left";
}

TEST_F(Program, HoldFreezesTheStep) {
    u.write(RunStop, 1);
    minutes(4);
    // While held, SV and time left stay at their 4-min values, 55 and 6, for 10 min. RunStop 1
    // resumes, and 6 more minutes reach step 1.
    ASSERT_EQ(u.write(Hold, 1), 0);
    minutes(10);
    EXPECT_EQ(mon(Status), stProgram | stRunning | stHold);
    EXPECT_EQ(mon(SV), 55);
    EXPECT_EQ(mon(StepTime), 6);
    ASSERT_EQ(u.write(RunStop, 1), 0) << "run again from hold";
    EXPECT_EQ(mon(Status), stProgram | stRunning);
    minutes(6);
    EXPECT_EQ(mon(PatternStep), 0x10);
}

TEST_F(Program, AdvanceAndStepBack) {
    u.write(RunStop, 1);
    minutes(4);
    // Advance jumps to the next step at its target SV. After another advance and 5 min, step 2 is
    // at 100 + 200*5/20 = 150.
    ASSERT_EQ(u.write(Advance, 1), 0);
    EXPECT_EQ(mon(PatternStep), 0x10);
    EXPECT_EQ(mon(SV), 100);
    u.write(Advance, 1);
    minutes(5);
    EXPECT_EQ(mon(PatternStep), 0x20);
    EXPECT_EQ(mon(SV), 150);
    // Stepping back restarts the previous step with its full time; back at step 0 SV is the start
    // SV, 25.
    ASSERT_EQ(u.write(StepBack, 1), 0);
    EXPECT_EQ(mon(PatternStep), 0x10);
    EXPECT_EQ(mon(StepTime), 10);
    u.write(StepBack, 1);
    EXPECT_EQ(mon(PatternStep), 0x00);
    EXPECT_EQ(mon(SV), 25);
    u.write(StepBack, 1);
    EXPECT_EQ(mon(PatternStep), 0x00) << "step back at step 0 restarts it";
    // Three advances from step 0 pass the last step and stop the pattern; a fourth is refused with
    // NakState because the unit is stopped.
    u.write(Advance, 1);
    u.write(Advance, 1);
    u.write(Advance, 1);
    EXPECT_FALSE(u.running()) << "advance from the last step ends the pattern";
    EXPECT_EQ(u.write(Advance, 1), NakState);
}

TEST_F(Program, WaitHoldsTheStepEndUntilPvIsNear) {
    // Step 0 waits on block 2 with width 5. With PV held at 50 the step time runs out, but step 0
    // stays at SV 100 with stTimeHidden set. PV 96 is within 5 of 100, so the next tick moves on.
    u.setSetting(wait(2), 5);
    u.setSetting(step(0, 0, fWbk), 2);
    u.forcePv(50);
    u.write(RunStop, 1);
    minutes(12);
    EXPECT_EQ(mon(PatternStep), 0x00);
    EXPECT_EQ(mon(SV), 100);
    EXPECT_EQ(mon(StepTime), 0);
    EXPECT_EQ(mon(Status), stProgram | stRunning | stTimeHidden);
    u.forcePv(96);
    u.advance(Unit::kTick);
    EXPECT_EQ(mon(PatternStep), 0x10);
    EXPECT_EQ(mon(Status), stProgram | stRunning);
}

TEST_F(Program, RepeatThenChainThenEnd) {
    // The 40-min pattern runs twice, then chains to pattern 1. At 42 min the repeat is 2 min into
    // step 0, ramping from the 300 reached: 300 - 200*2/10 = 260.
    u.setSetting(pattern(0, 0), 1);  // one repeat
    u.setSetting(pattern(0, 1), 1);  // then pattern 1
    u.setSetting(step(1, 0, fSV), 50);
    u.setSetting(step(1, 0, fTm), 5);
    u.write(RunStop, 1);
    minutes(42);
    EXPECT_EQ(u.repeatsDone(), 1);
    EXPECT_EQ(mon(PatternStep), 0x00);
    EXPECT_EQ(mon(SV), 260) << "a repeat ramps on from the SV reached";
    // At 82 min, pattern 1 (shown in the low nibble) is 2 min into its 5-min ramp from 300 to 50:
    // 300 - 250*2/5 = 200. It ends at 85 min.
    minutes(40);
    EXPECT_EQ(mon(PatternStep), 0x01);
    EXPECT_EQ(mon(SV), 200);
    minutes(3);
    EXPECT_FALSE(u.running());
    EXPECT_EQ(mon(Status), stProgram);
}

TEST_F(Program, PatternEndOutputAndSvHold) {
    // Al4f 13 makes alarm bit 5 a pattern-end output held for Petm minutes: on at 40 min, still on
    // at 41.5, off at 42.
    u.setSetting(Al4f, 13);
    u.setSetting(Petm, 2);
    u.setSetting(Svhold, 1);
    u.write(RunStop, 1);
    minutes(39.5);
    EXPECT_FALSE(alarmBit(5));
    minutes(0.5);
    EXPECT_FALSE(u.running());
    EXPECT_TRUE(alarmBit(5));
    EXPECT_EQ(mon(SV), 300) << "SV hold keeps the last SV";
    minutes(1.5);
    EXPECT_TRUE(alarmBit(5));
    minutes(0.5);
    EXPECT_FALSE(alarmBit(5));
    EXPECT_GT(u.mv1(), 0) << "control goes on at the held SV";
}

TEST_F(Program, OperationsRefusedInTheWrongState) {
    // Hold and auto-tuning are refused while stopped. Pattern and program mode cannot change while
    // running, and manual mode blocks program mode and tuning. Fixed-value mode refuses RunStop
    // but takes a pattern number.
    EXPECT_EQ(u.write(Hold, 1), NakState);
    EXPECT_EQ(u.write(AutoTune, 1), NakState) << "no control while stopped";
    u.write(RunStop, 1);
    EXPECT_EQ(u.write(Pattern, 3), NakState);
    EXPECT_EQ(u.write(ProgramMode, 0), NakState);
    u.write(RunStop, 0);
    u.write(AutoManual, 1);
    EXPECT_EQ(u.write(ProgramMode, 0), NakState);
    EXPECT_EQ(u.write(AutoTune, 1), NakState);
    u.write(AutoManual, 0);
    EXPECT_EQ(u.write(ProgramMode, 0), 0);
    EXPECT_EQ(u.write(RunStop, 1), NakState);
    EXPECT_EQ(u.write(Pattern, 3), 0);
    EXPECT_EQ(*u.read(Pattern), 3);
}

TEST_F(Program, FixedValueModeControlsToFsv) {
    // Fixed-value mode uses FSv as SV with a status of 0. After 2 h, PV is within 3 of it and MV1
    // lies strictly between 0 and 1000.
    u.setSetting(FSv, 300);
    ASSERT_EQ(u.write(ProgramMode, 0), 0);
    EXPECT_EQ(mon(Status), 0);
    EXPECT_EQ(mon(SV), 300);
    minutes(120);
    EXPECT_NEAR(u.pv(), 300, 3);
    EXPECT_GT(mon(MV1), 0);
    EXPECT_LT(mon(MV1), 1000);
}

TEST_F(Program, ManualOutput) {
    u.setSetting(FSv, 300);
    u.write(ProgramMode, 0);
    minutes(60);
    int mv = mon(MV1);
    // Switching to manual keeps the current automatic output. Manual values must lie in 0..1000.
    ASSERT_EQ(u.write(AutoManual, 1), 0);
    EXPECT_EQ(mon(Status), stManual);
    EXPECT_EQ(*u.read(ManualOutput), mv) << "manual starts from the automatic output";
    ASSERT_EQ(u.write(ManualOutput, 456), 0);
    u.advance(Unit::kTick);
    EXPECT_EQ(mon(MV1), 456);
    EXPECT_EQ(u.write(ManualOutput, 1001), NakRange);
    EXPECT_EQ(u.write(ManualOutput, -1), NakRange);
    u.write(AutoManual, 0);
    EXPECT_EQ(mon(Status), 0);
}

// With a cooling output, a negative manual value drives MV2: -250 gives MV1 0 and MV2 250. With
// FOllb 30, -301 is refused.
TEST(ManualOutput, CoolingSideOfAHeatCoolUnit) {
    HardwareSpec hw;
    hw.coolingOutput = 1;
    Unit u(hw);
    u.setSetting(FOllb, 30);
    u.write(AutoManual, 1);
    ASSERT_EQ(u.write(ManualOutput, -250), 0);
    EXPECT_EQ(u.write(ManualOutput, -301), NakRange);
    u.advance(Unit::kTick);
    EXPECT_EQ(u.monitored(MV1), 0);
    EXPECT_EQ(u.monitored(MV2), 250);
}

TEST_F(Program, AutoTuningInFixedValueMode) {
    u.setSetting(FSv, 300);
    u.write(ProgramMode, 0);
    minutes(60);
    auto before = std::tuple(u.setting(FP), u.setting(FI), u.setting(FD));
    ASSERT_EQ(u.write(AutoTune, 1), 0);
    EXPECT_EQ(mon(Status), stAutoTuning);
    bool sawFull = false, sawNone = false;
    int m = 0;
    for (; m < 240 && u.autoTuning(); ++m) {
        minutes(0.25);
        sawFull |= mon(MV1) == 1000;
        sawNone |= mon(MV1) == 0;
    }
    ASSERT_FALSE(u.autoTuning()) << "still tuning after 60 min";
    EXPECT_TRUE(sawFull && sawNone) << "relay output while tuning";
    EXPECT_EQ(mon(Status), 0);
    int16_t p = u.setting(FP), i = u.setting(FI), d = u.setting(FD);
    EXPECT_NE(std::tuple(p, i, d), before);
    EXPECT_GE(p, 1);
    EXPECT_LE(p, 9999);
    EXPECT_GT(i, 0);
    EXPECT_LE(i, 3600);
    minutes(60);
    EXPECT_NEAR(u.pv(), 300, 5) << "the new values control";
}

TEST_F(Program, AutoTuningInAProgramUpdatesTheBlockInUse) {
    u.setSetting(step(0, 0, fTm), 600);
    u.setSetting(step(0, 0, fSV), 300);
    u.setSetting(step(0, 0, fPbk), 3);
    u.setSetting(Stsv, 300);
    u.write(RunStop, 1);
    minutes(60);
    ASSERT_EQ(u.write(AutoTune, 1), 0);
    EXPECT_EQ(u.write(Advance, 1), NakState);
    int left = mon(StepTime);
    for (int m = 0; m < 120 && u.autoTuning(); ++m) minutes(0.5);
    ASSERT_FALSE(u.autoTuning());
    EXPECT_EQ(mon(StepTime), left) << "the step waits while tuning";
    EXPECT_EQ(u.setting(pid(3, 0)), u.setting(FP));
    EXPECT_EQ(u.setting(pid(3, 1)), u.setting(FI));
    EXPECT_EQ(u.setting(pid(3, 2)), u.setting(FD));
    EXPECT_NE(u.setting(pid(3, 1)), 240);
    EXPECT_EQ(u.setting(pid(0, 1)), 240) << "other blocks untouched";
}

TEST_F(Program, AutoTuningAbortKeepsPid) {
    u.write(ProgramMode, 0);
    u.setSetting(FSv, 300);
    // Aborting with AutoTune 0 leaves every setting as it was before tuning started.
    auto before = u.allSettings();
    u.write(AutoTune, 1);
    minutes(2);
    ASSERT_EQ(u.write(AutoTune, 0), 0);
    EXPECT_FALSE(u.autoTuning());
    EXPECT_EQ(u.allSettings(), before);
}

TEST(Alarms, EachTypeSwitchesOnAndOff) {
    // Alarm 3 is set through Al3f and Falm1 + 2 and shown in bit 4. Type 1 comes on at PV 320 (SV
    // + 20), stays on at 319.5, and goes off at 318.9; type 3 mirrors this below SV. Type 5 is on
    // outside ±20 and type 7 inside it. Types 9 and 11 treat the point as an absolute value. Types
    // 2 and 4 stay off until PV has first been in order, and types 0 and 13 never come on here.
    struct Case {
        int type;
        int16_t point;
        std::vector<std::pair<double, bool>> pvOn;  // SV is 300, hysteresis 1.0
    } cases[] = {
        {0, 20, {{400, false}, {200, false}}},
        {1, 20, {{300, false}, {319, false}, {320, true}, {319.5, true}, {318.9, false}}},
        {3, 20, {{300, false}, {281, false}, {280, true}, {280.5, true}, {281.1, false}}},
        {5, 20, {{300, false}, {320, true}, {300, false}, {280, true}, {290, false}}},
        {7, 20, {{300, true}, {320, true}, {320.9, true}, {321.1, false}, {279, false}, {280, true}}},
        {9, 350, {{340, false}, {350, true}, {349.5, true}, {348.9, false}}},
        {11, 250, {{260, false}, {250, true}, {250.5, true}, {251.1, false}}},
        {2, 20, {{320, false}, {300, false}, {320, true}}},  // standby: must first be in order
        {4, 20, {{270, false}, {300, false}, {270, true}}},
        {13, 0, {{300, false}, {0, false}}},
    };
    for (const Case &c : cases) {
        Unit u;
        u.setNoise(0);
        u.setSetting(FSv, 300);
        u.setSetting(Al3f, static_cast<int16_t>(c.type));
        u.setSetting(Falm1 + 2, c.point);
        u.write(ProgramMode, 0);  // arms the standby
        for (auto [pv, on] : c.pvOn) {
            u.forcePv(pv);
            u.advance(Unit::kTick);
            EXPECT_EQ((u.monitored(AlarmWord) >> 4) & 1, on ? 1 : 0) << "type " << c.type << " pv " << pv;
        }
    }
}

TEST(Alarms, DelayTimer) {
    Unit u;
    u.setSetting(FSv, 300);
    u.setSetting(Al3f, 1);
    u.setSetting(Falm1 + 2, 20);
    // With a 3 s delay on alarm 3, PV beyond the point leaves the alarm off at 2.5 s and on at 3
    // s.
    u.setSetting(A1dy + 2, 3);
    u.write(ProgramMode, 0);
    u.forcePv(330);
    u.advance(2.5);
    EXPECT_FALSE(u.monitored(AlarmWord) & 0x10);
    u.advance(0.5);
    EXPECT_TRUE(u.monitored(AlarmWord) & 0x10);
}

TEST_F(Program, ProgramAlarmsUseTheStepsAlarmBlock) {
    HardwareSpec hw;
    // Alarm 1 (bit 2), type 9, takes its point from the current step's alarm block. Step 0 uses
    // block 0 at 500, so PV 250 leaves it off; step 1 uses block 1 at 200, so by 11 min it is on.
    hw.alarm1Type = 9;
    u.setHardware(hw);
    u.setSetting(alarm(1, 0), 200);
    u.setSetting(alarm(0, 0), 500);
    u.setSetting(step(0, 1, fAbk), 1);
    u.forcePv(250);
    u.write(RunStop, 1);
    minutes(1);
    EXPECT_FALSE(alarmBit(2));
    minutes(10);
    EXPECT_TRUE(alarmBit(2));
}

TEST(Alarms, OverAndUnderScale) {
    Unit u;  // K: -200..1370, margin 5 % of the span
    // The span is 1570, so the 5 % margin is 78.5. Over-scale (0x80) starts beyond 1370 + 78.5 =
    // 1448.5, and under-scale (0x100) below -200 - 78.5 = -278.5.
    struct {
        double pv;
        int bits;
    } rows[] = {{1000, 0}, {1448, 0}, {1450, 0x80}, {-278, 0}, {-280, 0x100}};
    for (auto r : rows) {
        u.forcePv(r.pv);
        u.advance(Unit::kTick);
        EXPECT_EQ(u.monitored(AlarmWord) & 0x180, r.bits) << r.pv;
    }
    // forceAlarmWord replaces the whole word, including the computed bits.
    u.forceAlarmWord(0x3C);
    EXPECT_EQ(u.monitored(AlarmWord), 0x3C);
}

TEST_F(Program, TimeSignalsFromTheStepsBlocks) {
    // Step 0 assigns block 1 to TS1 and block 15 to TS8. Block 1 is on from 2 to 5 min (bit 0),
    // and block 15 from the start to 10 min (bit 7).
    u.setSetting(step(0, 0, fTs1), 1);
    u.setSetting(step(0, 0, fTs1 + 7), 15);
    u.setSetting(timeSignal(1, 0), 5);  // off at 5 min
    u.setSetting(timeSignal(1, 1), 2);  // on at 2 min
    u.setSetting(timeSignal(15, 0), 10);
    u.write(RunStop, 1);
    struct {
        double atMin;
        int bits;
    } rows[] = {{1, 0x80}, {2, 0x81}, {4.5, 0x81}, {5, 0x80}, {10, 0x00}};
    double now = 0;
    for (auto r : rows) {
        minutes(r.atMin - now);
        now = r.atMin;
        EXPECT_EQ(mon(TimeSignals), r.bits) << r.atMin;
    }
    // With TS1sel + 1 at 1, TS2 reports hold in bit 1 instead of a time block.
    u.setSetting(TS1sel + 1, 1);  // TS2 shows HOLD
    u.write(Hold, 1);
    u.advance(Unit::kTick);
    EXPECT_EQ(mon(TimeSignals), 0x02);
}

TEST_F(Program, NoTimeSignalsWithoutTheOption) {
    // The default spec shows no time-signal bits even when a step assigns a block.
    u.setHardware(HardwareSpec{});
    u.setSetting(step(0, 0, fTs1), 1);
    u.setSetting(timeSignal(1, 0), 5);
    u.write(RunStop, 1);
    minutes(1);
    EXPECT_EQ(mon(TimeSignals), 0);
}

TEST_F(Program, PowerCycleByRecoveryChoice) {
    struct {
        int16_t rtyst;
        int status;
    } rows[] = {{0, stProgram}, {1, stProgram | stRunning}, {2, stProgram | stRunning | stHold}};
    for (auto r : rows) {
        // Rtyst sets the state after a power cycle: 0 stopped, 1 running, 2 running and held. Step
        // settings survive each time.
        u.setSetting(Rtyst, r.rtyst);
        u.write(RunStop, 0);
        u.write(RunStop, 1);
        minutes(3);
        u.powerCycle();
        EXPECT_EQ(mon(Status), r.status) << r.rtyst;
        EXPECT_EQ(u.setting(step(0, 2, fSV)), 300);
    }
}

TEST(Ranges, WritesAreCheckedAgainstTheUnitsRanges) {
    struct Case {
        const char *what;
        HardwareSpec hw;
        std::vector<std::pair<uint16_t, int16_t>> before;
        uint16_t item;
        int16_t value;
        int nak;
    };
    // Each case first writes its `before` values, which must succeed, and then the item. A refused
    // value must not be stored.
    HardwareSpec k;  // K thermocouple, first hardware kind
    HardwareSpec second;
    second.hardwareKind = 0;
    HardwareSpec pt;  // Pt100 in tenths, band alarm on A1
    pt.inputRange = 6, pt.alarm1Type = 5;
    HardwareSpec linDev, linAbs;
    linDev.inputRange = 12, linDev.alarm1Type = 1;
    linAbs.inputRange = 12, linAbs.alarm1Type = 9;
    std::vector<std::pair<uint16_t, int16_t>> scaled = {{Stlh, 5000}, {Stll, -1000}};
    // For K the deviation alarm spans ±1570, and the scaled linear input spans 6000 (-1000..5000).
    // With FP 30, Db takes 47 but not -48. P 0 is accepted on the first hardware kind only. Code
    // 0x000C takes 1000 as an operation.
    const Case cases[] = {
        {"SV at Sh", k, {}, step(0, 0, fSV), 1370, 0},
        {"SV above Sh", k, {}, step(0, 0, fSV), 1371, NakRange},
        {"SV below a raised Sl", k, {{Sl, 100}}, step(2, 3, fSV), 99, NakRange},
        {"Sh beyond the rated high", k, {}, Sh, 1371, NakRange},
        {"Sl beyond the rated low", k, {}, Sl, -201, NakRange},
        {"P 0 on the first kind", k, {}, pid(0, 0), 0, 0},
        {"P 0 on the second kind", second, {}, pid(0, 0), 0, NakRange},
        {"FP 0 on the second kind", second, {}, FP, 0, NakRange},
        {"I 3601", k, {}, pid(9, 1), 3601, NakRange},
        {"OUT1 low above high", k, {}, output(0, 1), 101, NakRange},
        {"OUT1 high below a raised low", k, {{output(0, 1), 50}}, output(0, 0), 49, NakRange},
        {"OUT1 low -5", k, {}, output(4, 1), -5, 0},
        {"OUT1 high 106", k, {}, output(4, 0), 106, NakRange},
        {"fixed OUT2 low above high", k, {}, FOllb, 101, NakRange},
        {"wait 101 on an integer input", k, {}, wait(0), 101, NakRange},
        {"wait 1000 on a tenths input", pt, {}, wait(0), 1000, 0},
        {"deviation alarm at the span", k, {}, alarm(0, 0), 1570, 0},
        {"deviation alarm beyond the span", k, {}, alarm(0, 0), -1571, NakRange},
        {"band alarm capped at 9999", pt, {}, alarm(0, 0), 9999, 0},
        {"band alarm negative", pt, {}, alarm(0, 0), -1, NakRange},
        {"linear deviation alarm low end capped", linDev, scaled, alarm(0, 0), -2000, NakRange},
        {"linear deviation alarm at the span", linDev, scaled, Falm1, 6000, 0},
        {"linear absolute alarm below the scale", linAbs, scaled, alarm(0, 0), -1001, NakRange},
        {"linear absolute alarm at the scale top", linAbs, scaled, alarm(0, 0), 5000, 0},
        {"overlap within the band", k, {{FP, 30}}, Db, 47, 0},
        {"overlap beyond the band", k, {{FP, 30}}, Db, -48, NakRange},
        {"time-signal block 15", k, {}, timeSignal(15, 1), 5999, 0},
        {"time-signal 100 h", k, {}, timeSignal(0, 0), 6000, NakRange},
        {"decimal point 4", k, {}, Dp, 4, NakRange},
        {"alarm delay 9999", k, {}, A1dy + 3, 9999, 0},
        {"PID block 10", k, {}, 0x2A00, 1, NakUnknownItem},
        {"code 0x48", k, {}, 0x0048, 1, NakUnknownItem},
        {"code 11 is an operation, 12 too", k, {}, 0x000C, 1000, 0},
    };
    for (const Case &c : cases) {
        Unit u(c.hw);
        for (auto [item, v] : c.before) ASSERT_EQ(u.write(item, v), 0) << c.what;
        EXPECT_EQ(u.write(c.item, c.value), c.nak) << c.what;
        if (c.nak) {
            EXPECT_NE(u.setting(c.item), c.value) << c.what;
        }
    }
}

}  // namespace
}  // namespace zr750::sim
