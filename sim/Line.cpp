/*
 * Simulates the line of units that a host talks to over the wire. Bytes go into receive, which
 * collects each request between STX and CR. complete then looks up the unit's slot in slots_, and
 * dispatch builds a reply that applyFaults may spoil. The reply is queued in out_ with wire-timed
 * hand-out and completion times, and nextOutputUs and takeOutput drain that queue. Every entry
 * point that takes a time calls advanceTo first, so unit models and power cycles are current
 * before bytes or commands are handled. A single seeded rng_ serves line noise and reply faults,
 * so one seed and one call order give one random sequence.
 */
#include "Line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "Protocol.h"
#include "Scenario.h"

namespace zr750::sim {

namespace {

// Base 0 picks hex only for a "0x" prefix followed by digits, otherwise decimal: "0x1000" gives
// 4096 and "12x" fails because from_chars stops short of the end. The prefix is tested before the
// sign, and a leading '+' is rejected.
bool toInt(std::string_view s, long long& out, int base = 10) {
  if (base == 0) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2), base = 16;
    else base = 10;
  }
  bool neg = !s.empty() && s[0] == '-';
  if (neg) s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  if (neg) out = -out;
  return true;
}

// std::stod throws on text with no number or on an out-of-range value. Requiring n to cover the
// whole string rejects trailing text such as "0.5ms".
bool toDouble(const std::string& s, double& out) {
  try {
    size_t n = 0;
    out = std::stod(s, &n);
    return n == s.size();
  } catch (...) {
    return false;
  }
}

// "0-7", "0,3,8-11", "all"
bool parseUnits(std::string_view s, std::vector<int>& out) {
  // Empty input leaves out empty and returns false. An empty part, as in "1,,2", fails in toInt.
  out.clear();
  if (s == "all") {
    for (int d = 0; d < 32; ++d) out.push_back(d);
    return true;
  }
  while (!s.empty()) {
    size_t comma = s.find(',');
    std::string_view part = s.substr(0, comma);
    s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
    // The dash is searched from index 1, so "-3" is read as one negative number and then rejected
    // by the range check.
    size_t dash = part.find('-', 1);
    long long a, b;
    if (dash == std::string_view::npos) {
      if (!toInt(part, a)) return false;
      b = a;
    } else if (!toInt(part.substr(0, dash), a) || !toInt(part.substr(dash + 1), b)) {
      return false;
    }
    // Device numbers must lie in 0..31 and a range must not run backwards: "9-5" fails, while
    // "5-9" adds 5 through 9.
    if (a < 0 || b > 31 || a > b) return false;
    for (long long d = a; d <= b; ++d) out.push_back(static_cast<int>(d));
  }
  // Sorting and removing duplicates make "3,1-3" come out as 1,2,3.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return !out.empty();
}

// Empty pieces are dropped, so "a,,b" gives a and b and "" gives nothing. The loop runs while
// start <= size so the last piece is taken, and start = e + 1 moves past the end to stop.
std::vector<std::string> splitOn(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t e = s.find(sep, start);
    if (e == std::string_view::npos) e = s.size();
    if (e > start) out.emplace_back(s.substr(start, e - start));
    start = e + 1;
  }
  return out;
}

