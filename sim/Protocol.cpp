/*
 * Builds and checks the ASCII frames of one exchange. A request is STX, address, blank, command,
 * 4-digit item, optional 4-digit data, ETX, BCC and CR. A reply is ACK, NAK or ESC, the
 * 7-character echo, optional data, ETX, BCC and CR. parseFrame turns a received body into a
 * Request, and echoOf gives the echo that the reply builders send back.
 */
#include "Protocol.h"

#include <cstdio>

namespace zr750::sim {

namespace {
const char kHex[] = "0123456789ABCDEF";

// Only upper-case digits are accepted, so both parsers reject "1a2f".
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The BCC is the XOR of every byte from the class byte through ETX, sent as two hex digits;
// replies carry no STX.
std::string frame(char cls, std::string_view echo, std::string_view data) {
  std::string out;
  out.reserve(16);
  out += cls;
  out += echo;
  out += data;
  out += ETX;
  out += hex2(bcc(out));
  out += CR;
  return out;
}
}  // namespace

// The cast keeps the bit pattern, so -1 becomes "FFFF" and -2 "FFFE".
std::string hex4(int16_t v) {
  auto u = static_cast<uint16_t>(v);
  return {kHex[(u >> 12) & 15], kHex[(u >> 8) & 15], kHex[(u >> 4) & 15], kHex[u & 15]};
}

std::string hex2(int v) { return {kHex[(v >> 4) & 15], kHex[v & 15]}; }

std::optional<uint16_t> parseHex4(std::string_view s) {
  if (s.size() != 4) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return static_cast<uint16_t>(v);
}

std::optional<int> parseHex2(std::string_view s) {
  if (s.size() != 2) return std::nullopt;
  int a = hexDigit(s[0]), b = hexDigit(s[1]);
  if (a < 0 || b < 0) return std::nullopt;
  return a * 16 + b;
}

uint8_t bcc(std::string_view bytes) {
  uint8_t x = 0;
  for (char c : bytes) x ^= static_cast<uint8_t>(c);
  return x;
}

// The address byte is 0x20 plus the unit number, so unit 3 sends '#'. The BCC covers the address
// through ETX, but not STX.
std::string makeRequest(int device, char command, uint16_t item, std::optional<int16_t> data) {
  std::string body;
  body += static_cast<char>(0x20 + device);
  body += ' ';
  body += command;
  body += hex4(static_cast<int16_t>(item));
  if (data) body += hex4(*data);
  body += ETX;
  return std::string(1, STX) + body + hex2(bcc(body)) + CR;
}

ParsedFrame parseFrame(std::string_view body) {
  ParsedFrame f;
  if (body.empty()) return f;
  auto a = static_cast<unsigned char>(body[0]);
  // Only 0x20..0x3F name a unit (0..31). Once the address is readable, every later failure still
  // returns the device, so that unit can answer ESC.
  if (a < 0x20 || a > 0x3F) return f;
  f.device = a - 0x20;
  if (body.size() < 3 || body[1] != ' ') return f;
  char cmd = body[2];
  size_t dataLen;
  if (cmd == ' ' || cmd == 'a') dataLen = 0;
  else if (cmd == 'P' || cmd == 'q') dataLen = 4;
  else return f;
  // address, sub-address, command, item, data, ETX, BCC
  if (body.size() != 3 + 4 + dataLen + 1 + 2) return f;
  // A read body is 10 characters with ETX at index 7; a write adds four data digits, giving 14
  // characters with ETX at 11.
  size_t etx = 7 + dataLen;
  if (body[etx] != ETX) return f;
  auto sum = parseHex2(body.substr(etx + 1, 2));
  if (!sum || *sum != bcc(body.substr(0, etx + 1))) return f;
  auto item = parseHex4(body.substr(3, 4));
  if (!item) return f;
  Request r;
  r.device = f.device;
  r.command = cmd;
  r.item = *item;
  if (dataLen) {
    auto d = parseHex4(body.substr(7, 4));
    if (!d) return f;
    r.data = static_cast<int16_t>(*d);
  }
  f.request = r;
  return f;
}

std::string echoOf(const Request& r) {
  std::string e;
  e += static_cast<char>(0x20 + r.device);
  e += ' ';
  e += r.command;
  e += hex4(static_cast<int16_t>(r.item));
  return e;
}

std::string ackRead(std::string_view echo, int16_t value) { return frame(ACK, echo, hex4(value)); }
std::string ackWrite(std::string_view echo) { return frame(ACK, echo, {}); }
std::string nakReply(std::string_view echo, int code) { return frame(NAK, echo, hex2(code)); }

std::string escReply(std::string_view body) {
  std::string echo;
  // Short bodies are padded with blanks and long ones cut to 7, so the echo keeps its fixed width.
  for (size_t i = 0; i < 7; ++i) echo += i < body.size() ? body[i] : ' ';
  return frame(ESC, echo, {});
}

}  // namespace zr750::sim
