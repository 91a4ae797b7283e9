// From the line to a subscriber, on this machine: a peer on a pseudo-terminal answers as the units
// would, the program polls it with its line engine and publishes after each cycle to Debian's
// mosquitto (started on a free port of 127.0.0.1), and a subscriber of its own notes when each unit's
// message arrives. Each cycle carries its own PV, so every unit's message is sent and known.
//
// Measured from the moment the peer has written the reply that ends a cycle (the last unit's last
// item) to the receipt of the cycle's first and of its last unit message; split at the engine's end
// of the cycle (monitorsRefreshed). Once with the broker as installed, once with set_tcp_nodelay.

#include "monitor/LineEngine.h"
#include "link/Framing.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "monitor/MqttPublisher.h"
#include "publish/support/MqttTestKit.h"

#include "support/QtBench.h"
#include "support/RawPty.h"

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zr750;
using Steady = std::chrono::steady_clock;

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double ms(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Answers every read at once (a pty has no wire time, and the interval measured starts after the
// reply anyway): PV is the number of the cycle, everything else 0.
struct PtyPeer {
    int units = 1;
    int master = -1;
    QString slave;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::mutex m;
    std::map<int, Steady::time_point> cycleEnds;  // by cycle number: the last reply written
    int cycle = 0;

    bool open() {
        if (!bench::openRawPty(master, slave)) return false;
        thread = std::thread([this] { run(); });
        return true;
    }
    void run() {
        QByteArray in;
        char buf[256];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) continue;
            in.append(buf, n);
            for (qsizetype cr; (cr = in.indexOf('\r')) >= 0;) {
                const QByteArray req = in.left(cr + 1);
                in.remove(0, cr + 1);
                if (req.size() != 12) continue;
                const int unit = req[1] - 32;
                const QByteArray code = req.mid(4, 4);
                if (unit == 0 && code == "0080") ++cycle;
                const int value = code == "0080" ? 1000 + cycle : 0;
                const QByteArray body = QByteArray(1, framing::ACK) + req.mid(1, 7) +
                                        QByteArray::number(value, 16).toUpper().rightJustified(4, '0') + framing::ETX;
                const QByteArray reply = body + framing::bcc(body) + framing::CR;
                (void)::write(master, reply.constData(), size_t(reply.size()));
                if (unit == units - 1 && code == "003F") {
                    const std::lock_guard lock(m);
                    cycleEnds[1000 + cycle] = Steady::now();
                }
            }
        }
    }
    ~PtyPeer() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (master >= 0) ::close(master);
    }
};

// Notes when each unit message arrives, by the PV it carries (the cycle).
struct TimedSubscriber {
    mosquitto *mosq = nullptr;
    std::mutex m;
    std::map<int, std::vector<Steady::time_point>> arrivals;  // by cycle
    std::atomic<bool> subscribed{false};

    explicit TimedSubscriber(int port) {
        mosquitto_lib_init();
        mosq = mosquitto_new(nullptr, true, this);
        mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_connect_callback_set(mosq, [](mosquitto *c, void *, int rc) {
            if (rc == 0) mosquitto_subscribe(c, nullptr, "bench/units/+", 0);
        });
        mosquitto_subscribe_callback_set(mosq, [](mosquitto *, void *obj, int, int, const int *) {
            static_cast<TimedSubscriber *>(obj)->subscribed = true;
        });
        mosquitto_message_callback_set(mosq, [](mosquitto *, void *obj, const mosquitto_message *msg) {
            const auto at = Steady::now();
            if (msg->retain) return;
            const QByteArray payload(static_cast<const char *>(msg->payload), msg->payloadlen);
            const qsizetype i = payload.indexOf("\"pv\":");
            if (i < 0) return;
            const int pv = payload.mid(i + 5, payload.indexOf(',', i) - i - 5).toInt();
            auto *self = static_cast<TimedSubscriber *>(obj);
            const std::lock_guard lock(self->m);
            self->arrivals[pv].push_back(at);
        });
        mosquitto_connect(mosq, "127.0.0.1", port, 30);
        mosquitto_loop_start(mosq);
    }
    ~TimedSubscriber() {
        mosquitto_disconnect(mosq);
        mosquitto_loop_stop(mosq, false);
        mosquitto_destroy(mosq);
    }
};

