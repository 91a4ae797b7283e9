#pragma once
// Frames of the line: requests the host sends and the replies it accepts.

#include <QByteArray>
#include <cstdint>

namespace zr750::framing {

constexpr char STX = 0x02, ETX = 0x03, CR = 0x0D, ACK = 0x06, NAK = 0x15, ESC = 0x1B;

// Exclusive-or of the bytes, as two upper-case hexadecimal digits.
QByteArray bcc(const QByteArray &bytes);

QByteArray request(const QByteArray &address, const QByteArray &subAddress, const QByteArray &command,
                   const QByteArray &dataItem, const QByteArray &data);

bool isReadCommand(char command);

enum class ReplyCheck { Incomplete, Valid, Invalid };

// Looks for a whole reply in what arrived so far. On Valid, `text` is Class..ETX without BCC and CR.
ReplyCheck checkReply(const QByteArray &received, const QByteArray &request, QByteArray &text);

// Time that n characters take on the wire (start, 7 data, parity, stop).
inline double charsMicros(int n, int baud) { return baud > 0 ? n * 10.0 * 1e6 / baud : 0.0; }

}  // namespace zr750::framing
