#pragma once
// Framing of one exchange on the ZR-750 line: requests from the host, replies from a unit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zr750::sim {

inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char ACK = 0x06;
inline constexpr char NAK = 0x15;
inline constexpr char ESC = 0x1B;
inline constexpr char CR = 0x0D;

std::string hex4(int16_t v);  // two's complement, upper case
std::string hex2(int v);
std::optional<uint16_t> parseHex4(std::string_view s);  // upper-case digits only
std::optional<int> parseHex2(std::string_view s);
uint8_t bcc(std::string_view bytes);

// A whole request, STX through CR. data is appended only when given (writes).
std::string makeRequest(int device, char command, uint16_t item, std::optional<int16_t> data = {});

// A request the unit can act on.
struct Request {
  int device = 0;
  char command = ' ';
  uint16_t item = 0;
  int16_t data = 0;  // writes only
  bool isWrite() const { return command == 'P' || command == 'q'; }
};

// The frame between STX and CR of one received request.
struct ParsedFrame {
  int device = -1;                 // -1: no valid address, nobody answers
  std::optional<Request> request;  // empty: the addressed unit answers ESC
};
ParsedFrame parseFrame(std::string_view body);

std::string ackRead(std::string_view echo, int16_t value);  // echo: address..item (7 chars)
std::string ackWrite(std::string_view echo);
std::string nakReply(std::string_view echo, int code);
std::string escReply(std::string_view body);  // echo taken from the request body, blanks where short

// Echo fields (address, sub-address, command, item) of a request.
std::string echoOf(const Request& r);

}  // namespace zr750::sim
