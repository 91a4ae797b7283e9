// The line engine as the program runs it, measured from outside:
//  - over a pseudo-terminal, an independent peer answers as 32 units would at 19200 bit/s (it waits the
//    wire time of request and reply and a 1 ms turnaround) and notes when its reply ended and when the
//    next request began: the program's own latency per exchange, the poll cycle against its wire time,
//    and the CPU the program spends polling;
//  - in process, an event posted to the event loop every 10 ms while a full receive runs on the simulated
//    line: how long it waits to be handled.

#include "app/SimTransport.h"
#include "monitor/LineEngine.h"
#include "link/Framing.h"
#include "link/SerialTransport.h"
#include "platform/Prompts.h"

#include "support/QtBench.h"
#include "support/RawPty.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <pty.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <poll.h>
#include <vector>

using namespace zr750;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kBaud = 19200;
constexpr double kCharUs = 10.0 * 1e6 / kBaud;
constexpr double kReadWireMs = 28 * kCharUs / 1000.0 + 1.0;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double cpuMs(int who) {
    rusage r{};
    getrusage(who, &r);
    return r.ru_utime.tv_sec * 1e3 + r.ru_utime.tv_usec / 1e3 + r.ru_stime.tv_sec * 1e3 + r.ru_stime.tv_usec / 1e3;
}

// Answers every read with an ACK after the wire time; notes the gaps the program leaves.
struct PtyPeer {
    int master = -1;
    QString slave;
    std::atomic<bool> stop{false};
    std::vector<double> gapsUs;   // reply's last byte → next request's first byte
    std::vector<double> cycleMs;  // unit 0's first item to the next time it is asked
    double peerCpuMs = 0;
    std::thread thread;

    bool open() {
        if (!bench::openRawPty(master, slave)) return false;
        thread = std::thread([this] { run(); });
        return true;
    }
    void run() {
        QByteArray in;
        Steady::time_point replyEnd{}, cycleStart{};
        bool haveReply = false;
        char buf[256];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) continue;
            const auto now = Steady::now();
            if (haveReply && in.isEmpty() && buf[0] == framing::STX) {
                gapsUs.push_back(std::chrono::duration<double, std::micro>(now - replyEnd).count());
                haveReply = false;
            }
            in.append(buf, n);
            const qsizetype cr = in.indexOf('\r');
            if (cr < 0) continue;
            const QByteArray req = in.left(cr + 1);
            in.remove(0, cr + 1);
            if (req.size() != 12) continue;
            if (req.mid(1, 1) == " " && req.mid(4, 4) == "0080") {
                if (cycleStart != Steady::time_point{})
                    cycleMs.push_back(std::chrono::duration<double, std::milli>(now - cycleStart).count());
                cycleStart = now;
            }
            QByteArray body = QByteArray(1, framing::ACK) + req.mid(1, 7) + "0190" + framing::ETX;
            const QByteArray reply = body + framing::bcc(body) + framing::CR;
            // The request's own wire time has passed by now only on a real line: wait it, the
            // turnaround and the reply's wire time.
            const auto due = now + std::chrono::microseconds(llround((12 + reply.size()) * kCharUs) + 1000);
            std::this_thread::sleep_until(due);
            (void)::write(master, reply.constData(), size_t(reply.size()));
            replyEnd = Steady::now();
            haveReply = true;
        }
        peerCpuMs = cpuMs(RUSAGE_THREAD);
    }
    ~PtyPeer() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (master >= 0) ::close(master);
    }
};

