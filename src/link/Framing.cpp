/*
 * Builds request frames and checks reply frames on the line. `request` wraps the fields as STX,
 * body, ETX, check digits and CR. `checkReply` finds the first CR, skips noise up to a class
 * character, verifies ETX and the check digits, then compares the echoed address-to-item fields
 * against the request and checks the data shape for the reply class.
 */
#include "link/Framing.h"

namespace zr750::framing {

namespace {
bool isHexUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool allHex(const QByteArray &b) {
    for (char c : b)
        if (!isHexUpper(c)) return false;
    return true;
}
}  // namespace

QByteArray bcc(const QByteArray &bytes) {
    uint8_t x = 0;
    for (char c : bytes) x ^= uint8_t(c);
    // For example, the bytes "AB" (0x41, 0x42) give 0x03, shown as "03".
    return QByteArray::number(x, 16).toUpper().rightJustified(2, '0');
}

QByteArray request(const QByteArray &address, const QByteArray &subAddress, const QByteArray &command,
                   const QByteArray &dataItem, const QByteArray &data) {
    QByteArray body = address + subAddress + command + dataItem + data;
    body += ETX;
    // STX is left out of the check digits and ETX is included.
    return STX + body + bcc(body) + CR;
}

bool isReadCommand(char command) { return command == ' ' || command == 'a'; }

ReplyCheck checkReply(const QByteArray &received, const QByteArray &request, QByteArray &text, qsizetype *consumed) {
    const qsizetype cr = received.indexOf(CR);
    if (cr < 0) return ReplyCheck::Incomplete;
    if (consumed) *consumed = cr + 1;
    // Line noise before the reply is passed over: the reply starts at its class character.
    qsizetype start = -1;
    for (qsizetype i = 0; i < cr; ++i) {
        const char c = received[i];
        if (c == ACK || c == NAK || c == ESC) {
            start = i;
            break;
        }
    }
    // The shortest request is 12 bytes: STX, address, sub-address, command, four item digits, ETX,
    // two check digits, CR.
    if (start < 0 || request.size() < 12) return ReplyCheck::Invalid;
    const QByteArray frame = received.mid(start, cr - start);  // class .. BCC
    // The shortest reply frame without data is 11 bytes, and ETX must sit just before the two
    // check digits.
    if (frame.size() < 11 || frame[frame.size() - 3] != ETX) return ReplyCheck::Invalid;
    const QByteArray body = frame.left(frame.size() - 2);  // class .. ETX
    if (bcc(body) != frame.right(2)) return ReplyCheck::Invalid;
    // Echo of address, sub-address, command and data item.
    if (body.mid(1, 7) != request.mid(1, 7)) return ReplyCheck::Foreign;
    // Data lies between the eight header bytes and the trailing ETX.
    const QByteArray data = body.mid(8, body.size() - 9);
    const char cls = body[0];
    const bool read = isReadCommand(request[3]);
    bool shapeOk = false;
    // A read ACK must carry exactly four hex digits, a write ACK nothing, a NAK exactly two hex
    // digits, and ESC nothing.
    if (cls == ACK) shapeOk = read ? (data.size() == 4 && allHex(data)) : data.isEmpty();
    else if (cls == NAK) shapeOk = data.size() == 2 && allHex(data);
    else shapeOk = data.isEmpty();
    if (!shapeOk) return ReplyCheck::Invalid;
    text = body;
    return ReplyCheck::Valid;
}

}  // namespace zr750::framing
