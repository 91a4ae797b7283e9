#pragma once
// One simulated ZR-750 unit: its settings, a furnace with PID control, program control and
// the monitored values the host polls.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zr750::sim {

// NAK reason codes; 0 means accepted.
enum Nak : int { NakNone = 0, NakUnknownItem = 1, NakRange = 2, NakNotNow = 3, NakState = 4 };

// What a unit declares about itself; declaration() gives the eight fields of its ZR7TYPE.DAT
// record in their order. revision is what the service read of 0x0030 returns.
struct HardwareSpec {
  int16_t inputRange = 0;  // 0..31
  int16_t alarm1Type = 0;  // 0..13
  int16_t alarm2Type = 0;
  int16_t loopAlarmNone = -1;     // -1 none, 0 fitted
  int16_t coolingOutput = 0;      // 0 none, 1 relay/SSR, 2 current
  int16_t transmissionNone = -1;  // -1 none, 0 fitted
  int16_t timeSignalNone = -1;    // -1 none, 0 fitted
  int16_t hardwareKind = -1;      // -1 first kind (P may be 0), 0 second kind
  int16_t revision = 1183;
  std::array<int16_t, 8> declaration() const {
    return {inputRange,    alarm1Type,       alarm2Type,     loopAlarmNone,
            coolingOutput, transmissionNone, timeSignalNone, hardwareKind};
  }
};

struct RatedRange {
  int low = 0;
  int high = 0;
  int span() const { return high - low; }
};
bool isLinearInput(int inputType);
bool isTenthsInput(int inputType);
RatedRange ratedRange(int inputType, int stll, int stlh);

// A service command the unit saw, in order.
struct ServiceRecord {
  char command = 'P';
  uint16_t item = 0;
  int16_t value = 0;
  bool operator==(const ServiceRecord&) const = default;
};

// Item codes of the single-valued settings and operations used by the model.
namespace code {
inline constexpr uint16_t FSv = 1, FP = 2, FI = 3, FD = 4, FArw = 5, FPb = 6, Falm1 = 7;
inline constexpr uint16_t AutoManual = 0x0B, ManualOutput = 0x0C, ATmd = 13, AutoTune = 0x0E;
inline constexpr uint16_t Al3f = 15, Al4f = 16, A1hy = 17, A1dy = 21, Lpt = 25, Lph = 26, Cyc = 27;
inline constexpr uint16_t FOlh = 28, FOll = 29, Hys = 30, FOrat = 31, Cycb = 32, Cact = 33;
inline constexpr uint16_t FOlhb = 34, FOllb = 35, Hysb = 36, Db = 37, Pdb = 38, Sh = 39, Sl = 40;
inline constexpr uint16_t Trselect = 41, Trsh = 42, Trsl = 43, Stlh = 44, Stll = 45, Dp = 46;
inline constexpr uint16_t Hosei = 47, Filt = 48, Lock = 49, Stsv = 50, Stsel = 51, Rtyst = 52;
inline constexpr uint16_t Tmsel = 53, Stptime = 54, Stptemp = 55, Petm = 56, Svhold = 57;
inline constexpr uint16_t TS1sel = 58, Otim = 70, Ctim = 71;
inline constexpr uint16_t Pattern = 0x3F, Op40 = 0x40, ProgramMode = 0x41, RunStop = 0x42;
inline constexpr uint16_t Hold = 0x43, Advance = 0x44, StepBack = 0x45;
inline constexpr uint16_t PV = 0x80, MV1 = 0x81, MV2 = 0x82, SV = 0x83, StepTime = 0x84;
inline constexpr uint16_t PatternStep = 0x85, AlarmWord = 0x86, TimeSignals = 0x87, Status = 0x88;
inline constexpr uint16_t ServiceKey = 0x0000, Revision = 0x0030, ServiceA = 0xF7E8, ServiceB = 0xF7EA;
constexpr uint16_t step(int p, int s, int f) { return static_cast<uint16_t>(0x1000 + p * 0x100 + s * 0x10 + f); }
constexpr uint16_t pattern(int p, int f) { return static_cast<uint16_t>(0x7000 + p * 0x100 + f); }
constexpr uint16_t pid(int b, int f) { return static_cast<uint16_t>(0x2000 + b * 0x100 + f); }
constexpr uint16_t wait(int b) { return static_cast<uint16_t>(0x3000 + b * 0x100); }
constexpr uint16_t alarm(int b, int f) { return static_cast<uint16_t>(0x4000 + b * 0x100 + f); }
constexpr uint16_t output(int b, int f) { return static_cast<uint16_t>(0x5000 + b * 0x100 + f); }
constexpr uint16_t timeSignal(int b, int f) { return static_cast<uint16_t>(0x6000 + b * 0x100 + f); }
}  // namespace code

// Step fields.
enum StepField { fSV = 0, fTm = 1, fPbk = 2, fTs1 = 3, fWbk = 11, fAbk = 12, fObk = 13 };

// Status word bits.
enum StatusBit : uint16_t {
  stProgram = 1,
  stManual = 2,
  stAutoTuning = 4,
  stRunning = 8,
  stHold = 16,
  stTimeHidden = 32
};

class Unit {
 public:
  static constexpr double kTick = 0.5;  // model seconds per control step

  explicit Unit(const HardwareSpec& hw = {}, uint64_t seed = 1);

  const HardwareSpec& hardware() const { return hw_; }
  void setHardware(const HardwareSpec& hw) { hw_ = hw; }