// "dead", "slow=50", "refuse", "refuse=2", "setting", "garble=0.1", "badbcc=0.5", "cut=3"
bool applyFault(std::string_view spec, FaultSwitches& f, std::string& error) {
  // Items are applied in order and the function stops at the first bad one, leaving the earlier
  // items already set in f. A name meant as a flag fails when given a value, as in "dead=1". A
  // name given a value that is out of range or fails to parse also fails, because its no-value
  // branch does not match either.
  for (const std::string& item : splitOn(spec, ',')) {
    size_t eq = item.find('=');
    std::string name = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
    long long n = 0;
    double x = 0;
    bool hasValue = eq != std::string::npos;
    if (name == "dead" && !hasValue) f.dead = true;
    else if (name == "setting" && !hasValue) f.settingMode = true;
    else if (name == "slow" && toInt(value, n) && n >= 0 && n <= 60000) f.slowMs = static_cast<int>(n);
    else if (name == "slow" && !hasValue) f.slowMs = 50;
    else if (name == "refuse" && !hasValue) f.refuseWrites = NakState;
    else if (name == "refuse" && toInt(value, n) && n >= 1 && n <= 4) f.refuseWrites = static_cast<int>(n);
    else if (name == "garble" && toDouble(value, x) && x >= 0 && x <= 1) f.garble = x;
    else if (name == "garble" && !hasValue) f.garble = 1;
    else if (name == "badbcc" && toDouble(value, x) && x >= 0 && x <= 1) f.badBcc = x;
    else if (name == "badbcc" && !hasValue) f.badBcc = 1;
    else if (name == "cut" && toInt(value, n) && n >= 1 && n <= 16) f.cutShort = static_cast<int>(n);
    else if (name == "cut" && !hasValue) f.cutShort = 3;
    else {
      error = "bad fault: " + item;
      return false;
    }
  }
  return true;
}

// Resets a switch to its value in a default FaultSwitches. An unknown name returns false and
// changes nothing.
bool clearFault(std::string_view name, FaultSwitches& f) {
  if (name == "dead") f.dead = false;
  else if (name == "setting") f.settingMode = false;
  else if (name == "slow") f.slowMs = 0;
  else if (name == "refuse") f.refuseWrites = 0;
  else if (name == "garble") f.garble = 0;
  else if (name == "badbcc") f.badBcc = 0;
  else if (name == "cut") f.cutShort = 0;
  else return false;
  return true;
}

// "input=6,alarm1=1,alarm2=5,loop,cool=1,tx,ts,kind=2,rev=1200"
bool applyHardware(std::string_view spec, HardwareSpec& hw, std::string& error) {
  // ok holds when there is no '=' or the value parses as an integer. flag holds when there is no
  // '='. So valued keys need a number in range and loop, tx and ts must be bare. For example,
  // "input=6,loop" sets inputRange to 6 and loopAlarmNone to 0.
  for (const std::string& item : splitOn(spec, ',')) {
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    long long n = 0;
    bool ok = eq == std::string::npos || toInt(item.substr(eq + 1), n);
    bool flag = eq == std::string::npos;
    if (ok && !flag && key == "input" && n >= 0 && n <= 31) hw.inputRange = static_cast<int16_t>(n);
    else if (ok && !flag && key == "alarm1" && n >= 0 && n <= 13) hw.alarm1Type = static_cast<int16_t>(n);
    else if (ok && !flag && key == "alarm2" && n >= 0 && n <= 13) hw.alarm2Type = static_cast<int16_t>(n);
    else if (ok && !flag && key == "cool" && n >= 0 && n <= 2) hw.coolingOutput = static_cast<int16_t>(n);
    else if (ok && !flag && key == "kind" && (n == 1 || n == 2)) hw.hardwareKind = n == 1 ? -1 : 0;
    else if (ok && !flag && key == "rev" && n >= 0 && n <= 32767) hw.revision = static_cast<int16_t>(n);
    else if (flag && key == "loop") hw.loopAlarmNone = 0;
    else if (flag && key == "tx") hw.transmissionNone = 0;
    else if (flag && key == "ts") hw.timeSignalNone = 0;
    else {
      error = "bad hardware item: " + item;
      return false;
    }
  }
  return true;
}

// Bytes below 32 are shown by their ASCII control names and bytes of 127 or more as hex. So STX
// 'A' CR prints as "<STX>A<CR>" and 0x85 prints as "<85>". An 8-byte buffer holds "<XX>" with its
// terminator.
std::string printable(std::string_view bytes) {
  static const char* names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                  "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                  "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  std::string out;
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32) out += std::string("<") + names[u] + ">";
    else if (u >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", u);
      out += buf;
    } else out += c;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- set-up