void BM_PollOverPty32Units(benchmark::State &state) {
    PtyPeer peer;
    if (!peer.open()) return state.SkipWithError("no pty");
    ControllerLink link([&](const QString &n) { return n == QLatin1String("ZR750_COM1") ? peer.slave : QString(); });
    link.setLog({});
    link.PortName(QStringLiteral("COM1"));
    link.Speed(QString::number(kBaud));
    AppState app;
    app.line.UnitCount = 32;
    ScriptedPrompts prompts;
    LineEngine engine(app, link, prompts);
    if (!engine.open()) return state.SkipWithError("pty did not open");
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        engine.startPolling();
        QEventLoop loop;
        QTimer::singleShot(int(state.range(0)) * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    engine.end();
    const double seconds = wall.elapsed() / 1000.0;
    peer.stop = true;
    peer.thread.join();
    const double programCpu = cpuMs(RUSAGE_SELF) - cpuBefore - peer.peerCpuMs;
    const double wire = 32 * 11 * kReadWireMs;
    state.counters["latency_median_ms"] = percentile(peer.gapsUs, 0.5) / 1000.0;
    state.counters["latency_p99_ms"] = percentile(peer.gapsUs, 0.99) / 1000.0;
    state.counters["exchanges"] = double(peer.gapsUs.size());
    state.counters["cycle_ratio_to_wire"] = percentile(peer.cycleMs, 0.5) / wire;
    state.counters["cycles"] = double(peer.cycleMs.size());
    state.counters["cpu_percent_of_core"] = 100.0 * programCpu / (seconds * 1000.0);
}

// The floor of the same measurement: a bare loop that sends the next request the moment a reply has
// come (poll, read, write; no Qt), so that the pty and the scheduler's share of the latency is known.
void BM_BareLoopOverPty(benchmark::State &state) {
    PtyPeer peer;
    if (!peer.open()) return state.SkipWithError("no pty");
    const int fd = ::open(peer.slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) return state.SkipWithError("pty did not open");
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    const QByteArray req = framing::request(" ", " ", " ", "0080", {});
    for (auto _ : state) {
        const auto end = Steady::now() + std::chrono::seconds(state.range(0));
        char buf[64];
        while (Steady::now() < end) {
            (void)::write(fd, req.constData(), size_t(req.size()));
            qsizetype got = 0;
            while (got < 16) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 200) <= 0) break;
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                got += n;
            }
        }
    }
    ::close(fd);
    peer.stop = true;
    peer.thread.join();
    state.counters["latency_median_ms"] = percentile(peer.gapsUs, 0.5) / 1000.0;
    state.counters["latency_p99_ms"] = percentile(peer.gapsUs, 0.99) / 1000.0;
}

// An event posted every 10 ms while a full receive of one unit runs at 19200 bit/s.
void BM_EventsDuringReceive(benchmark::State &state) {
    ControllerLink link(
        [](const QString &n) { return n == QLatin1String("ZR750_COM1") ? QStringLiteral("sim") : QString(); },
        [](const QString &) { return std::make_unique<SimTransport>(QStringLiteral("--units 0 --scenario demo")); });
    link.PortName(QStringLiteral("COM1"));
    link.Speed(QString::number(kBaud));
    AppState app;
    app.line.UnitCount = 1;
    ScriptedPrompts prompts;
    LineEngine engine(app, link, prompts);
    if (!engine.open()) return state.SkipWithError("simulated line did not open");
    std::vector<double> waitsMs;
    JobReport report;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&engine, &LineEngine::jobFinished, &loop, [&](const JobReport &r) {
            report = r;
            loop.quit();
        });
        QTimer poster;
        QObject::connect(&poster, &QTimer::timeout, [&] {
            const auto posted = Steady::now();
            QMetaObject::invokeMethod(
                &loop,
                [&, posted] {
                    waitsMs.push_back(std::chrono::duration<double, std::milli>(Steady::now() - posted).count());
                },
                Qt::QueuedConnection);
        });
        poster.start(10);
        engine.startPolling();
        engine.requestReceive(0);
        loop.exec();
    }
    engine.end();
    state.counters["events"] = double(waitsMs.size());
    state.counters["wait_median_ms"] = percentile(waitsMs, 0.5);
    state.counters["wait_p99_ms"] = percentile(waitsMs, 0.99);
    state.counters["wait_max_ms"] = percentile(waitsMs, 1.0);
    state.counters["failed"] = report.received.failed;
}

}  // namespace

BENCHMARK(BM_PollOverPty32Units)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLoopOverPty)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EventsDuringReceive)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) { return zr750::bench::runWithQtCore(argc, argv); }
