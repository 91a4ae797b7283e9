/*
 * Simulates one controller on the line. It keeps settings addressed by 16-bit item codes and
 * answers line writes with NAK codes after limit, lock and state checks. A program engine ramps
 * the SV through pattern steps, with waits, repeats and chaining. A first-order furnace with dead
 * time runs under PID or on-off control, with relay auto-tuning, alarms and time signals.
 * advance() is the only clock: each kTick measures the input, moves the program, computes outputs,
 * heats the furnace, then updates alarms and signals.
 */
#include "Unit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace zr750::sim {

namespace {

// The linear types 12..14 and 28..30 have {0, 0} rows, because ratedRange never reads them.
struct RangeRow {
  int low, high;
};
// Rated range by input type; linear types take theirs from the scaling settings.
constexpr RangeRow kRated[34] = {{-200, 1370},  {-200, 1000},  {0, 1760},     {0, 1820},   {0, 1390},     {0, 1300},
                                 {-1999, 8500}, {-1999, 5000}, {0, 1760},     {0, 1000},   {-1999, 4000}, {0, 2315},
                                 {0, 0},        {0, 0},        {0, 0},        {-200, 850}, {-320, 2500},  {-320, 1800},
                                 {0, 3200},     {0, 3300},     {0, 2500},     {0, 2300},   {-1999, 9999}, {-1999, 9000},
                                 {0, 3200},     {0, 1800},     {-1999, 7500}, {0, 4200},   {0, 0},        {0, 0},
                                 {0, 0},        {-320, 1560},  {-50, 500},    {-50, 1000}};

// Codes below 0x48 that fail this test, such as 11, 12 or 63..69, have no slot.
bool isParamSetting(uint16_t c) { return (c >= 1 && c <= 10) || c == 13 || (c >= 15 && c <= 62) || c == 70 || c == 71; }

// Rounds to nearest and saturates, so 40000.4 gives 32767 instead of wrapping.
int16_t toRaw(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

}  // namespace

bool isLinearInput(int t) { return (t >= 12 && t <= 14) || (t >= 28 && t <= 30); }
bool isTenthsInput(int t) { return t == 6 || t == 7 || t == 10 || t == 22 || t == 23 || t == 26; }

RatedRange ratedRange(int t, int stll, int stlh) {
  if (isLinearInput(t)) return {stll, stlh};
  if (t < 0 || t > 33) return {0, 0};
  return {kRated[t].low, kRated[t].high};
}

// Stll and Stlh are set before rated(), because a linear input takes its range from them.
Unit::Unit(const HardwareSpec& hw, uint64_t seed) : hw_(hw), rng_(seed) {
  auto& p = set_.param;
  p[code::Stlh] = 1000;
  p[code::Stll] = 0;
  p[code::Dp] = 1;
  RatedRange r = rated();
  p[code::Sh] = static_cast<int16_t>(r.high);
  p[code::Sl] = static_cast<int16_t>(r.low);
  p[code::Trsh] = static_cast<int16_t>(r.high);
  p[code::Trsl] = static_cast<int16_t>(r.low);
  // A PID block holds P, I, D, ARW and the cooling band. An output block holds OUT1 high, OUT1
  // low, OUT2 high, OUT2 low and the rate, as tickControl indexes them.
  for (auto& b : set_.pid) b[0] = 100, b[1] = 240, b[2] = 60, b[3] = 100, b[4] = 30;
  for (auto& b : set_.output) b[0] = 100, b[1] = 0, b[2] = 100, b[3] = 0, b[4] = 0;
  p[code::FP] = 100, p[code::FI] = 240, p[code::FD] = 60, p[code::FArw] = 100, p[code::FPb] = 30;
  p[code::FOlh] = 100, p[code::FOll] = 0, p[code::FOlhb] = 100, p[code::FOllb] = 0;
  for (int k = 0; k < 4; ++k) p[code::A1hy + k] = 10;
  p[code::Lph] = 20;
  p[code::Cyc] = 30, p[code::Cycb] = 30, p[code::Hys] = 10, p[code::Hysb] = 10;
  p[code::Pdb] = 10, p[code::Otim] = 100, p[code::Ctim] = 100;
  p[code::Stsel] = 2;
  p[code::Petm] = 1;
  // The furnace starts cold; the start SV sits at room temperature.
  double amb = ambient();
  // The clamp keeps the start SV legal on narrow ranges. Furnace, PV and last PV all start at
  // ambient, so the process begins settled.
  p[code::Stsv] = toRaw(std::clamp(amb, double(r.low), double(r.high)));
  p[code::FSv] = p[code::Stsv];
  temp_ = measured_ = lastPv_ = amb;
  rampStart_ = runStartSv_ = p[code::Stsv];
}

void Unit::setProcess(double tau, double dead) {
  tau_ = std::max(tau, 1.0);
  dead_ = std::max(dead, 0.0);
}

// Fahrenheit types 16..31 use 77 and the rest 25, times 10 for tenths inputs, so type 22 gives
// 770.
double Unit::ambient() const {
  RatedRange r = rated();
  if (isLinearInput(hw_.inputRange)) return r.low + 0.02 * r.span();
  bool fahrenheit = hw_.inputRange >= 16 && hw_.inputRange <= 31;
  return (fahrenheit ? 77 : 25) * (isTenthsInput(hw_.inputRange) ? 10 : 1);
}

RatedRange Unit::rated() const { return ratedRange(hw_.inputRange, set_.param[code::Stll], set_.param[code::Stlh]); }

// ---------------------------------------------------------------- settings

const int16_t* Unit::slot(uint16_t item) const {
  // Below 0x48 an item is a parameter. Otherwise the top nibble picks the table, bits 8..11 the
  // pattern or block, and the low byte the field. Step items split the low byte into step and
  // field, so 0x1234 is pattern 2, step 3, field 4. Time-signal items accept all 16 block numbers.
  if (item < 0x48) return isParamSetting(item) ? &set_.param[item] : nullptr;
  int b = (item >> 8) & 0xF, low = item & 0xFF;
  switch (item & 0xF000) {
    case 0x1000:
      if (b <= 9 && (low >> 4) <= 9 && (low & 0xF) <= 13) return &set_.step[b][low >> 4][low & 0xF];
      break;
    case 0x7000:
      if (b <= 9 && low <= 1) return &set_.pattern[b][low];
      break;
    case 0x2000:
      if (b <= 9 && low <= 4) return &set_.pid[b][low];
      break;
    case 0x3000:
      if (b <= 9 && low == 0) return &set_.wait[b];
      break;
    case 0x4000:
      if (b <= 9 && low <= 3) return &set_.alarm[b][low];
      break;
    case 0x5000:
      if (b <= 9 && low <= 4) return &set_.output[b][low];
      break;
    case 0x6000:
      if (low <= 1) return &set_.ts[b][low];
      break;
  }
  return nullptr;
}

bool Unit::isOperation(uint16_t item) const {
  return item == code::AutoManual || item == code::ManualOutput || item == code::AutoTune ||
         (item >= code::Pattern && item <= code::StepBack);
}

bool Unit::isSetting(uint16_t item) const { return slot(item) != nullptr; }

bool Unit::knows(uint16_t item) const {
  return item == code::ServiceKey || isOperation(item) || slot(item) || (item >= code::PV && item <= code::Status);
}

int Unit::alarmType(int k) const {
  switch (k) {
    case 0:
      return hw_.alarm1Type;
    case 1:
      return hw_.alarm2Type;
    case 2:
      return set_.param[code::Al3f];
    default:
      return set_.param[code::Al4f];
  }
}

std::pair<int, int> Unit::alarmLimits(int type) const {
  RatedRange r = rated();
  int span = r.span();
  if ((type >= 0 && type <= 4) || type == 13) return {std::max(-span, -1999), std::min(span, 9999)};
  if (type >= 5 && type <= 8) return {0, std::min(span, 9999)};
  if (type >= 9 && type <= 12) return {r.low, r.high};
  return {-32768, 32767};
}

std::optional<std::pair<int, int>> Unit::limits(uint16_t item) const {
  const auto& p = set_.param;
  RatedRange r = rated();
  int type = hw_.inputRange;
  bool linear = isLinearInput(type);
  // A P of 0 (on-off control) is allowed only when hardwareKind is -1.
  int pLow = hw_.hardwareKind == -1 ? 0 : 1;
  int waitHigh = (isTenthsInput(type) || linear) ? 1000 : 100;
  using L = std::pair<int, int>;
  if (isOperation(item)) {
    switch (item) {
      case code::ManualOutput:
        // Manual output is in tenths of a percent. With a cooling output its floor is -10 × FOllb.
        return hw_.coolingOutput ? L{-10 * p[code::FOllb], 10 * p[code::FOlh]}
                                 : L{10 * p[code::FOll], 10 * p[code::FOlh]};
      case code::Pattern:
        return L{0, 9};
      case code::Hold:
      case code::Advance:
      case code::StepBack:
        return L{1, 1};
      default:
        return L{0, 1};
    }
  }
  if (!slot(item)) return std::nullopt;
  // Only the low nibble selects the field, so a step's number never changes its limits.
  int f = item & 0xF, b = (item >> 8) & 0xF;
  switch (item & 0xF000) {
    case 0x1000:
      if (f == fSV) return L{p[code::Sl], p[code::Sh]};
      // 99 × 60 + 59 = 5999 time units.
      if (f == fTm) return L{0, 99 * 60 + 59};
      // Time-signal fields name one of 16 blocks; the other block fields name one of 10.
      if (f >= fTs1 && f < fWbk) return L{0, 15};
      return L{0, 9};
    case 0x7000:
      return f == 0 ? L{0, 9999} : L{0, 1};
    case 0x2000: {
      constexpr int hi[5] = {9999, 3600, 1800, 100, 100};
      return L{f == 0 ? pLow : 0, hi[f]};
    }
    case 0x3000:
      return L{0, waitHigh};
    case 0x4000:
      // Limits follow the current type of alarm f, so changing Al3f or Al4f changes which values
      // are accepted.
      return alarmLimits(alarmType(f));
    case 0x5000: {
      // Each high and low limit bounds its partner, so a low above the current high is refused.
      const int16_t* o = set_.output[b];
      switch (f) {
        case 0:
          return L{o[1], 105};
        case 1:
          return L{-5, o[0]};
        case 2:
          return L{o[3], 105};
        case 3:
          return L{-5, o[2]};
        default:
          return L{0, 100};
      }
    }
    case 0x6000:
      return L{0, 99 * 60 + 59};
  }
  switch (item) {
    case code::FSv:
    case code::Stsv:
      return L{p[code::Sl], p[code::Sh]};
    case code::FP:
      return L{pLow, 9999};
    case code::FI:
      return L{0, 3600};
    case code::FD:
      return L{0, 1800};
    case code::FArw:
    case code::FPb:
    case code::FOrat:
    case code::Filt:
      return L{0, 100};
    case code::Al3f:
    case code::Al4f:
      return L{0, 13};
    case code::Lpt:
      return L{0, 200};
    case code::Lph:
      return L{0, waitHigh};
    case code::Cyc:
    case code::Cycb:
      return L{1, 120};
    case code::FOlh:
      return L{p[code::FOll], 105};
    case code::FOll:
      return L{-5, p[code::FOlh]};
    case code::FOlhb:
      return L{p[code::FOllb], 105};
    case code::FOllb:
      return L{-5, p[code::FOlhb]};
    case code::Hys:
    case code::Hysb:
    case code::Pdb:
      return L{1, 1000};
    case code::Db: {
      // The dead band can reach ± the proportional band; span 1570 with P 100 allows -157..157.
      double band = r.span() * p[code::FP] / 1000.0;
      return L{-band < -1999 ? -1999 : int(std::lround(-band)), band > 9999 ? 9999 : int(std::lround(band))};
    }
    case code::Sh:
      return L{p[code::Sl], r.high};
    case code::Sl:
      return L{r.low, p[code::Sh]};
    case code::Trselect:
    case code::Cact:
    case code::Stsel:
    case code::Rtyst:
      return L{0, 2};
    case code::Trsh:
      return L{p[code::Trsl], linear ? 9999 : r.high};
    case code::Trsl:
      return L{linear ? -1999 : r.low, p[code::Trsh]};
    case code::Stlh:
      return L{p[code::Stll], 9999};
    case code::Stll:
      return L{-1999, p[code::Stlh]};
    case code::Dp:
      return L{0, 3};
    case code::Hosei:
      return L{-1000, 1000};
    case code::Petm:
    case 21:
    case 22:
    case 23:
    case 24:
      return L{0, 9999};
    case 17:
    case 18:
    case 19:
    case 20:
      return L{1, 1000};
    case code::Otim:
    case code::Ctim:
      return L{1, 9999};
  }
  if (item >= code::Falm1 && item < code::Falm1 + 4) return alarmLimits(alarmType(item - code::Falm1));
  return L{0, 1};  // the remaining choices (ATmd, Lock, Tmsel, Stptime, Stptemp, Svhold, TSnsel)
}

int16_t Unit::setting(uint16_t item) const {
  if (const int16_t* s = slot(item)) return *s;
  if (item < 0x48) return set_.param[item];
  return 0;
}

// Unlike write(), this bypasses the limits, the lock and operate(); the extra codes are stored
// raw.
bool Unit::setSetting(uint16_t item, int16_t v) {
  if (int16_t* s = slot(item)) {
    *s = v;
    return true;
  }
  if (item == code::ManualOutput || item == code::Pattern || item == code::Op40) {
    set_.param[item] = v;
    // While stopped and not ended, a new Pattern also selects it and rewinds to step 0.
    if (item == code::Pattern && !running_ && !ended_) pattern_ = std::clamp<int>(v, 0, 9), step_ = 0;
    return true;
  }
  return false;
}

// Entries come in this order: 61 parameters; per pattern, 140 step fields and 2 pattern fields;
// per block, 15 PID, wait, alarm and output fields; then 16 time-signal pairs. That makes 1663
// entries.
std::vector<std::pair<uint16_t, int16_t>> Unit::allSettings() const {
  std::vector<std::pair<uint16_t, int16_t>> out;
  auto add = [&](uint16_t c) { out.emplace_back(c, *slot(c)); };
  for (uint16_t c = 0; c < 0x48; ++c)
    if (isParamSetting(c)) add(c);
  for (int p = 0; p < 10; ++p) {
    for (int s = 0; s < 10; ++s)
      for (int f = 0; f < 14; ++f) add(code::step(p, s, f));
    add(code::pattern(p, 0));
    add(code::pattern(p, 1));
  }
  for (int b = 0; b < 10; ++b) {
    for (int f = 0; f < 5; ++f) add(code::pid(b, f));
    add(code::wait(b));
    for (int f = 0; f < 4; ++f) add(code::alarm(b, f));
    for (int f = 0; f < 5; ++f) add(code::output(b, f));
  }
  for (int b = 0; b < 16; ++b) add(code::timeSignal(b, 0)), add(code::timeSignal(b, 1));
  return out;
}

// ---------------------------------------------------------------- line access

std::optional<int16_t> Unit::read(uint16_t item) const {
  // Monitored words take precedence. Advance and StepBack only trigger actions, so they always
  // read 0.
  if (item >= code::PV && item <= code::Status) return monitored(item);
  switch (item) {
    case code::AutoManual:
      return manual_ ? 1 : 0;
    case code::AutoTune:
      return at_.active ? 1 : 0;
    case code::ProgramMode:
      return programMode_ ? 1 : 0;
    case code::RunStop:
      return running_ ? 1 : 0;
    case code::Hold:
      return held_ ? 1 : 0;
    case code::Advance:
    case code::StepBack:
      return 0;
    case code::ManualOutput:
    case code::Pattern:
    case code::Op40:
      return set_.param[item];
  }
  if (const int16_t* s = slot(item)) return *s;
  return std::nullopt;
}

// Checks run in order: service key, unknown item, lock, range. After that, operations go to
// operate() and settings are stored. Each refusal returns before anything changes.
int Unit::write(uint16_t item, int16_t value) {
  // The key is logged whatever its value, and any value but one gets NakRange.
  if (item == code::ServiceKey) {
    serviceLog_.push_back({'P', item, value});
    return value == 0x7039 ? NakNone : NakRange;
  }
  bool op = isOperation(item);
  int16_t* s = op ? nullptr : slot(item);
  if (!op && !s) return NakUnknownItem;
  // Lock = 1 freezes every setting except Lock itself, so it can be lifted; operations are not
  // affected.
  if (!op && set_.param[code::Lock] == 1 && item != code::Lock) return NakNotNow;
  auto l = limits(item);
  if (l && (value < l->first || value > l->second)) return NakRange;
  if (op) return operate(item, value);
  *s = value;
  return NakNone;
}

std::optional<int16_t> Unit::serviceRead(uint16_t item) {
  if (item != code::Revision) return std::nullopt;
  serviceLog_.push_back({'a', item, hw_.revision});
  return hw_.revision;
}

int Unit::serviceWrite(uint16_t item, int16_t value) {
  if (item != code::ServiceA && item != code::ServiceB) return NakUnknownItem;
  serviceLog_.push_back({'q', item, value});
  return NakNone;
}

int Unit::operate(uint16_t item, int16_t v) {
  auto& p = set_.param;
  switch (item) {
    case code::AutoManual:
      // Entering manual cancels tuning and carries the present output over. With cooling at 40%,
      // the manual output becomes -400.
      if (v == 1 && !manual_) {
        at_.active = false;
        // Bumpless: manual output starts where automatic control left it.
        double mv = hw_.coolingOutput && mv2_ > 0 ? -mv2_ : mv1_;
        p[code::ManualOutput] = toRaw(mv * 10);
      }
      // Seeding the integral with OUT1 lets automatic control resume without a jump.
      if (v == 0 && manual_) integral_ = mv1_;
      manual_ = v == 1;
      return NakNone;
    case code::ManualOutput:
    case code::Op40:
      p[item] = v;
      return NakNone;
    case code::AutoTune:
      if (v == 0) {
        at_.active = false;
        return NakNone;
      }
      if (at_.active) return NakNone;
      if (manual_ || !controlActive()) return NakState;
      at_ = AutoTune{};
      at_.active = true;
      at_.relayHigh = measured_ < sv();
      at_.started = time_;
      return NakNone;
    case code::Pattern:
      // Once a program has ended, a new selection is stored but pattern_ keeps the pattern that
      // ran.
      if (running_) return NakState;
      p[item] = v;
      if (!ended_) pattern_ = v, step_ = 0;
      return NakNone;
    case code::ProgramMode:
      if (running_ || manual_ || at_.active) return NakState;
      programMode_ = v == 1;
      ended_ = patternEnd_ = false;
      integral_ = 0;
      armStandby();
      return NakNone;
    case code::RunStop:
      if (!programMode_) return NakState;
      if (v == 1) {
        if (running_) {
          held_ = false;
          return NakNone;
        }
        // A pattern whose first step time is 0 cannot start.
        if (!hasSteps(std::clamp<int>(p[code::Pattern], 0, 9))) return NakState;
        startProgram();
      } else {
        running_ = held_ = waiting_ = ended_ = patternEnd_ = false;
        at_.active = false;
        step_ = 0;
        pattern_ = std::clamp<int>(p[code::Pattern], 0, 9);
      }
      return NakNone;
    case code::Hold:
      if (!running_) return NakState;
      held_ = true;
      return NakNone;
    case code::Advance:
      if (!running_ || at_.active) return NakState;
      waiting_ = false;
      endStep();
      return NakNone;
    case code::StepBack: {
      if (!running_ || at_.active) return NakState;
      // From step 0 this restarts step 0. Otherwise the previous step restarts, ramping from the
      // SV of the step before it.
      int s = std::max(0, step_ - 1);
      beginStep(s, rampStartFor(s));
      return NakNone;
    }
  }
  return NakUnknownItem;
}

// ---------------------------------------------------------------- program

double Unit::stepSeconds(int p, int s) const {
  // Tmsel 1 counts step times in seconds, otherwise minutes, so 30 gives 1800 s.
  return set_.step[p][s][fTm] * (set_.param[code::Tmsel] == 1 ? 1.0 : 60.0);
}

bool Unit::hasSteps(int p) const { return stepSeconds(p, 0) > 0; }

double Unit::rampStartFor(int s) const { return s > 0 ? stepSv(pattern_, s - 1) : runStartSv_; }

void Unit::startProgram() {
  pattern_ = std::clamp<int>(set_.param[code::Pattern], 0, 9);
  repeats_ = 0;
  ended_ = patternEnd_ = false;
  // Stsel 2 starts from the stored start SV; other choices start from the rounded PV.
  runStartSv_ = set_.param[code::Stsel] == 2 ? set_.param[code::Stsv] : std::round(measured_);
  beginStep(0, runStartSv_);
  running_ = true;
  held_ = false;
  // Re-arming keeps standby alarm types off until their condition has first cleared.
  armStandby();
}

void Unit::beginStep(int s, double rampStart) {
  step_ = s;
  elapsed_ = 0;
  waiting_ = false;
  rampStart_ = rampStart;
}

// A step time of 0 ends the pattern.
void Unit::endStep() {
  // Step 9 is the last. Otherwise the next step starts if its time is non-zero, ramping from this
  // step's SV.
  if (step_ < 9 && stepSeconds(pattern_, step_ + 1) > 0) beginStep(step_ + 1, stepSv(pattern_, step_));
  else patternDone();
}

// Repeats and chained patterns continue from the SV reached, without a jump.
void Unit::patternDone() {
  double last = stepSv(pattern_, step_);
  // Pattern field 0 counts extra runs, so 2 runs the pattern three times. After that, field 1 = 1
  // chains to the next pattern if it has steps.
  if (repeats_ < set_.pattern[pattern_][0]) {
    ++repeats_;
    runStartSv_ = last;
    beginStep(0, last);
  } else if (set_.pattern[pattern_][1] == 1 && pattern_ < 9 && hasSteps(pattern_ + 1)) {
    ++pattern_;
    repeats_ = 0;
    runStartSv_ = last;
    beginStep(0, last);
  } else {
    endProgram();
  }
}

void Unit::endProgram() {
  endSv_ = stepSv(pattern_, step_);
  running_ = held_ = waiting_ = false;
  at_.active = false;
  ended_ = true;
  patternEnd_ = true;
  // Petm 3 in minutes keeps the pattern-end signal for 180 s.
  patternEndLeft_ = set_.param[code::Petm] * (set_.param[code::Tmsel] == 1 ? 1.0 : 60.0);
}

double Unit::sv() const {
  if (!programMode_) return set_.param[code::FSv];
  if (running_) {
    // Ramp start 25, step SV 265, a 1200 s step and 600 s elapsed give 145. HOLD freezes elapsed_,
    // and with it the SV.
    double t = stepSeconds(pattern_, step_);
    double frac = t > 0 ? std::min(1.0, elapsed_ / t) : 1.0;
    return rampStart_ + (stepSv(pattern_, step_) - rampStart_) * frac;
  }
  // After an end, Svhold 1 keeps the last SV; otherwise the start SV applies.
  if (ended_ && set_.param[code::Svhold] == 1) return endSv_;
  return set_.param[code::Stsv];
}

bool Unit::controlActive() const { return !programMode_ || running_ || (ended_ && set_.param[code::Svhold] == 1); }

int Unit::activeStepField(StepField f) const { return std::clamp<int>(set_.step[pattern_][step_][f], 0, 9); }

void Unit::tickProgram() {
  // The pattern-end signal counts down even when no program runs.
  if (patternEnd_ && patternEndLeft_ > 0) {
    patternEndLeft_ -= kTick;
    if (patternEndLeft_ <= 1e-9) patternEnd_ = false;
  }
  if (!programMode_ || !running_ || held_ || at_.active) return;
  // While waiting the clock stops, so elapsed_ stays at the step time and the wait is rechecked
  // each tick.
  if (!waiting_) elapsed_ += kTick;
  double t = stepSeconds(pattern_, step_);
  if (elapsed_ + 1e-9 < t) return;
  elapsed_ = t;
  double w = set_.wait[activeStepField(fWbk)];
  // With tolerance 7, step SV 265 and PV 255, the step waits until the PV comes within 7.
  if (w > 0 && std::abs(measured_ - stepSv(pattern_, step_)) > w) {
    waiting_ = true;
  } else {
    waiting_ = false;
    endStep();
  }
}

// ---------------------------------------------------------------- process and control

void Unit::advance(double seconds) {
  if (seconds <= 0) return;
  // Tick fractions carry over in pending_, so many short calls advance time like one long one. The
  // 1e-9 slack absorbs rounding.
  pending_ += seconds;
  while (pending_ >= kTick - 1e-9) {
    pending_ -= kTick;
    time_ += kTick;
    tick();
  }
}

void Unit::powerCycle() {
  at_.active = false;
  integral_ = 0;
  // Rtyst 1 keeps running and 2 keeps the run but holds it; any other value stops and rewinds.
  switch (set_.param[code::Rtyst]) {
    case 1:
      break;
    case 2:
      held_ = running_;
      break;
    default:
      running_ = held_ = waiting_ = ended_ = patternEnd_ = false;
      step_ = 0;
      pattern_ = std::clamp<int>(set_.param[code::Pattern], 0, 9);
  }
  armStandby();
}

void Unit::armStandby() {
  for (auto& a : alarms_) a.standby = true;
}

// Order matters: measure the PV, act on it with program and control, let the furnace respond, then
// save lastPv_ for the next derivative.
void Unit::tick() {
  // The input: correction, filter, noise, or a forced value.
  RatedRange r = rated();
  // Whole-degree inputs keep Hosei in tenths, so Hosei 15 on input 0 adds 1.5.
  double hScale = isLinearInput(hw_.inputRange) || isTenthsInput(hw_.inputRange) ? 1.0 : 0.1;
  // The default noise scales with span / 1570.
  double amplitude = noiseIsDefault_ ? noise_ * std::max(1, r.span()) / 1570.0 : noise_;
  std::uniform_real_distribution<double> jitter(-amplitude, amplitude);
  double raw = temp_ + set_.param[code::Hosei] * hScale + (amplitude > 0 ? jitter(rng_) : 0.0);
  double filt = set_.param[code::Filt] / 10.0;
  // This is a first-order filter with time constant Filt / 10 seconds; Filt 0 passes the raw
  // value.
  double m = filt > 0 ? measured_ + (raw - measured_) * kTick / (filt + kTick) : raw;
  // A forced PV replaces the measurement, while the furnace keeps its own temperature.
  measured_ = forcedPv_ ? *forcedPv_ : m;

  tickProgram();
  tickControl();

  // The furnace: first order with dead time, heated by OUT1 and cooled by OUT2.
  double amb = ambient();
  // Full heat settles 80% of the way to the rated high; ambient 25 and high 1370 give 1101.
  double ceiling = amb + 0.8 * (r.high - amb);
  double heat = std::clamp(mv1_, 0.0, 100.0) / 100.0;
  double cool = std::clamp(mv2_, 0.0, 100.0) / 100.0;
  int cact = set_.param[code::Cact];
  // Cact 1 gives mv^1.5, 2 gives mv², and other values stay linear. Cooling counts half as much as
  // heating.
  cool = cact == 1 ? std::pow(cool, 1.5) : cact == 2 ? cool * cool : cool;
  drive_.push_back(heat - 0.5 * cool);
  // The delay line holds round(dead / kTick) + 1 entries; the front is the drive from that many
  // ticks ago.
  size_t lag = static_cast<size_t>(std::lround(dead_ / kTick));
  while (drive_.size() > lag + 1) drive_.pop_front();
  double target = amb + (ceiling - amb) * drive_.front();
  temp_ += (target - temp_) * (1 - std::exp(-kTick / tau_));

  tickAlarms();
  tickTimeSignals();
  lastPv_ = measured_;
}

void Unit::tickControl() {
  const auto& p = set_.param;
  bool prog = programMode_;
  // In program mode, the output limits and rate come from the active step's output block.
  const int16_t* ob = set_.output[activeStepField(fObk)];
  double lo = prog ? ob[1] : p[code::FOll], hi = prog ? ob[0] : p[code::FOlh];
  double lo2 = prog ? ob[3] : p[code::FOllb], hi2 = prog ? ob[2] : p[code::FOlhb];
  double rate = prog ? ob[4] : p[code::FOrat];
  double before = mv1_;

  if (manual_) {
    double v = p[code::ManualOutput] / 10.0;
    // Negative manual output drives OUT2 when a cooling output exists. Manual output skips the
    // rate limit.
    mv1_ = hw_.coolingOutput && v < 0 ? 0 : v;
    mv2_ = hw_.coolingOutput && v < 0 ? -v : 0;
    return;
  }
  if (!controlActive()) {
    mv1_ = mv2_ = 0;
    integral_ = 0;
    return;
  }
  if (at_.active) {
    tickAutoTune(lo, hi);
  } else {
    const int16_t* pid = set_.pid[activeStepField(fPbk)];
    double P = prog ? pid[0] : p[code::FP], I = prog ? pid[1] : p[code::FI];
    double D = prog ? pid[2] : p[code::FD], arw = prog ? pid[3] : p[code::FArw];
    double pb2 = prog ? pid[4] : p[code::FPb];
    double span = std::max(1, rated().span());
    double hScale = isLinearInput(hw_.inputRange) || isTenthsInput(hw_.inputRange) ? 1.0 : 0.1;
    double e = sv() - measured_;
    // P 0 switches on-off with hysteresis Hys centred on the SV.
    if (P <= 0) {
      double h = p[code::Hys] * hScale / 2;
      if (e > h) onOff1_ = true;
      if (e < -h) onOff1_ = false;
      mv1_ = onOff1_ ? hi : lo;
    } else {
      // P is in tenths of a percent of span, so span 1570 with P 100 gives a band of 157 and kp ≈
      // 0.64. The integral grows only within ARW% of the band. D acts on the measurement, and
      // integration is undone when the output saturates in the error's direction.
      double band = span * P / 1000.0, kp = 100.0 / band;
      double prev = integral_;
      if (I > 0 && std::abs(e) <= band * arw / 100.0) integral_ += kp * e * kTick / I;
      double u = kp * e + integral_ - kp * D * (measured_ - lastPv_) / kTick;
      if ((u > hi && e > 0) || (u < lo && e < 0)) integral_ = prev;
      integral_ = std::clamp(integral_, lo - 100, hi + 100);
      mv1_ = std::clamp(u, lo, hi);
    }
    if (hw_.coolingOutput) {
      // Cooling starts once PV exceeds SV by more than Db. It is proportional, or on-off when its
      // band is 0.
      double e2 = measured_ - sv() - p[code::Db] * hScale;
      if (pb2 <= 0) {
        double h = p[code::Hysb] * hScale / 2;
        if (e2 > h) onOff2_ = true;
        if (e2 < -h) onOff2_ = false;
        mv2_ = onOff2_ ? hi2 : lo2;
      } else {
        mv2_ = std::clamp(100.0 * e2 / (span * pb2 / 1000.0), lo2, hi2);
      }
    } else {
      mv2_ = 0;
    }
  }
  // OUT1 may change by at most rate × kTick per tick, tuning included.
  if (rate > 0) mv1_ = std::clamp(mv1_, before - rate * kTick, before + rate * kTick);
}

// Relay tuning: full output below SV, none above; after two full swings the period and
// amplitude give the new PID values.
void Unit::tickAutoTune(double lo, double hi) {
  double s = sv(), pv = measured_;
  double h = std::max(1.0, rated().span() * 0.002);
  // Peaks count only from the first rise, so the initial approach is ignored.
  if (at_.rises >= 1) at_.maxPv = std::max(at_.maxPv, pv), at_.minPv = std::min(at_.minPv, pv);
  if (at_.relayHigh && pv > s + h) {
    at_.relayHigh = false;
  } else if (!at_.relayHigh && pv < s - h) {
    at_.relayHigh = true;
    ++at_.rises;
    if (at_.rises >= 2) {
      // The period is the time between rises, and the amplitude is half the peak-to-peak swing.
      at_.period = time_ - at_.lastRise;
      at_.amplitude = (at_.maxPv - at_.minPv) / 2;
    }
    at_.lastRise = time_;
    at_.maxPv = at_.minPv = pv;
    // The third rise ends tuning, with OUT1 at its low level.
    if (at_.rises >= 3) {
      mv1_ = std::max(lo, 0.0);
      finishAutoTune();
      return;
    }
  }
  if (time_ - at_.started > 4 * 3600) at_.active = false;  // no oscillation: give up unchanged
  mv1_ = at_.relayHigh ? hi : std::max(lo, 0.0);
  mv2_ = 0;
}

void Unit::finishAutoTune() {
  at_.active = false;
  const int16_t* ob = programMode_ ? set_.output[activeStepField(fObk)] : nullptr;
  double hi = ob ? ob[0] : set_.param[code::FOlh], lo = ob ? ob[1] : set_.param[code::FOll];
  // Ziegler–Nichols relay method: Ku = 4d/(πa), band = 1/(0.6 Ku), I = period/2, D = period/8. For
  // example, d 50, a 20, span 1570 and period 600 give P 33, I 300, D 75.
  double d = (hi - std::max(lo, 0.0)) / 2;
  double a = std::max(at_.amplitude, 0.5);
  double ku = 4 * d / (std::numbers::pi * a);
  double band = 100.0 / (0.6 * ku);
  int pLow = hw_.hardwareKind == -1 ? 0 : 1;
  auto P = toRaw(std::clamp(band / std::max(1, rated().span()) * 1000.0, double(std::max(pLow, 1)), 9999.0));
  auto I = toRaw(std::clamp(0.5 * at_.period, 1.0, 3600.0));
  auto D = toRaw(std::clamp(0.125 * at_.period, 0.0, 1800.0));
  // The results also go to the active step's PID block in program mode, and the integral restarts
  // at OUT1.
  set_.param[code::FP] = P, set_.param[code::FI] = I, set_.param[code::FD] = D;
  if (programMode_) {
    int16_t* b = set_.pid[activeStepField(fPbk)];
    b[0] = P, b[1] = I, b[2] = D;
  }
  integral_ = mv1_;
}

// ---------------------------------------------------------------- alarms and signals

void Unit::tickAlarms() {
  const auto& p = set_.param;
  double hScale = isLinearInput(hw_.inputRange) || isTenthsInput(hw_.inputRange) ? 1.0 : 0.1;
  double pv = measured_, dev = pv - sv();
  bool active = controlActive();
  for (int k = 0; k < 4; ++k) {
    AlarmState& st = alarms_[k];
    int type = alarmType(k);
    // Alarm points come from the active step's alarm block in program mode, otherwise from
    // Falm1..4.
    double a = programMode_ ? set_.alarm[activeStepField(fAbk)][k] : p[code::Falm1 + k];
    double hy = p[code::A1hy + k] * hScale;
    bool was = st.on, cond = false;
    bool deviation = type >= 1 && type <= 8;
    switch (type) {
      case 1:
      case 2:
        // An alarm turns on at its point and off only after passing back by the hysteresis. Type 1
        // with point 24 and hysteresis 1.0 turns on at 24 and off at 23.
        cond = was ? dev > a - hy : dev >= a;
        break;
      case 3:
      case 4:
        cond = was ? dev < -a + hy : dev <= -a;
        break;
      case 5:
      case 6:
        cond = was ? std::abs(dev) > a - hy : std::abs(dev) >= a;
        break;
      case 7:
      case 8:
        cond = was ? std::abs(dev) < a + hy : std::abs(dev) <= a;
        break;
      case 9:
      case 10:
        cond = was ? pv > a - hy : pv >= a;
        break;
      case 11:
      case 12:
        cond = was ? pv < a + hy : pv <= a;
        break;
      case 13:
        cond = patternEnd_;
        break;
      default:
        break;
    }
    if (deviation && !active) cond = false;
    // Even types 2..12 stay off after arming until their condition has once been false.
    bool standbyType = type >= 2 && type <= 12 && type % 2 == 0;
    if (st.standby) {
      if (!cond || !standbyType) st.standby = false;
      if (standbyType) cond = false;
    }
    if (!cond) {
      st.on = false;
      st.pendingFor = 0;
    } else if (!st.on) {
      st.pendingFor += kTick;
      // A1dy is the number of seconds the condition must hold before the alarm turns on.
      if (st.pendingFor >= p[code::A1dy + k]) st.on = true;
    }
  }
  // Loop alarm: output saturated for the loop time without the input moving by the loop band.
  int dir = 0;
  // Only high saturation of OUT1 is watched.
  if (hw_.loopAlarmNone == 0 && p[code::Lpt] > 0 && active && !manual_ && mv1_ > 0.0) {
    const int16_t* ob = programMode_ ? set_.output[activeStepField(fObk)] : nullptr;
    double hi = ob ? ob[0] : p[code::FOlh];
    if (mv1_ >= hi - 1e-6) dir = 1;
  }
  if (dir == 0) {
    satDir_ = 0;
    loopAlarm_ = false;
  } else {
    if (satDir_ != dir) satDir_ = dir, satSince_ = time_, satPv_ = pv;
    // With Lpt 20 and Lph 15, 1200 s at the high limit with less than 15 of rise trips the alarm.
    // It stays on until saturation ends.
    if (time_ - satSince_ >= p[code::Lpt] * 60.0 && (pv - satPv_) * dir < p[code::Lph]) loopAlarm_ = true;
  }
  // Time-proportioned relay outputs.
  auto relay = [&](double mv, double cycle) {
    if (mv >= 100) return true;
    if (mv <= 0 || cycle <= 0) return false;
    // A Cyc-second cycle is on for its first mv percent, so a 30 s cycle at 40% is on for 12 s.
    return std::fmod(time_, cycle) < mv / 100.0 * cycle;
  };
  out1_ = relay(mv1_, p[code::Cyc]);
  out2_ = hw_.coolingOutput != 0 && relay(mv2_, p[code::Cycb]);
}

void Unit::tickTimeSignals() {
  const auto& p = set_.param;
  tsBits_ = 0;
  if (hw_.timeSignalNone != 0) return;
  double unit = p[code::Tmsel] == 1 ? 1.0 : 60.0;
  for (int n = 0; n < 8; ++n) {
    bool on = false;
    if (n < 5 && p[code::TS1sel + n] == 1) {
      // status outputs RUN, HOLD, WAIT, FAST, STOP
      bool status[5] = {running_, held_, waiting_, false, !running_};
      // FAST always reads off.
      on = status[n];
    } else if (running_) {
      int b = std::clamp<int>(set_.step[pattern_][step_][fTs1 + n], 0, 15);
      double t = elapsed_ / unit;
      // Block {15, 5} is on from 5 up to 15 time units into the step; {0, 0} is never on.
      on = set_.ts[b][1] <= t + 1e-9 && t + 1e-9 < set_.ts[b][0];
    }
    if (on) tsBits_ |= static_cast<uint16_t>(1u << n);
  }
}

int16_t Unit::monitored(uint16_t item) const {
  const auto& p = set_.param;
  switch (item) {
    case code::PV:
      return toRaw(measured_);
    case code::MV1:
      return toRaw(mv1_ * 10);
    case code::MV2:
      return toRaw(mv2_ * 10);
    case code::SV:
      return toRaw(sv());
    case code::StepTime: {
      if (!running_) return 0;
      if (p[code::Stptime] == 1) return set_.step[pattern_][step_][fTm];
      double unit = p[code::Tmsel] == 1 ? 1.0 : 60.0;
      // The remaining time is rounded up: a 1800 s step with 610 s gone shows 20 minutes.
      return toRaw(std::ceil((stepSeconds(pattern_, step_) - elapsed_) / unit - 1e-9));
    }
    case code::PatternStep:
      // Pattern 2, step 3 reads 0x32.
      return static_cast<int16_t>((pattern_ & 15) | (step_ & 15) << 4);
    case code::AlarmWord: {
      if (forcedAlarms_) return static_cast<int16_t>(*forcedAlarms_);
      // Bit 0 is OUT1, bit 1 OUT2, bits 2..5 alarms 1..4 and bit 6 the loop alarm. Bits 7 and 8
      // set when the PV is above or below the rated range by more than 5% of the span.
      unsigned w = (out1_ ? 1u : 0u) | (out2_ ? 2u : 0u);
      for (int k = 0; k < 4; ++k)
        if (alarms_[k].on) w |= 4u << k;
      if (loopAlarm_) w |= 0x40;
      RatedRange r = rated();
      double margin = 0.05 * r.span();
      if (measured_ > r.high + margin) w |= 0x80;
      if (measured_ < r.low - margin) w |= 0x100;
      return static_cast<int16_t>(w);
    }
    case code::TimeSignals:
      return static_cast<int16_t>(forcedTs_ ? *forcedTs_ : tsBits_);
    case code::Status: {
      unsigned w = 0;
      if (programMode_) w |= stProgram;
      if (manual_) w |= stManual;
      if (at_.active) w |= stAutoTuning;
      if (running_) w |= stRunning;
      if (held_) w |= stHold;
      if (waiting_) w |= stTimeHidden;
      return static_cast<int16_t>(w);
    }
  }
  return 0;
}

std::string Unit::describe() const {
  // snprintf truncates any text longer than the buffer.
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "PV %d SV %d MV1 %.1f%% MV2 %.1f%% | %s %s%s%s%s%s | pattern %d step %d elapsed %.0fs "
                "repeat %d | time %d | alarms 0x%03X ts 0x%02X status 0x%02X | input %d rev %d",
                monitored(code::PV), monitored(code::SV), mv1_, mv2_, programMode_ ? "PROG" : "FIX",
                running_ ? "RUN" : "STOP", held_ ? " HOLD" : "", waiting_ ? " WAIT" : "", manual_ ? " MAN" : "",
                at_.active ? " AT" : "", pattern_, step_, elapsed_, repeats_, monitored(code::StepTime),
                static_cast<uint16_t>(monitored(code::AlarmWord)), static_cast<uint16_t>(monitored(code::TimeSignals)),
                static_cast<uint16_t>(monitored(code::Status)), hw_.inputRange, hw_.revision);
  return buf;
}

}  // namespace zr750::sim