Line::Line(LineConfig cfg) : cfg_(std::move(cfg)), rng_(cfg_.seed) {
  bool demo = cfg_.scenario == "demo";
  std::vector<int> units = cfg_.units;
  // With no unit list, only unit 0 is created, or units 0-7 under the demo scenario.
  if (units.empty()) {
    units.push_back(0);
    for (int d = 1; demo && d < 8; ++d) units.push_back(d);
  }
  for (int d : units) {
    auto hw = cfg_.hardware.find(d);
    // Hardware comes from an explicit --hw entry for the device, else the demo hardware, else a
    // default HardwareSpec.
    Unit& u = addUnit(d, hw != cfg_.hardware.end() ? hw->second : demo ? demoHardware(d) : HardwareSpec{});
    if (demo) setupDemoUnit(u, d);
    auto f = cfg_.faults.find(d);
    // Faults are copied after addUnit, because addUnit is what creates the slot.
    if (f != cfg_.faults.end()) slots_[d].faults = f->second;
  }
}

// The device is clamped to 0..31, so addUnit(40) replaces the unit in slot 31. Replacing a unit
// keeps the slot's faults and power state. Each unit's seed is the line seed times a fixed
// multiplier plus the device number, wrapping modulo 2^64, so units on one line get different
// seeds.
Unit& Line::addUnit(int device, const HardwareSpec& hw) {
  Slot& s = slots_[std::clamp(device, 0, 31)];
  s.unit = std::make_unique<Unit>(hw, cfg_.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(device));
  return *s.unit;
}

// Returns nullptr for a device with no slot.
Unit* Line::unit(int device) {
  auto it = slots_.find(device);
  return it == slots_.end() ? nullptr : it->second.unit.get();
}

const Unit* Line::unit(int device) const {
  auto it = slots_.find(device);
  return it == slots_.end() ? nullptr : it->second.unit.get();
}

// The list is ascending, as slots_ is an ordered map.
std::vector<int> Line::devices() const {
  std::vector<int> out;
  for (const auto& [d, s] : slots_) out.push_back(d);
  return out;
}

// at() throws std::out_of_range for a device with no slot.
FaultSwitches& Line::faults(int device) { return slots_.at(device).faults; }

// The model is advanced to nowUs before the unit goes off, so it runs up to the switch-off. A
// second call while the unit is off replaces the end time. advanceTo resets the unit once that
// time passes.
void Line::powerCycle(int device, int64_t nowUs, int64_t offUs) {
  auto it = slots_.find(device);
  if (it == slots_.end()) return;
  advanceTo(nowUs);
  it->second.off = true;
  it->second.offUntilUs = nowUs + offUs;
}

// ---------------------------------------------------------------- time

void Line::advanceTo(int64_t nowUs) {
  // The first call only anchors the clock, so the model does not run from zero to whatever
  // absolute time the caller uses.
  if (!clockStarted_) {
    clockStarted_ = true;
    clockUs_ = nowUs;
  }
  // Times at or before the clock are ignored, so model time never runs backwards.
  if (nowUs <= clockUs_) return;
  // Real time is scaled by speed: 500000 us at speed 2 is one model second.
  double seconds = (nowUs - clockUs_) / 1e6 * cfg_.speed;
  clockUs_ = nowUs;
  for (auto& [d, s] : slots_) {
    // A unit whose off time has passed is reset by its own powerCycle and then advanced through
    // this step.
    if (s.off && nowUs >= s.offUntilUs) {
      s.off = false;
      s.unit->powerCycle();
    }
    if (!s.off) s.unit->advance(seconds);
  }
}

// Each character takes 10 bits on the wire, and the division rounds up. For example, 13 characters
// at 19200 bit/s is 130000000 / 19200 = 6770.8, which becomes 6771 us.
int64_t Line::wireUs(size_t chars) const {
  if (cfg_.bitRate <= 0) return 0;
  int64_t bits = static_cast<int64_t>(chars) * 10 * 1000000;
  return (bits + cfg_.bitRate - 1) / cfg_.bitRate;
}

