#pragma once
// Units on a scripted line: every read answers a value of its own unless told otherwise.

#include "link/Exchange.h"
#include "link/support/ScriptedTransport.h"

#include <QMap>
#include <QPair>
#include <QSet>

namespace zr750::test {

struct FakeUnits {
    enum class Answer { Ack, Nak, Esc, Silent };
    QMap<QPair<int, int>, Answer> special;  // (unit, code) → answer
    QSet<int> deadUnits;
    QMap<QPair<int, int>, int16_t> values;  // (unit, code) → value; default: the code itself
    int16_t revision = 1183;

    QByteArray answer(const QByteArray &r) const {
        const auto q = parseRequest(r);
        if (deadUnits.contains(q.unit)) return {};
        switch (special.value({q.unit, q.code}, Answer::Ack)) {
        case Answer::Nak: return replyFrame(framing::NAK, r, "01");
        case Answer::Esc: return replyFrame(framing::ESC, r);
        case Answer::Silent: return {};
        case Answer::Ack: break;
        }
        if (q.command == 'P' || q.command == 'q') return replyFrame(framing::ACK, r);
        if (q.command == 'a') return replyFrame(framing::ACK, r, hexField(revision));
        const int16_t v = values.value({q.unit, q.code}, int16_t(q.code & 0x7FFF));
        return replyFrame(framing::ACK, r, hexField(v));
    }
};

// (unit, code) of every request the peer saw.
inline QList<QPair<int, int>> requestsSeen(const ScriptedTransport &peer) {
    QList<QPair<int, int>> out;
    for (const auto &r : peer.requests) {
        const auto q = parseRequest(r);
        out << qMakePair(q.unit, int(q.code));
    }
    return out;
}

}  // namespace zr750::test