  // --- the line's view: NAK code or 0 ---
  bool knows(uint16_t item) const;                   // a plain read or write names it
  std::optional<int16_t> read(uint16_t item) const;  // empty: NAK 01
  int write(uint16_t item, int16_t value);
  std::optional<int16_t> serviceRead(uint16_t item);
  int serviceWrite(uint16_t item, int16_t value);
  const std::vector<ServiceRecord>& serviceLog() const { return serviceLog_; }
  void clearServiceLog() { serviceLog_.clear(); }

  // --- settings without checks (scenarios, tests, control channel) ---
  bool isSetting(uint16_t item) const;
  std::optional<std::pair<int, int>> limits(uint16_t item) const;  // raw range of a writable item
  int16_t setting(uint16_t item) const;
  bool setSetting(uint16_t item, int16_t v);
  std::vector<std::pair<uint16_t, int16_t>> allSettings() const;

  // --- time ---
  void advance(double modelSeconds);
  double modelTime() const { return time_; }
  void powerCycle();

  // --- forcing and noise ---
  void forcePv(std::optional<double> pv) { forcedPv_ = pv; }
  void forceAlarmWord(std::optional<uint16_t> w) { forcedAlarms_ = w; }
  void forceTimeSignals(std::optional<uint16_t> w) { forcedTs_ = w; }
  void setNoise(double amplitudeRaw) { noise_ = amplitudeRaw; }
  void setProcess(double tauSeconds, double deadSeconds);

  // --- state ---
  double pv() const { return measured_; }
  double sv() const;
  double mv1() const { return mv1_; }
  double mv2() const { return mv2_; }
  bool programMode() const { return programMode_; }
  bool running() const { return running_; }
  bool held() const { return held_; }
  bool manual() const { return manual_; }
  bool autoTuning() const { return at_.active; }
  bool waiting() const { return waiting_; }
  bool patternEndOn() const { return patternEnd_; }
  int runningPattern() const { return pattern_; }
  int runningStep() const { return step_; }
  double stepElapsed() const { return elapsed_; }  // model seconds
  int repeatsDone() const { return repeats_; }
  int16_t monitored(uint16_t item) const;  // 0x80..0x88
  std::string describe() const;

 private:
  struct Settings {
    int16_t step[10][10][14]{};
    int16_t pattern[10][2]{};
    int16_t pid[10][5]{};
    int16_t wait[10]{};
    int16_t alarm[10][4]{};
    int16_t output[10][5]{};
    int16_t ts[16][2]{};
    int16_t param[0x48]{};
  };
  const int16_t* slot(uint16_t item) const;
  int16_t* slot(uint16_t item) { return const_cast<int16_t*>(std::as_const(*this).slot(item)); }
  bool isOperation(uint16_t item) const;
  int operate(uint16_t item, int16_t value);
  RatedRange rated() const;
  double ambient() const;
  int alarmType(int k) const;
  std::pair<int, int> alarmLimits(int type) const;
  double stepSeconds(int p, int s) const;
  bool hasSteps(int p) const;
  double stepSv(int p, int s) const { return set_.step[p][s][fSV]; }
  double rampStartFor(int s) const;
  bool controlActive() const;
  int activeStepField(StepField f) const;  // field of the step in use, for blocks
  void startProgram();
  void beginStep(int s, double rampStart);
  void endStep();
  void patternDone();
  void endProgram();
  void tick();
  void tickProgram();
  void tickControl();
  void tickAutoTune(double lo, double hi);
  void finishAutoTune();
  void tickAlarms();
  void tickTimeSignals();
  void armStandby();

  HardwareSpec hw_;
  Settings set_;
  std::vector<ServiceRecord> serviceLog_;
  std::mt19937_64 rng_;

  double time_ = 0;     // model seconds
  double pending_ = 0;  // model seconds not yet ticked

  // process
  double temp_ = 0;      // true furnace value, raw units
  double measured_ = 0;  // what the input sees (filter, correction, noise, forcing)
  double tau_ = 600, dead_ = 20;
  std::deque<double> drive_;
  double noise_ = 0.3;
  bool noiseIsDefault_ = true;
  std::optional<double> forcedPv_;
  std::optional<uint16_t> forcedAlarms_;
  std::optional<uint16_t> forcedTs_;

  // control
  bool programMode_ = true;
  bool manual_ = false;
  double mv1_ = 0, mv2_ = 0;
  double integral_ = 0, lastPv_ = 0;
  bool onOff1_ = false, onOff2_ = false;
  bool out1_ = false, out2_ = false;
  struct AutoTune {
    bool active = false;
    bool relayHigh = true;
    int rises = 0;
    double lastRise = 0, maxPv = 0, minPv = 0, period = 0, amplitude = 0;
    double started = 0;
  } at_;

  // program
  bool running_ = false, held_ = false, waiting_ = false;
  int pattern_ = 0, step_ = 0, repeats_ = 0;
  double elapsed_ = 0;
  double rampStart_ = 0;   // SV from which the current step ramps
  double runStartSv_ = 0;  // SV at step 0 of this pass
  bool ended_ = false;     // program ran to its end (SV hold may keep control on)
  double endSv_ = 0;
  bool patternEnd_ = false;
  double patternEndLeft_ = 0;

  // alarms
  struct AlarmState {
    bool on = false, standby = false;
    double pendingFor = 0;
  };
  std::array<AlarmState, 4> alarms_{};
  bool loopAlarm_ = false;
  int satDir_ = 0;
  double satSince_ = 0, satPv_ = 0;
  uint16_t tsBits_ = 0;
};

}  // namespace zr750::sim
