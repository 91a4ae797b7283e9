// Exchanges through the controller link against the simulated line, compared with the wire time.
//   in process: the port value "sim";  over a pty: the zr750-sim executable.
// Prints exchanges per second and measured / wire time (1.00 is the physical limit).

#include "app/SimTransport.h"
#include "link/SerialTransport.h"
#include "state/AppState.h"
#include "link/ControllerLink.h"
#include "link/DataItems.h"
#include "link/Exchange.h"
#include "monitor/LineEngine.h"
#include "platform/Prompts.h"
#include "support/RunTask.h"

#include "support/QtBench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>
#include <memory>

using namespace zr750;

namespace {

constexpr int kBaud = 19200;
// At 19200 bit/s a 10-bit character takes about 0.52 ms, so kReadWireMs comes to 28 × 10 × 1000 /
// 19200 ≈ 14.58 ms plus this 1 ms, about 15.58 ms per read.
constexpr double kTurnaroundMs = 1.0;
// A read: 12 request and 16 reply characters of 10 bits, then the unit's turnaround.
constexpr double kReadWireMs = 28 * 10.0 * 1000.0 / kBaud + kTurnaroundMs;

// ZR750_SIM_BIN, when set and not empty, names the simulator; otherwise zr750-sim is looked for in
// the folder of the running benchmark executable.
QString simBinary() {
    const QString env = qEnvironmentVariable("ZR750_SIM_BIN");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/zr750-sim") : env;
}

// The resolver answers only the name "ZR750_COM1", with device; any other name gets an empty
// string. The factory gives the in-process SimTransport for "sim" and a SerialTransport for
// anything else, so simOptions matters only for "sim". Both lambdas capture by value, so they keep
// their own copies of device and simOptions after this function returns. A failed OpenLink yields
// null, and the callers then skip the benchmark.
std::unique_ptr<ControllerLink> openLink(const QString &device, const QString &simOptions) {
    auto link = std::make_unique<ControllerLink>(
        [=](const QString &name) -> QString { return name == QLatin1String("ZR750_COM1") ? device : QString(); },
        [=](const QString &dev) -> std::unique_ptr<Transport> {
            if (dev == QLatin1String("sim")) return std::make_unique<SimTransport>(simOptions);
            return std::make_unique<SerialTransport>();
        });
    link->PortName(QStringLiteral("COM1"));
    link->Speed(QString::number(kBaud));
    if (!link->OpenLink()) return nullptr;
    return link;
}

// v is taken by value, so sorting leaves the caller's samples as they are. For an even count the
// upper middle value is used: four samples give index 2. An empty set gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ratio_to_wire: all the time over all the wire time. median_ratio: the typical exchange; it
// leaves out the rare wake-ups that a virtual machine's timer delays by milliseconds.
void runReads(benchmark::State &state, ControllerLink &link) {
    // A fresh LineState for the Exchanger, so no state is left over from an earlier benchmark.
    LineState line;
    Exchanger ex(link, line);
    int failed = 0;
    std::vector<double> each;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            // i % 8 walks units 0 to 7, which matches the simulator's --units 0-7, and i % 11
            // walks the first 11 poll items. Since 8 and 11 share no factor, each unit and item
            // pair comes up once in 88 reads, so 300 reads cover each pair three or four times. A
            // reply other than ReplyAck counts as failed, but its time is still recorded.
            if (test::runTask(ex.standardRead(i % 8, PollItemList[i % 11])) != ReplyAck) ++failed;
            each.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    // ms sums only the timed reads, so the loop's own overhead between reads is left out. For
    // example, 300 reads taking 5000 ms in all give 60 exchanges a second and a ratio_to_wire of
    // 5000 / (300 × 15.58) ≈ 1.07.
    const double ms = std::accumulate(each.begin(), each.end(), 0.0);
    state.counters["exchanges_per_s"] = double(each.size()) / (ms / 1000.0);
    state.counters["ratio_to_wire"] = ms / (double(each.size()) * kReadWireMs);
    state.counters["median_ratio"] = median(each) / kReadWireMs;
    state.counters["failed"] = failed;
}

void BM_ReadsInProcess(benchmark::State &state) {
    auto link = openLink(QStringLiteral("sim"), QStringLiteral("--units 0-7 --scenario demo"));
    if (!link) return state.SkipWithError("simulated line did not open");
    runReads(state, *link);
}

// The simulator is started with --pty, and the first line it writes is taken, trimmed, as the
// device path to open. It gets 5 s to start and 5 s to write that line.
void BM_ReadsOverPty(benchmark::State &state) {
    QProcess sim;
    sim.start(simBinary(), {QStringLiteral("--pty"), QStringLiteral("--units"), QStringLiteral("0-7"),
                            QStringLiteral("--scenario"), QStringLiteral("demo")});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return state.SkipWithError("zr750-sim did not start");
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
    {
        // The inner block destroys the link, which closes the device, before the simulator is
        // killed below.
        auto link = openLink(pty, {});
        if (!link) return state.SkipWithError("pty did not open");
        runReads(state, *link);
    }
    // The simulator gets up to 2 s to exit after the kill.
    sim.closeWriteChannel();
    sim.kill();
    sim.waitForFinished(2000);
}

// Whole poll cycles of 8 units driven by the line engine, as the program runs them.
void BM_PollCycleEightUnits(benchmark::State &state) {
    auto link = openLink(QStringLiteral("sim"), QStringLiteral("--units 0-7 --scenario demo"));
    if (!link) return state.SkipWithError("simulated line did not open");
    AppState app;
    app.line.LinkOpen = true;
    app.line.UnitCount = 8;
    ScriptedPrompts prompts;
    LineEngine engine(app, *link, prompts);
    QEventLoop loop;
    std::vector<double> cycles;
    auto last = std::chrono::steady_clock::now();
    // Each refresh records the time since the previous one, and every fifth refresh ends the event
    // loop, so one benchmark iteration spans five cycles.
    QObject::connect(&engine, &LineEngine::monitorsRefreshed, [&] {
        const auto now = std::chrono::steady_clock::now();
        cycles.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (cycles.size() % 5 == 0) loop.quit();
    });
    engine.startPolling();
    for (auto _ : state) {
        // The clock is reset here, so a wait before the loop runs is not counted in the first
        // cycle.
        last = std::chrono::steady_clock::now();
        loop.exec();
    }
    engine.end();
    cycles.erase(cycles.begin());  // the first one starts mid-cycle
    // One full cycle on the wire: 8 units × 11 reads × 15.58 ms ≈ 1371 ms.
    const double wire = 8 * 11 * kReadWireMs;
    const double ms = std::accumulate(cycles.begin(), cycles.end(), 0.0);
    state.counters["cycle_ms"] = ms / double(cycles.size());
    state.counters["ratio_to_wire"] = ms / (double(cycles.size()) * wire);
    state.counters["median_ratio"] = median(cycles) / wire;
}

}  // namespace

// A single iteration in real time, since most of each exchange is spent waiting on the line, which
// CPU time would not show.
BENCHMARK(BM_ReadsInProcess)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadsOverPty)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PollCycleEightUnits)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) { return zr750::bench::runWithQtCore(argc, argv); }
