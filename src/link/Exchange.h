#pragma once
// One exchange with one unit: fill the shared record, hand it to the link, classify and decode the reply.

#include "state/LineState.h"
#include "link/ControllerLink.h"
#include "platform/Task.h"
#include "state/ReceivedSettings.h"

#include <QByteArray>
#include <coroutine>
#include <cstdint>
#include <functional>

namespace zr750 {

// The 16-bit value as exactly four upper-case hexadecimal digits, two's complement.
QByteArray hexField(int n);
// Empty → none, then NAK, ESC, ACK, anything else, tested in this order.
int16_t classifyReply(const QByteArray &reply);
// The data text read as a 16-bit integer ("FFFB" → −5, "" → 0).
int16_t decodeValue(const QByteArray &data);
// The two-digit reason of a NAK reply (without its check characters); empty for anything else.
QByteArray refusalReason(const QByteArray &reply);
// Device number as the address character (0 → blank, 31 → "?").
QByteArray addressField(int unit);

class Exchanger;

// A setting write the unit answered: acknowledged, or refused with its two-digit reason.
struct WriteAnswer {
    int unit = 0;
    uint16_t code = 0;
    int16_t value = 0;
    bool acknowledged = false;
    bool bulk = false;  // one of a whole send's writes, not the queued single write
    QByteArray reason;  // a refusal's reason code, e.g. "02"
};

enum class WriteKind { Single, Bulk };

// One exchange to `co_await`; its value is the reply class. The event loop runs while the reply is
// awaited; an exchange whose outcome is known at once (a closed line) does not wait.
class [[nodiscard]] ExchangeOp {
public:
    ExchangeOp(Exchanger &ex, int unit, char command, uint16_t code, QByteArray data, bool prepare)
        : ex_(ex), unit_(unit), command_(command), code_(code), data_(std::move(data)), prepare_(prepare) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h);
    int16_t await_resume();

private:
    Exchanger &ex_;
    int unit_;
    char command_;
    uint16_t code_;
    QByteArray data_;
    bool prepare_;
};

class Exchanger {
public:
    Exchanger(ControllerLink &link, LineState &line) : link_(link), line_(line) {}

    // Fills the record and exchanges; classifies into ReplyClass and LastReply. `prepare`: set the
    // reply wait and clear both directions first (once for a whole service sequence).
    ExchangeOp exchange(int unit, char command, uint16_t code, const QByteArray &data, bool prepare = true) {
        return ExchangeOp(*this, unit, command, code, data, prepare);
    }
    // Decodes the data of the latest reply into LastValue.
    int16_t decodeLast();

    // Monitor read: ACK → CommError 0 and LastValue; anything else → CommError 1.
    Task<int16_t> standardRead(int unit, uint16_t code);
    // Single-setting write: the caller decides by the class; CommError is left alone.
    Task<int16_t> writeExchange(int unit, uint16_t code, int16_t value, WriteKind kind);
    // Bulk settings read: ACK stores into *dest; ESC or silence → CommError 1; NAK or other → skipped.
    Task<int16_t> settingsRead(int unit, uint16_t code, int16_t *dest);

    ControllerLink &link() { return link_; }
    LineState &line() { return line_; }

    // Every acknowledged settings read and write is kept here.
    void setReceived(ReceivedSettings *received) { received_ = received; }
    // Told of every answered write before `received` takes its value, so it can still see the old one.
    void setWriteObserver(std::function<void(const WriteAnswer &)> observer) { observer_ = std::move(observer); }

private:
    friend class ExchangeOp;
    // Starts the exchange; true when its outcome is known already.
    bool begin(int unit, char command, uint16_t code, const QByteArray &data, bool prepare, std::function<void()> done);
    int16_t classify();

    ControllerLink &link_;
    LineState &line_;
    ReceivedSettings *received_ = nullptr;
    std::function<void(const WriteAnswer &)> observer_;
};

}  // namespace zr750
