// Whatever comes back on the line after a request: the link's framing and reply rules, the
// class the exchange gives it and the value taken out of it.

#include "link/ControllerLink.h"
#include "link/Exchange.h"
#include "link/Framing.h"

#include <cstdlib>

using namespace zr750;

namespace {

// Hands the input out in pieces whose sizes come from the input's first byte.
class FuzzTransport : public Transport {
public:
    QByteArray input;
    int piece = 1;
    bool open(const LineSettings &) override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    bool write(const QByteArray &) override { return true; }
    // The reply arrives in pieces, each one as if the port had signalled it.
    QByteArray read() override {
        QByteArray out = input.left(piece);
        input.remove(0, out.size());
        return out;
    }
    bool settled() const override { return input.isEmpty(); }
    void more() {
        while (!input.isEmpty()) notify();
    }
    void clearInput() override {}
    void clearOutput() override {}
};

Task<void> exchangeInto(Exchanger &ex, int unit, char command, int16_t &cls) {
    cls = co_await ex.exchange(unit, command, 0x0080, command == 'P' ? "0001" : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    static ControllerLink *link = [] {
        auto *l = new ControllerLink(EnvLookup{}, ControllerLink::TransportFactory{});
        l->setLog({});
        l->setTransport(std::make_unique<FuzzTransport>());
        return l;
    }();
    auto *t = static_cast<FuzzTransport *>(link->transport());
    t->piece = 1 + data[0] % 32;
    const char commands[] = {' ', 'P', 'R', 'W'};
    const char command = commands[data[1] % 4];
    t->input = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    LineState line;
    Exchanger ex(*link, line);
    int16_t cls = ReplyNone;
    Task<void> task = exchangeInto(ex, int(data[1] >> 2) % 32, command, cls);
    task.start();
    t->more();
    if (!task.done()) link->cancel();  // what is left would only have waited for the wait to end
    ex.decodeLast();
    const QByteArray &reply = line.LastReply;
    // Nothing, ESC alone, or a whole sound reply: class and echo of our request, ended by ETX.
    if (!reply.isEmpty() && reply != QByteArray(1, framing::ESC)) {
        const QByteArray req =
            framing::request(line.ExchangeRecord.Address, line.ExchangeRecord.SubAddress,
                             line.ExchangeRecord.CommandType, line.ExchangeRecord.DataItem, line.ExchangeRecord.Data);
        const char c = reply[0];
        if (reply.back() != framing::ETX || (c != framing::ACK && c != framing::NAK && c != framing::ESC) ||
            reply.mid(1, 7) != req.mid(1, 7) || cls == ReplyNone)
            std::abort();
    }

    // The frame check alone, on the raw bytes against a read request.
    const QByteArray raw(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QByteArray req = framing::request(" ", " ", " ", "0080", {});
    QByteArray text;
    qsizetype consumed = 0;
    const auto check = framing::checkReply(raw, req, text, &consumed);
    if (consumed < 0 || consumed > raw.size()) std::abort();
    if (check == framing::ReplyCheck::Valid && text.isEmpty()) std::abort();
    return 0;
}
