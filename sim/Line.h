#pragma once
// A simulated multi-drop line of ZR-750 units: framing, wire timing, faults, a request log and
// a text control channel. The same object serves the in-process port, a pty and a real port.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Protocol.h"
#include "Unit.h"

namespace zr750::sim {

struct FaultSwitches {
  bool dead = false;
  int slowMs = 0;            // reply this much later
  int refuseWrites = 0;      // NAK code given to every write, 0 = off
  bool settingMode = false;  // front-panel setting mode: writes get NAK 03
  double garble = 0;         // probability that one reply character is changed
  double badBcc = 0;         // probability of a wrong BCC
  int cutShort = 0;          // characters dropped from the end of every reply
  bool any() const { return *this != FaultSwitches{}; }
  bool operator==(const FaultSwitches&) const = default;
};

struct LineConfig {
  int bitRate = 19200;  // 0: no wire delay
  int turnaroundUs = 1000;
  double speed = 1.0;  // model seconds per real second
  uint64_t seed = 1;
  std::vector<int> units;  // device numbers; empty: unit 0, or 0-7 with the demo
  std::string scenario;    // "" or "demo"
  double noise = 0;        // probability per character of a flipped bit, both directions
  std::map<int, FaultSwitches> faults;
  std::map<int, HardwareSpec> hardware;
  // A real UART spends the reply's wire time itself: hand the reply out when it starts.
  bool wireOutput = false;
  // Used by the executable only.
  bool pty = false;
  std::string link;
  std::string port;
  bool help = false;
  bool declarations = false;  // print the units' hardware declarations and stop
};

struct LogEntry {
  int64_t timeUs = 0;    // arrival of the request's first character
  int64_t replyUs = -1;  // when the reply is complete; -1: no reply
  int device = -1;
  std::string request;  // STX through CR
  std::string reply;
};

class Line {
 public:
  static constexpr int64_t kInterCharTimeoutUs = 100000;
  static constexpr size_t kLogCapacity = 4096;

  explicit Line(LineConfig cfg);

  static bool parseOptions(const std::vector<std::string>& args, LineConfig& cfg, std::string& error);
  static std::vector<std::string> splitOptions(std::string_view text);  // on blanks
  static std::string usage();

  void receive(std::string_view bytes, int64_t nowUs);
  int64_t nextOutputUs() const;
  std::string takeOutput(int64_t nowUs);
  void advanceTo(int64_t nowUs);

  // Units
  Unit* unit(int device);
  const Unit* unit(int device) const;
  Unit& addUnit(int device, const HardwareSpec& hw = {});
  std::vector<int> devices() const;
  FaultSwitches& faults(int device);  // device must exist
  void powerCycle(int device, int64_t nowUs, int64_t offUs = 2000000);
  void setNoise(double probability) { cfg_.noise = probability; }

  const std::deque<LogEntry>& log() const { return log_; }
  void clearLog() { log_.clear(); }
  const LineConfig& config() const { return cfg_; }

  // One line of the control channel in, its answer out (lines ending in '\n').
  std::string command(std::string_view text, int64_t nowUs);

  // Wire time of n characters, rounded up to whole microseconds.
  int64_t wireUs(size_t chars) const;

 private:
  struct Slot {
    std::unique_ptr<Unit> unit;
    FaultSwitches faults;
    int64_t offUntilUs = -1;  // power cycle in progress
    bool off = false;
  };
  struct Pending {
    int64_t atUs;    // handed out
    int64_t doneUs;  // complete on the wire
    std::string bytes;
  };
  void complete(int64_t lastUs);
  std::string dispatch(Slot& s, const Request& r);
  void applyFaults(Slot& s, std::string& reply);
  bool chance(double p);

  LineConfig cfg_;
  std::map<int, Slot> slots_;
  std::mt19937_64 rng_;
  int64_t clockUs_ = 0;
  bool clockStarted_ = false;
  bool inRequest_ = false;
  std::string body_;
  int64_t firstUs_ = 0, lastCharUs_ = 0;
  std::deque<Pending> out_;
  std::deque<LogEntry> log_;
};

}  // namespace zr750::sim
