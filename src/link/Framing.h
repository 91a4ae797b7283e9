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

// Foreign: a sound frame that answers another request (a late reply from a slow unit); it is
// passed over and the wait goes on for ours.
enum class ReplyCheck { Incomplete, Valid, Invalid, Foreign };

// Looks at the first whole frame in what arrived so far. On Valid, `text` is Class..ETX without
// BCC and CR. `consumed` is the length of the frame looked at, up to and including its CR.
ReplyCheck checkReply(const QByteArray &received, const QByteArray &request, QByteArray &text,
                      qsizetype *consumed = nullptr);

// Time that n characters take on the wire (start, 7 data, parity, stop).
inline double charsMicros(int n, int baud) { return baud > 0 ? n * 10.0 * 1e6 / baud : 0.0; }

}  // namespace zr750::framing