// Probabilities of 0 or 1 return without drawing, so a switch that is off or fully on leaves the
// random sequence unchanged.
bool Line::chance(double p) {
  if (p <= 0) return false;
  if (p >= 1) return true;
  return std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

// ---------------------------------------------------------------- bytes in and out

void Line::receive(std::string_view bytes, int64_t nowUs) {
  advanceTo(nowUs);
  for (char c : bytes) {
    // Noise flips one of the low seven bits, the data bits of a 7-bit character.
    if (chance(cfg_.noise)) c = static_cast<char>(c ^ (1 << std::uniform_int_distribution<int>(0, 6)(rng_)));
    // A gap of more than 100 ms since the previous character abandons the partial request. All
    // bytes of one call share nowUs, so a gap can only fall between calls.
    if (inRequest_ && nowUs - lastCharUs_ > kInterCharTimeoutUs) inRequest_ = false;
    lastCharUs_ = nowUs;
    // STX always starts a fresh request and discards any partial body.
    if (c == STX) {
      inRequest_ = true;
      body_.clear();
      firstUs_ = nowUs;
    } else if (!inRequest_) {
      continue;
    } else if (c == CR) {
      inRequest_ = false;
      complete(nowUs);
    } else if (body_.size() < 64) {
      body_ += c;
    } else {
      inRequest_ = false;  // far too long for any request
    }
  }
}

// lastUs is the arrival time of the CR. The log entry is stamped with the time of the request's
// first character.
void Line::complete(int64_t lastUs) {
  LogEntry entry;
  entry.timeUs = firstUs_;
  entry.request = std::string(1, STX) + body_ + CR;
  ParsedFrame f = parseFrame(body_);
  entry.device = f.device;
  auto it = slots_.find(f.device);
  // An unknown, powered-off or dead unit gives no reply. The entry is still logged, with replyUs
  // left at -1, and the oldest entry is dropped once kLogCapacity is reached.
  if (it == slots_.end() || it->second.off || it->second.faults.dead) {
    if (log_.size() >= kLogCapacity) log_.pop_front();
    log_.push_back(std::move(entry));
    return;
  }
  Slot& s = it->second;
  // A body that parseFrame cannot turn into a request is answered by escReply, built from the raw
  // body.
  std::string reply = f.request ? dispatch(s, *f.request) : escReply(body_);
  applyFaults(s, reply);
  // The 2 counts the STX and CR around the body.
  size_t reqChars = body_.size() + 2;
  // The reply completes at the later of two times: the first character plus the wire time of
  // request and reply together, or the CR plus the reply's wire time. Turnaround and the slow
  // fault are then added. At 19200 with a 12-character request and a 20-character reply, this is
  // max(first + 16667, last + 10417) + 1000 us.
  int64_t done = std::max(firstUs_ + wireUs(reqChars + reply.size()), lastUs + wireUs(reply.size())) +
                 cfg_.turnaroundUs + s.faults.slowMs * int64_t{1000};
  // A unit still talking delays the next reply.
  if (!out_.empty()) done = std::max(done, out_.back().doneUs + wireUs(reply.size()));
  // With wireOutput the reply is handed out when it starts on the wire rather than when it ends.
  // Because each done is at least the previous done plus this reply's wire time, atUs never
  // decreases along out_.
  int64_t at = cfg_.wireOutput ? done - wireUs(reply.size()) : done;
  out_.push_back({at, done, reply});
  entry.replyUs = done;
  entry.reply = std::move(reply);
  if (log_.size() >= kLogCapacity) log_.pop_front();
  log_.push_back(std::move(entry));
}

// The command selects the action: ' ' reads, 'a' does a service read, 'P' writes, and any other
// command is handled as a service write.
std::string Line::dispatch(Slot& s, const Request& r) {
  Unit& u = *s.unit;
  std::string echo = echoOf(r);
  // Refusals are checked in order: an unknown item first, then setting mode, then the refuse
  // switch. A result of 0 lets the unit's own write decide.
  auto refusal = [&](bool known) {
    if (!known) return int(NakUnknownItem);
    if (s.faults.settingMode) return int(NakNotNow);
    return s.faults.refuseWrites;
  };
  switch (r.command) {
    case ' ': {
      auto v = u.read(r.item);
      return v ? ackRead(echo, *v) : nakReply(echo, NakUnknownItem);
    }
    case 'a': {
      auto v = u.serviceRead(r.item);
      return v ? ackRead(echo, *v) : nakReply(echo, NakUnknownItem);
    }
    case 'P': {
      // Items from PV through Status count as unknown for writes, so they get NakUnknownItem.
      bool known = u.knows(r.item) && !(r.item >= code::PV && r.item <= code::Status);
      int nak = refusal(known);
      if (!nak) nak = u.write(r.item, r.data);
      return nak ? nakReply(echo, nak) : ackWrite(echo);
    }
    default: {  // 'q'
      // Only ServiceA and ServiceB accept service writes.
      bool known = r.item == code::ServiceA || r.item == code::ServiceB;
      int nak = refusal(known);
      if (!nak) nak = u.serviceWrite(r.item, r.data);
      return nak ? nakReply(echo, nak) : ackWrite(echo);
    }
  }
}

// Faults are applied in order: garble, wrong BCC, cut short, then per-character noise.
void Line::applyFaults(Slot& s, std::string& reply) {
  const FaultSwitches& f = s.faults;
  // chance is drawn before the length test, so a short reply still uses a random number. The last
  // three characters are never garbled.
  if (chance(f.garble) && reply.size() > 4) {
    size_t i = std::uniform_int_distribution<size_t>(0, reply.size() - 4)(rng_);
    reply[i] = static_cast<char>(reply[i] ^ (1 << std::uniform_int_distribution<int>(0, 6)(rng_)));
  }
  if (chance(f.badBcc) && reply.size() >= 3) {
    // The second-to-last character is swapped to '1' if it is '0', and set to '0' otherwise.
    char& c = reply[reply.size() - 2];
    c = c == '0' ? '1' : '0';
  }
  // Cutting always leaves at least one character: a 5-character reply with cut=3 keeps 2, and with
  // cut=10 it keeps 1.
  if (f.cutShort > 0) reply.resize(reply.size() > size_t(f.cutShort) ? reply.size() - f.cutShort : 1);
  for (char& c : reply)
    if (chance(cfg_.noise)) c = static_cast<char>(c ^ (1 << std::uniform_int_distribution<int>(0, 6)(rng_)));
}

// Returns -1 when nothing is queued.
int64_t Line::nextOutputUs() const { return out_.empty() ? -1 : out_.front().atUs; }

// Checking only the front is enough, since out_ is ordered by atUs. Every reply that is due is
// joined in order.
std::string Line::takeOutput(int64_t nowUs) {
  advanceTo(nowUs);
  std::string bytes;
  while (!out_.empty() && out_.front().atUs <= nowUs) {
    bytes += out_.front().bytes;
    out_.pop_front();
  }
  return bytes;
}

// ---------------------------------------------------------------- options

std::vector<std::string> Line::splitOptions(std::string_view text) {
  // Runs of spaces, tabs, CR and LF separate words. There is no quoting.
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!cur.empty()) out.push_back(std::move(cur)), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// The first pass splits "--opt=value" at the first '=', so the value may itself contain '='.
// Single-dash arguments are never split.
bool Line::parseOptions(const std::vector<std::string>& argsIn, LineConfig& cfg, std::string& error) {
  std::vector<std::string> args;
  for (const std::string& a : argsIn) {
    size_t eq = a.find('=');
    if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
      args.push_back(a.substr(0, eq));
      args.push_back(a.substr(eq + 1));
    } else {
      args.push_back(a);
    }
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& opt = args[i];
    if (opt == "--help" || opt == "-h") {
      cfg.help = true;
      continue;
    }
    if (opt == "--pty") {
      cfg.pty = true;
      continue;
    }
    if (opt == "--declarations") {
      cfg.declarations = true;
      continue;
    }
    // Apart from the flags above, only these options are accepted, and each takes the next
    // argument as its value.
    static const char* withValue[] = {"--units", "--scenario", "--bitrate", "--baud", "--turnaround", "--speed",
                                      "--seed",  "--noise",    "--fault",   "--hw",   "--link",       "--port"};
    if (std::find(std::begin(withValue), std::end(withValue), opt) == std::end(withValue)) {
      error = "unknown option: " + opt;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = opt + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    long long n = 0;
    double x = 0;
    if (opt == "--units") {
      // A later --units replaces the earlier list.
      if (!parseUnits(v, cfg.units)) return error = "bad unit list: " + v, false;
    } else if (opt == "--scenario") {
      if (v != "demo" && v != "none") return error = "unknown scenario: " + v, false;
      // "none" is stored as the empty scenario.
      cfg.scenario = v == "none" ? "" : v;
    } else if (opt == "--bitrate" || opt == "--baud") {
      if (!toInt(v, n) || n < 0 || n > 1000000) return error = "bad bit rate: " + v, false;
      cfg.bitRate = static_cast<int>(n);
    } else if (opt == "--turnaround") {
      if (!toDouble(v, x) || x < 0 || x > 10000) return error = "bad turnaround: " + v, false;
      // Milliseconds are rounded to microseconds: 1.5 becomes 1500.
      cfg.turnaroundUs = static_cast<int>(x * 1000 + 0.5);
    } else if (opt == "--speed") {
      // !(x > 0) also rejects NaN.
      if (!toDouble(v, x) || !(x > 0) || x > 100000) return error = "bad speed: " + v, false;
      cfg.speed = x;
    } else if (opt == "--seed") {
      if (!toInt(v, n) || n < 0) return error = "bad seed: " + v, false;
      cfg.seed = static_cast<uint64_t>(n);
    } else if (opt == "--noise") {
      if (!toDouble(v, x) || x < 0 || x > 1) return error = "bad noise: " + v, false;
      cfg.noise = x;
    } else if (opt == "--fault" || opt == "--hw") {
      // The unit list ends at the first colon, so "0-3:dead,slow=20" applies dead and slow=20 to
      // units 0 through 3.
      size_t colon = v.find(':');
      std::vector<int> units;
      if (colon == std::string::npos || !parseUnits(v.substr(0, colon), units))
        return error = "bad " + opt.substr(2) + ": " + v + " (UNITS:ITEMS)", false;
      for (int d : units) {
        // Items are applied straight into cfg.faults[d] or cfg.hardware[d], so repeated options
        // add to the same device's entry.
        bool ok = opt == "--fault" ? applyFault(v.substr(colon + 1), cfg.faults[d], error)
                                   : applyHardware(v.substr(colon + 1), cfg.hardware[d], error);
        if (!ok) return false;
      }
    } else if (opt == "--link") {
      cfg.link = v;
    } else {
      cfg.port = v;
    }
  }
  return true;
}

std::string Line::usage() {
  return R"(Usage: zr750-sim [options]
A line of simulated ZR-750 units on a pseudo-terminal or a serial port.

Where the line is:
  --pty                 create a pseudo-terminal and print its path on the first line
  --link PATH           also make PATH a symbolic link to the pseudo-terminal
  --port DEVICE         serve a real serial port (7 data bits, even parity, 1 stop bit)

The line:
  --units LIST          device numbers, e.g. 0-7 or 0,2,5-9 or all (default 0; demo 0-7)
  --scenario NAME       demo: programs loaded and running, alarms and time signals; none
  --bitrate N           19200, 9600, 4800, 2400 ...; 0 = no wire delay (default 19200)
  --turnaround MS       unit turnaround in milliseconds (default 1)
  --speed X             model time runs X times faster than the clock (default 1)
  --seed N              seed of every random choice (default 1)
  --noise P             probability per character of a flipped bit on the line
  --hw UNITS:ITEMS      hardware: input=0..31, alarm1=0..13, alarm2=0..13, loop, cool=0..2,
                        tx, ts, kind=1|2, rev=N (revision code of the service read)
  --fault UNITS:ITEMS   faults: dead, slow[=MS], refuse[=NAK], setting, garble[=P],
                        badbcc[=P], cut[=N]
  --declarations        print each device's hardware declaration (device and eight fields) and stop
  --version             the version of the simulator
  --help                this text

Options also take the form --option=value. The same options configure the program's
built-in line through the environment variable ZR750_SIM.

Control commands on standard input (one per line; "help" lists them).
)";
}