// Args: units on the line, seconds of polling, broker without Nagle's algorithm (1) or as installed (0).
void BM_ReplyToSubscriber(benchmark::State &state) {
    const int units = int(state.range(0));
    test::Broker broker(false, state.range(2) ? "set_tcp_nodelay true\n" : "");
    if (!broker.start()) return state.SkipWithError("mosquitto did not start");
    PtyPeer peer;
    peer.units = units;
    if (!peer.open()) return state.SkipWithError("no pty");
    TimedSubscriber sub(broker.port());
    for (int i = 0; i < 500 && !sub.subscribed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!sub.subscribed) return state.SkipWithError("the subscriber did not subscribe");

    ControllerLink link([&](const QString &n) { return n == QLatin1String("ZR750_COM1") ? peer.slave : QString(); });
    link.setLog({});
    link.PortName(QStringLiteral("COM1"));
    link.Speed(QStringLiteral("19200"));
    AppState app;
    app.line.UnitCount = int16_t(units);
    for (auto &spec : app.UnitSpec) spec.InputRange = 0;  // PV shown as the integer it is
    ScriptedPrompts prompts;
    LineEngine engine(app, link, prompts);
    if (!engine.open()) return state.SkipWithError("pty did not open");

    SystemClock clock;
    MqttSettings settings;
    settings.port = broker.port();
    settings.prefix = settings.clientId = QStringLiteral("bench");
    MqttPublisher publisher(settings, clock, {});
    publisher.start();
    for (int i = 0; i < 500 && !publisher.isConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!publisher.isConnected()) return state.SkipWithError("the publisher did not connect");

    std::map<int, Steady::time_point> signalled;  // by cycle: the engine's end of the cycle
    QObject::connect(&engine, &LineEngine::monitorsRefreshed, [&] {
        signalled[app.line.MonitorTable(0x80, 0)] = Steady::now();
        publisher.pollCycleEnded(app);
    });
    for (auto _ : state) {
        engine.startPolling();
        QEventLoop loop;
        QTimer::singleShot(int(state.range(1)) * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    engine.end();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last cycle's messages

    std::vector<double> first, last, toSignal, signalToFirst;
    {
        const std::scoped_lock lock(peer.m, sub.m);
        for (const auto &[cycle, end] : peer.cycleEnds) {
            const auto got = sub.arrivals.find(cycle);
            const auto sig = signalled.find(cycle);
            // Only cycles whose every unit message arrived (not the last one, cut off by the end).
            if (got == sub.arrivals.end() || int(got->second.size()) != units || sig == signalled.end()) continue;
            const auto [lo, hi] = std::minmax_element(got->second.begin(), got->second.end());
            first.push_back(ms(end, *lo));
            last.push_back(ms(end, *hi));
            toSignal.push_back(ms(end, sig->second));
            signalToFirst.push_back(ms(sig->second, *lo));
        }
    }
    state.counters["cycles"] = double(first.size());
    state.counters["first_median_ms"] = percentile(first, 0.5);
    state.counters["first_p99_ms"] = percentile(first, 0.99);
    state.counters["last_median_ms"] = percentile(last, 0.5);
    state.counters["last_p99_ms"] = percentile(last, 0.99);
    state.counters["reply_to_cycle_end_median_ms"] = percentile(toSignal, 0.5);
    state.counters["cycle_end_to_first_median_ms"] = percentile(signalToFirst, 0.5);
}

}  // namespace

BENCHMARK(BM_ReplyToSubscriber)
    ->ArgNames({"units", "seconds", "nodelay"})
    ->Args({2, 30, 0})
    ->Args({2, 30, 1})
    ->Args({32, 60, 0})
    ->Args({32, 60, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) { return zr750::bench::runWithQtCore(argc, argv); }
