#pragma once
// An in-memory peer: records every request and answers from a script, without waiting.

#include "link/ControllerLink.h"
#include "link/Framing.h"
#include "link/Transport.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

namespace zr750::test {

class ScriptedTransport : public Transport {
public:
    // Returns the bytes the peer sends back for a request; empty for silence.
    using Responder = std::function<QByteArray(const QByteArray &request)>;

    explicit ScriptedTransport(Responder r = {}) : responder(std::move(r)) {}

    Responder responder;
    QList<QByteArray> requests;
    int clearInputs = 0;
    int clearOutputs = 0;
    int opens = 0;
    // The device is unplugged: an open line fails at its next write, and it cannot be opened.
    bool unplugged = false;

    bool open(const LineSettings &) override {
        ++opens;
        failed_ = false;
        open_ = !unplugged;
        return open_;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool failed() const override { return failed_; }
    QString errorText() const override { return failed_ ? QStringLiteral("/dev/ttyT: gone") : QString(); }
    bool write(const QByteArray &bytes) override {
        if (unplugged) {
            failed_ = open_;
            open_ = false;
            return false;
        }
        requests.append(bytes);
        pending_ = responder ? responder(bytes) : QByteArray();
        return true;
    }
    QByteArray read() override {
        QByteArray out = pending_;
        pending_.clear();
        return out;
    }
    bool settled() const override { return true; }
    void clearInput() override { ++clearInputs; }
    void clearOutput() override { ++clearOutputs; }

private:
    bool open_ = true;
    bool failed_ = false;
    QByteArray pending_;
};

// A reply frame as a unit sends it: class, the request's echo, data, ETX, BCC, CR.
inline QByteArray replyFrame(char cls, const QByteArray &request, const QByteArray &data = {}) {
    QByteArray body = QByteArray(1, cls) + request.mid(1, 7) + data + framing::ETX;
    return body + framing::bcc(body) + framing::CR;
}

// Fields of a request frame, for assertions.
struct ParsedRequest {
    int unit;
    char command;
    uint16_t code;
    QByteArray data;
};

inline ParsedRequest parseRequest(const QByteArray &req) {
    const QByteArray data = req.size() == 16 ? req.mid(8, 4) : QByteArray();
    return {req[1] - 32, req[3], uint16_t(req.mid(4, 4).toUInt(nullptr, 16)), data};
}

inline std::unique_ptr<ControllerLink> linkOver(ScriptedTransport *&peer, ScriptedTransport::Responder r = {}) {
    auto link = std::make_unique<ControllerLink>(EnvLookup{}, ControllerLink::TransportFactory{});
    auto t = std::make_unique<ScriptedTransport>(std::move(r));
    peer = t.get();
    link->setTransport(std::move(t));
    return link;
}

}  // namespace zr750::test
