// A whole unit's settings over the simulated line at 19200 bit/s, compared with the wire time, and a
// full redraw of the settings screen.
// Prints measured / wire time (1.00 is the physical limit) and the redraw time.

#include "support/QtBench.h"
#include "support/RunTask.h"
#include "app/SimTransport.h"
#include "link/ControllerLink.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "settings/DataInit.h"
#include "settings/SettingsModel.h"
#include "settings/SubDisp_Set.h"
#include "settings/SubDisp_Tenkey.h"
#include "settings/Transfer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <memory>

using namespace zr750;

namespace {

// Both the link speed set in open() and the divisor of the wire time: 28 characters of 10 bits are
// 280 bits, which take 280 × 1000 / 19200 ≈ 14.58 ms. With the 1 ms turnaround, each exchange is
// counted as about 15.58 ms.
constexpr int kBaud = 19200;
// Every exchange of a transfer is 28 characters of 10 bits (a read 12 + 16, a write 16 + 12), then
// the unit's turnaround of 1 ms.
constexpr double kExchangeWireMs = 28 * 10.0 * 1000.0 / kBaud + 1.0;

// Holds one simulated unit and the objects stacked on it. They are built in open() in dependency
// order: the link first, then the Exchanger on it, then DataItemOps on the Exchanger, then
// SettingsTransfer on both. Members are destroyed in reverse declaration order, so transfer goes
// before ops, ex and the link it uses.
struct SimLine {
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<AppState> app = std::make_unique<AppState>();
    ScriptedPrompts prompts;
    LinkHooks hooks;
    std::unique_ptr<Exchanger> ex;
    std::unique_ptr<DataItemOps> ops;
    std::unique_ptr<SettingsTransfer> transfer;
    int exchanges = 0;

    bool open() {
        // Only the port name "ZR750_COM1" resolves, to "sim", and the factory answers it with a
        // SimTransport that simulates unit 0 in the demo scenario.
        link = std::make_unique<ControllerLink>(
            [](const QString &n) { return n == QLatin1String("ZR750_COM1") ? QStringLiteral("sim") : QString(); },
            [](const QString &) -> std::unique_ptr<Transport> {
                return std::make_unique<SimTransport>(QStringLiteral("--units 0 --scenario demo"));
            });
        link->PortName(QStringLiteral("COM1"));
        link->Speed(QString::number(kBaud));
        if (!link->OpenLink()) return false;
        // The Exchanger is handed app->line, so the line state is set by hand before it is built:
        // link open, mode Polling, one unit.
        app->line.LinkOpen = true;
        app->line.Mode = LineMode::Polling;
        app->line.UnitCount = 1;
        ex = std::make_unique<Exchanger>(*link, app->line);
        ops = std::make_unique<DataItemOps>(*ex, app->settings, app->edit, prompts, hooks);
        transfer = std::make_unique<SettingsTransfer>(*app, *ex, *ops, prompts, hooks);
        return true;
    }
};

// ratio_to_wire is the measured time over exchanges × 15.58 ms. For example, receive's 1843 + 13 ×
// 11 = 1986 exchanges are about 30.9 s of wire time, so a run of 31.5 s reports about 1.02.
void report(benchmark::State &state, double ms, int exchanges, int failed) {
    state.counters["seconds"] = ms / 1000.0;
    state.counters["exchanges"] = exchanges;
    state.counters["ratio_to_wire"] = ms / (exchanges * kExchangeWireMs);
    state.counters["failed"] = failed;
}

// 1843 settings reads and 13 sweeps of the unit's 11 monitored values.
void BM_ReceiveOneUnit(benchmark::State &state) {
    SimLine s;
    if (!s.open()) return state.SkipWithError("simulated line did not open");
    TransferResult r;
    // The clock spans the whole loop, which runs once because of Iterations(1), so r and the time
    // both belong to that single transfer.
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) r = test::runTask(s.transfer->receive(0));
    report(state, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
           1843 + 13 * 11, r.failed);
}

// 1843 writes, 10 sweeps and the two service sequences (revision 1183: two exchanges each).
void BM_SendOneUnit(benchmark::State &state) {
    SimLine s;
    if (!s.open()) return state.SkipWithError("simulated line did not open");
    // This receive runs before t0, so only the send that follows is timed.
    test::runTask(s.transfer->receive(0));
    TransferResult r;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) r = test::runTask(s.transfer->send(0));
    report(state, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
           1843 + 10 * 11 + 4, r.failed);
}

// Fills eight units with the defaults from Datainitial and shows the screen once, outside the
// loop. Each iteration then redraws it and runs the events the redraw queued.
void BM_SettingsScreenRedraw(benchmark::State &state) {
    auto app = std::make_unique<AppState>();
    app->line.UnitCount = 8;
    Datainitial(app->settings, app->UnitSpec);
    ScriptedPrompts prompts;
    FixedClock clock;
    Services services{prompts, clock};
    SettingsModel model(app->settings, app->edit, app->UnitSpec, prompts);
    SubDisp_Tenkey tenkey(*app, services);
    SubDisp_Set screen(*app, services, model, tenkey);
    screen.refillUnits();
    screen.show();
    for (auto _ : state) {
        screen.SetDispUpDate();
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Each transfer runs once; UseRealTime reports wall time, the same clock the wire ratio compares
// against.
BENCHMARK(BM_ReceiveOneUnit)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendOneUnit)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SettingsScreenRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// Uses the QApplication runner because the redraw benchmark creates widgets.
int main(int argc, char **argv) { return zr750::bench::runWithQt(argc, argv); }
