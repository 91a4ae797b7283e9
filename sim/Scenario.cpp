/*
 * Configures the demonstration units, with each device number choosing one of eight hardware and
 * start-state rows, repeating every eight addresses. setupDemoUnit derives range-dependent
 * settings from the hardware first. It then writes five step profiles into patterns 0..4, scaled
 * to that range, and fills the time-signal, alarm and loop-alarm settings. Finally it drives the
 * unit with Unit::write and advance() into a running, held, manual or tuning state.
 */
#include "Scenario.h"

#include <algorithm>
#include <cmath>

namespace zr750::sim {

namespace {

// The flags are applied as line writes in a set order. No row sets both fixed and runs.
struct DemoUnit {
  HardwareSpec hw;
  int pattern;  // pattern selected (and run when runs)
  bool runs;
  bool fixed;
  bool manual;
  bool tune;
  bool hold;
  int warmupMin;  // model minutes already gone when the line starts
};

// InputRange, Alarm1Type, Alarm2Type, LoopAlarmNone, CoolingOutput, TransmissionNone,
// TimeSignalNone, HardwareKind, revision
const DemoUnit kDemo[8] = {
    {{0, 1, 3, 0, 0, -1, 0, -1, 1183}, 0, true, false, false, false, false, 25},
    {{1, 5, 9, -1, 1, -1, 0, -1, 1183}, 1, true, false, false, false, false, 40},
    {{6, 13, 2, -1, 0, 0, 0, 0, 1201}, 2, false, false, false, false, false, 10},
    {{2, 9, 1, 0, 0, -1, 0, -1, 1183}, 2, true, false, false, false, true, 70},
    {{12, 11, 5, -1, 0, 0, -1, 0, 1200}, 0, false, true, false, false, false, 30},
    {{8, 7, 1, -1, 2, -1, 0, -1, 1183}, 3, false, true, true, false, false, 20},
    {{15, 4, 13, 0, 0, -1, 0, 0, 1201}, 0, false, true, false, true, false, 15},
    {{16, 1, 6, -1, 1, 0, 0, -1, 1183}, 4, true, false, false, false, false, 55},
};

// A profile step: fraction of the working height, minutes, time-signal blocks of TS1..TS3, wait block.
struct Step {
  // ts1..ts3 name time-signal blocks. Block 0 has equal window ends and never switches on.
  double level;
  int minutes;
  int ts1, ts2, ts3, wait;
};

const std::vector<Step> kProfiles[5] = {
    {{0.30, 20, 1, 0, 0, 0},
     {0.30, 30, 2, 3, 0, 0},
     {0.70, 30, 0, 1, 0, 0},
     {0.70, 40, 3, 0, 2, 0},
     {0.10, 30, 0, 0, 1, 0}},
    {{0.50, 10, 2, 0, 0, 0}, {0.50, 15, 1, 3, 0, 0}, {0.20, 10, 0, 0, 2, 0}},
    {{0.40, 25, 1, 2, 0, 0}, {0.40, 20, 0, 0, 3, 0}},
    {{0.85, 30, 3, 1, 0, 0}, {0.85, 25, 0, 0, 1, 0}, {0.15, 40, 2, 0, 0, 0}},
    {{0.60, 20, 1, 0, 0, 1}, {0.60, 60, 2, 3, 1, 0}, {0.25, 30, 0, 0, 2, 0}},
};

}  // namespace

// The double modulo maps negative device numbers into 0..7 as well, e.g. -1 to row 7.
HardwareSpec demoHardware(int device) { return kDemo[((device % 8) + 8) % 8].hw; }

std::array<int16_t, 8> demoDeclaration(int device) { return demoHardware(device).declaration(); }

void setupDemoUnit(Unit& u, int device) {
  const DemoUnit& d = kDemo[((device % 8) + 8) % 8];
  u.setHardware(d.hw);
  // The scale is set before the rated range is read, because ratedRange takes linear limits from
  // Stll and Stlh.
  if (isLinearInput(d.hw.inputRange)) {
    u.setSetting(code::Stll, 0);
    u.setSetting(code::Stlh, 1000);
    u.setSetting(code::Dp, 1);
  }
  RatedRange r = ratedRange(d.hw.inputRange, u.setting(code::Stll), u.setting(code::Stlh));
  u.setSetting(code::Sh, static_cast<int16_t>(r.high));
  u.setSetting(code::Sl, static_cast<int16_t>(r.low));
  u.setSetting(code::Trsh, static_cast<int16_t>(r.high));
  u.setSetting(code::Trsl, static_cast<int16_t>(r.low));
  double base = u.setting(code::Stsv);
  bool linear = isLinearInput(d.hw.inputRange);
  // Linear units start 2% of the span above the bottom; other inputs keep the start SV already
  // stored.
  if (linear) base = r.low + 0.02 * r.span(), u.setSetting(code::Stsv, static_cast<int16_t>(base));
  // Suppose the start SV is 25 on input 0 (-200..1370). Height is 0.6 × 1345 = 807, and
  // level(0.30) = round(267.1 / 5) × 5 = 265.
  double height = 0.6 * (r.high - base);
  double grain = isTenthsInput(d.hw.inputRange) || linear ? 10 : 5;
  auto level = [&](double f) { return static_cast<int16_t>(std::round((base + f * height) / grain) * grain); };
  int span = r.span();

  for (int p = 0; p < 5; ++p) {
    const auto& prof = kProfiles[p];
    for (size_t s = 0; s < prof.size(); ++s) {
      u.setSetting(code::step(p, int(s), fSV), level(prof[s].level));
      u.setSetting(code::step(p, int(s), fTm), static_cast<int16_t>(prof[s].minutes));
      // PID blocks cycle 0,1,2 and alarm blocks 0,1 with the step index, so successive steps use
      // different blocks.
      u.setSetting(code::step(p, int(s), fPbk), static_cast<int16_t>(s % 3));
      u.setSetting(code::step(p, int(s), fTs1), static_cast<int16_t>(prof[s].ts1));
      u.setSetting(code::step(p, int(s), fTs1 + 1), static_cast<int16_t>(prof[s].ts2));
      u.setSetting(code::step(p, int(s), fTs1 + 2), static_cast<int16_t>(prof[s].ts3));
      u.setSetting(code::step(p, int(s), fWbk), static_cast<int16_t>(prof[s].wait));
      u.setSetting(code::step(p, int(s), fAbk), static_cast<int16_t>(s % 2));
    }
  }
  u.setSetting(code::pattern(1, 0), 2);  // repeated twice more
  u.setSetting(code::pattern(2, 1), 1);  // chained to pattern 3
  // The wait tolerance is 0.5% of the span, at least 1; a span of 1570 gives 7.
  u.setSetting(code::wait(1), static_cast<int16_t>(std::max(1, span / 200)));

  // Time-signal blocks in minutes from the step start: ON time, OFF time.
  const int16_t ts[4][2] = {{0, 0}, {15, 5}, {10, 0}, {25, 10}};
  // Unit::tickTimeSignals reads each pair as the window from the second value up to the first, in
  // step time. Block 1 is therefore on from minute 5 to 15, and block 2 for the first 10 minutes.
  for (int b = 1; b < 4; ++b) {
    u.setSetting(code::timeSignal(b, 0), ts[b][0]);
    u.setSetting(code::timeSignal(b, 1), ts[b][1]);
  }
  // Alarm points that a lagging furnace crosses now and then.
  auto alarmPoint = [&](int type, int block) -> int16_t {
    double k = block == 0 ? 1.0 : 1.6;
    // Deviation types get 1.5% (types 1..4) or 2% (5..8) of the span, and block 1 is 1.6 times
    // wider. With a span of 1570, type 1 gives 24 in block 0 and 38 in block 1.
    if (type >= 1 && type <= 4) return static_cast<int16_t>(std::lround(0.015 * span * k));
    if (type >= 5 && type <= 8) return static_cast<int16_t>(std::lround(0.02 * span * k));
    if (type == 9 || type == 10) return level(0.5);
    if (type == 11 || type == 12) return level(0.2);
    return 0;
  };
  // Alarm 3 becomes band type 5 and alarm 4 pattern-end type 13, matching the loop below for k = 2
  // and 3.
  u.setSetting(code::Al3f, 5);
  u.setSetting(code::Al4f, 13);
  u.setSetting(code::Petm, 3);
  for (int k = 0; k < 4; ++k) {
    int type = k == 0 ? d.hw.alarm1Type : k == 1 ? d.hw.alarm2Type : k == 2 ? 5 : 13;
    for (int b = 0; b < 2; ++b) u.setSetting(code::alarm(b, k), alarmPoint(type, b));
    // The Falm entries are the alarm points used outside program mode, and take the block-0 value.
    u.setSetting(static_cast<uint16_t>(code::Falm1 + k), alarmPoint(type, 0));
  }
  u.setSetting(code::Lpt, 20);
  // With Lpt at 20 minutes of saturation, the PV must rise by 1% of the span (at least 1), or the
  // loop alarm trips.
  u.setSetting(code::Lph, static_cast<int16_t>(std::max(1, span / 100)));
  u.setSetting(code::FSv, level(0.5));
  if (device % 8 == 7) u.setSetting(code::TS1sel, 1);  // TS1 shows RUN
  u.setSetting(code::Pattern, static_cast<int16_t>(d.pattern));

  // These writes pass the limit and state checks of Unit::write, and refusals are ignored. Mode is
  // set before RUN, and manual before its output value.
  if (d.fixed) u.write(code::ProgramMode, 0);
  if (d.runs) u.write(code::RunStop, 1);
  // Entering manual copies the current output first; 350 then overrides it with 35.0%.
  if (d.manual) u.write(code::AutoManual, 1), u.write(code::ManualOutput, 350);
  // The warm-up runs before HOLD and tuning, so the program and the furnace have already moved.
  // Tuning needs automatic mode with active control, which the one tuning row (fixed, not manual)
  // satisfies.
  u.advance(d.warmupMin * 60.0);
  if (d.hold) u.write(code::Hold, 1);
  if (d.tune) u.write(code::AutoTune, 1);
}

}  // namespace zr750::sim