// ---------------------------------------------------------------- control channel

std::string Line::command(std::string_view text, int64_t nowUs) {
  // Each command advances the model to nowUs first, so show and log report current state.
  advanceTo(nowUs);
  std::vector<std::string> w = splitOptions(text);
  if (w.empty()) return "";
  const std::string& cmd = w[0];
  std::ostringstream out;
  std::vector<int> units;
  std::string error;
  // Fills units as a side effect and fails unless every listed unit exists. The short-circuit
  // order means it only runs once the command name has matched, and a failure falls through to the
  // unknown-command reply.
  auto needUnits = [&](size_t idx) {
    if (w.size() <= idx || !parseUnits(w[idx], units)) return false;
    for (int d : units)
      if (!slots_.count(d)) return false;
    return true;
  };
  if (cmd == "help") {
    out << "units                      list the units\n"
           "show U                     state of unit U\n"
           "dump U                     every setting of unit U (code=value)\n"
           "fault UNITS ITEMS          set faults (dead, slow=MS, refuse=NAK, setting, garble=P,\n"
           "                           badbcc=P, cut=N)\n"
           "clear UNITS [NAME]         clear all faults or one\n"
           "pv U VALUE|off             force the measured value (raw)\n"
           "alarm U WORD|off           force the alarm word (0x.. or decimal)\n"
           "set U CODE VALUE           change a setting without checks (CODE as 0x1000)\n"
           "powercycle U [MS]          switch unit U off for MS milliseconds (default 2000)\n"
           "service U                  service commands unit U received\n"
           "log [N]                    the last N exchanges (default 20)\n";
  } else if (cmd == "units") {
    for (const auto& [d, s] : slots_) {
      out << "unit " << d << ": " << s.unit->describe();
      if (s.off) out << " | OFF";
      if (s.faults.any()) out << " | faults";
      out << "\n";
    }
  } else if (cmd == "show" && needUnits(1)) {
    for (int d : units) {
      const Slot& s = slots_.at(d);
      const FaultSwitches& f = s.faults;
      out << "unit " << d << ": " << s.unit->describe() << "\n  faults:" << (f.dead ? " dead" : "")
          << (f.settingMode ? " setting" : "");
      if (f.slowMs) out << " slow=" << f.slowMs;
      if (f.refuseWrites) out << " refuse=" << f.refuseWrites;
      if (f.garble) out << " garble=" << f.garble;
      if (f.badBcc) out << " badbcc=" << f.badBcc;
      if (f.cutShort) out << " cut=" << f.cutShort;
      out << (s.off ? " (power off)" : "") << "\n";
    }
  } else if (cmd == "dump" && needUnits(1)) {
    for (int d : units) {
      for (auto [c, v] : slots_.at(d).unit->allSettings())
        out << "0x" << hex4(static_cast<int16_t>(c)) << "=" << v << "\n";
    }
  } else if (cmd == "fault" && w.size() == 3 && needUnits(1)) {
    for (int d : units) {
      // Faults are applied to a copy, so a bad item leaves this unit untouched. Units earlier in
      // the list keep their new faults.
      FaultSwitches f = slots_.at(d).faults;
      if (!applyFault(w[2], f, error)) return error + "\n";
      slots_.at(d).faults = f;
    }
    out << "ok\n";
  } else if (cmd == "clear" && (w.size() == 2 || w.size() == 3) && needUnits(1)) {
    for (int d : units) {
      if (w.size() == 2) slots_.at(d).faults = {};
      else if (!clearFault(w[2], slots_.at(d).faults)) return "unknown fault: " + w[2] + "\n";
    }
    out << "ok\n";
  } else if ((cmd == "pv" || cmd == "alarm") && w.size() == 3 && needUnits(1)) {
    long long n = 0;
    double x = 0;
    bool off = w[2] == "off";
    // pv takes any decimal number. alarm takes hex ("0x..") or decimal from 0 to 0xFFFF.
    if (!off && (cmd == "pv" ? !toDouble(w[2], x) : !toInt(w[2], n, 0) || n < 0 || n > 0xFFFF))
      return "bad value: " + w[2] + "\n";
    for (int d : units) {
      Unit& u = *slots_.at(d).unit;
      if (cmd == "pv") u.forcePv(off ? std::nullopt : std::optional<double>(x));
      else u.forceAlarmWord(off ? std::nullopt : std::optional<uint16_t>(static_cast<uint16_t>(n)));
    }
    out << "ok\n";
  } else if (cmd == "set" && w.size() == 4 && needUnits(1)) {
    long long c = 0, v = 0;
    // Values from -32768 to 65535 cover both signed and unsigned 16-bit forms. The cast stores
    // 65535 as -1. A failure on one unit returns after earlier units were already changed.
    if (!toInt(w[2], c, 0) || !toInt(w[3], v, 0) || c < 0 || c > 0xFFFF || v < -32768 || v > 65535)
      return "bad code or value\n";
    for (int d : units)
      if (!slots_.at(d).unit->setSetting(static_cast<uint16_t>(c), static_cast<int16_t>(v)))
        return "not a setting: " + w[2] + "\n";
    out << "ok\n";
  } else if (cmd == "powercycle" && (w.size() == 2 || w.size() == 3) && needUnits(1)) {
    long long ms = 2000;
    // Milliseconds become microseconds for powerCycle, and the default is 2000 ms.
    if (w.size() == 3 && (!toInt(w[2], ms) || ms < 0)) return "bad time: " + w[2] + "\n";
    for (int d : units) powerCycle(d, nowUs, ms * 1000);
    out << "ok\n";
  } else if (cmd == "service" && needUnits(1)) {
    for (int d : units) {
      if (slots_.at(d).unit->serviceLog().empty()) out << "unit " << d << ": no service commands\n";
      for (const ServiceRecord& r : slots_.at(d).unit->serviceLog())
        out << "unit " << d << " " << r.command << " " << hex4(static_cast<int16_t>(r.item)) << " " << hex4(r.value)
            << "\n";
    }
  } else if (cmd == "log") {
    long long n = 20;
    if (w.size() > 1 && (!toInt(w[1], n) || n < 0)) return "bad count\n";
    // Shows the last n entries, or all of them if fewer. A count of 0 prints "no exchanges".
    size_t from = log_.size() > size_t(n) ? log_.size() - size_t(n) : 0;
    if (from == log_.size()) out << "no exchanges\n";
    for (size_t i = from; i < log_.size(); ++i) {
      const LogEntry& e = log_[i];
      char t[32];
      // Times print in milliseconds with three decimals.
      std::snprintf(t, sizeof t, "%.3f", e.timeUs / 1000.0);
      out << t << "ms " << printable(e.request) << " -> "
          << (e.replyUs < 0 ? std::string("(no reply)") : printable(e.reply)) << "\n";
    }
  } else {
    out << "unknown command or unit: " << text << " (try help)\n";
  }
  return out.str();
}

}  // namespace zr750::sim
