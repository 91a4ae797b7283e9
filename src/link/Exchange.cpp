/*
 * Builds one request to one unit and classifies its answer. `Exchanger::begin` fills the shared
 * `ExchangeRecord` in `LineState` and hands it to the link; the link's completion callback resumes
 * the awaiting coroutine, and `classify` then stores the reply and its class back into
 * `LineState`. The three read and write helpers layer per-unit `CommError` bookkeeping, value
 * decoding and the received-settings store on top of that single exchange.
 */
#include "link/Exchange.h"

#include "link/Framing.h"

namespace zr750 {

// The `int16_t` cast wraps the value to 16 bits before it is shown unsigned, so -5 becomes 0xFFFB,
// giving "FFFB", and 7 gives "0007".
QByteArray hexField(int n) { return QByteArray::number(uint16_t(int16_t(n)), 16).toUpper().rightJustified(4, '0'); }

int16_t classifyReply(const QByteArray &reply) {
    if (reply.isEmpty()) return ReplyNone;
    switch (reply[0]) {
    case framing::NAK: return ReplyNak;
    case framing::ESC: return ReplyEsc;
    case framing::ACK: return ReplyAck;
    default: return ReplyOther;
    }
}

int16_t decodeValue(const QByteArray &data) {
    bool ok = false;
    const uint v = data.toUInt(&ok, 16);
    // Text that does not parse as hexadecimal yields 0; "FFFB" parses as 65531, which the casts
    // turn into -5.
    return ok ? int16_t(uint16_t(v & 0xFFFF)) : int16_t(0);
}

QByteArray refusalReason(const QByteArray &reply) {
    // NAK, address, sub-address, command, item (4), reason (2), ETX; the check characters are gone.
    if (reply.size() != 11 || reply[0] != framing::NAK) return {};
    // Reason digits sit at positions 8 and 9: NAK 0, address 1, sub-address 2, command 3, item 4
    // to 7, ETX 10.
    return reply.mid(8, 2);
}

// Offsetting by 32 maps unit 0 to a space and unit 31 to '?'.
QByteArray addressField(int unit) { return QByteArray(1, char(unit + 32)); }

bool ExchangeOp::await_suspend(std::coroutine_handle<> h) {
    // Returning false keeps the coroutine running when `begin` reports an outcome already known;
    // otherwise the `done` callback resumes it once the link finishes.
    return !ex_.begin(unit_, command_, code_, data_, prepare_, [h] { h.resume(); });
}

int16_t ExchangeOp::await_resume() { return ex_.classify(); }

bool Exchanger::begin(int unit, char command, uint16_t code, const QByteArray &data, bool prepare,
                      std::function<void()> done) {
    auto &rec = line_.ExchangeRecord;
    rec.Address = addressField(unit);
    rec.SubAddress = QByteArray(1, ' ');
    rec.CommandType = QByteArray(1, command);
    rec.DataItem = hexField(code);
    rec.Data = data;
    rec.FrameKind = 2;
    // Clearing both directions before sending drops bytes left from an earlier exchange, so they
    // cannot be taken as this request's reply.
    if (prepare) {
        link_.ReplyWait(200);
        link_.ClearInput();
        link_.ClearOutput();
    }
    return link_.Exchange(rec.Address, rec.SubAddress, rec.CommandType, rec.DataItem, rec.Data, rec.FrameKind,
                          std::move(done));
}

int16_t Exchanger::classify() {
    // `decodeLast` reads `LastReply`, so it must run only after this has stored the new reply.
    line_.LastReply = link_.reply();
    line_.ReplyClass = classifyReply(line_.LastReply);
    return line_.ReplyClass;
}

int16_t Exchanger::decodeLast() {
    // The key that `AnalyzeRequest` derives from the request record tells `ExtractData` where the
    // data sits in the reply.
    const int32_t key = link_.AnalyzeRequest(line_.ExchangeRecord);
    line_.LastValue = decodeValue(link_.ExtractData(line_.LastReply, key));
    return line_.LastValue;
}

Task<int16_t> Exchanger::standardRead(int unit, uint16_t code) {
    const int16_t cls = co_await exchange(unit, ' ', code, {});
    if (cls == ReplyAck) {
        // `at` throws for a unit outside the `CommError` table instead of writing past it.
        line_.CommError.at(unit) = 0;
        decodeLast();
    } else {
        line_.CommError.at(unit) = 1;
    }
    co_return cls;
}

Task<int16_t> Exchanger::writeExchange(int unit, uint16_t code, int16_t value, WriteKind kind) {
    const int16_t cls = co_await exchange(unit, 'P', code, hexField(value));
    decodeLast();
    // Only ACK or NAK counts as an answer: ESC, silence or any other class reaches neither the
    // observer nor the received store.
    if (cls == ReplyAck || cls == ReplyNak) {
        WriteAnswer a{unit, code, value, cls == ReplyAck, kind == WriteKind::Bulk, {}};
        if (cls == ReplyNak) a.reason = refusalReason(line_.LastReply);
        if (observer_) observer_(a);
        // The store runs after the observer, and only on ACK, so a refused value is never kept.
        if (a.acknowledged && received_) received_->store(unit, code, value);
    }
    co_return cls;
}

Task<int16_t> Exchanger::settingsRead(int unit, uint16_t code, int16_t *dest) {
    const int16_t cls = co_await exchange(unit, ' ', code, {});
    if (cls == ReplyAck) {
        line_.CommError.at(unit) = 0;
        const int16_t v = decodeLast();
        if (dest) *dest = v;
        if (received_) received_->store(unit, code, v);
    } else if (cls == ReplyEsc || cls == ReplyNone) {
        line_.CommError.at(unit) = 1;
    }
    co_return cls;
}

}  // namespace zr750
