// One monitor refresh against the shortest poll cycle (one unit, 11 reads at 19200 bit/s, about 172 ms).
// The share column is the refresh time divided by 172 ms; it must stay below 0.02.

#include "support/QtBench.h"
#include "state/AppState.h"
#include "monitor/AllMonitor.h"
#include "monitor/MainDisp.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace zr750;

namespace {

constexpr double kShortestCycleSeconds = 0.172;

struct Bench {
    AppState state;
    ScriptedPrompts prompts;
    FixedClock clock;
    Services services{prompts, clock};
    MainDisp main{state, services};
    AllMonitor mon{state, main};

    Bench() {
        state.line.UnitCount = 32;
        for (int u = 0; u < 32; ++u) {
            state.UnitSpec[u].InputRange = int16_t(u % 2 ? 6 : 0);
            state.UnitSpec[u].TimeSignalNone = 0;
            state.UnitSpec[u].LoopAlarmNone = 0;
            state.UnitSpec[u].Alarm2Type = 1;
            state.settings.param(0x1C, u) = 100;
            state.settings.param(39, u) = 8000;
        }
        main.NameSet();
        main.cmbName->setCurrentIndex(5);
        main.resize(1280, 800);
        main.show();
        QApplication::processEvents();
    }
    // One poll cycle's worth of change: every PV, SV and time moves; with churn also every lamp and mode.
    void tick(int i, bool churn) {
        auto &m = state.line.MonitorTable;
        for (int u = 0; u < 32; ++u) {
            m(0x80, u) = int16_t(1000 + (i + u) % 300);
            m(0x81, u) = int16_t((i * 7 + u) % 1000);
            m(0x83, u) = int16_t(1100 + (i + 2 * u) % 200);
            m(0x84, u) = int16_t(i % 6000);
            if (churn) {
                m(0x86, u) = int16_t((i + u) & 0x1FF);
                m(0x87, u) = int16_t((i * 3 + u) & 0xFF);
                m(0x88, u) = int16_t((i + u) & 0x3F);
                m(0x85, u) = int16_t((i + u) & 0x99);
            } else {
                m(0x88, u) = 0x09;
            }
        }
    }
    void page(int tab1, int tab2) {
        main.SSTab2->setCurrentIndex(tab2);
        main.SSTab1->setCurrentIndex(tab1);
        QApplication::processEvents();
    }
};

// Made after and destroyed before the application object.
std::unique_ptr<Bench> g_bench;

// The time of the refresh alone (the table changes are left out) as a share of the shortest cycle.
void run(benchmark::State &state, int tab1, int tab2, bool churn, bool paint) {
    Bench &b = *g_bench;
    b.page(tab1, tab2);
    int i = 0;
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        b.tick(++i, churn);
        const auto t0 = std::chrono::steady_clock::now();
        b.mon.CRTAllMon();
        if (paint) QApplication::processEvents();
        spent += std::chrono::steady_clock::now() - t0;
    }
    const double perRefresh = std::chrono::duration<double>(spent).count() / double(state.iterations());
    state.counters["refresh_us"] = perRefresh * 1e6;
    state.counters["share_of_172ms"] = perRefresh / kShortestCycleSeconds;
}

// The multi-channel tab: 32 compact frames and the eight detailed frames of the group tab.
void BM_Refresh32Units(benchmark::State &s) { run(s, 0, 0, false, false); }
// Worst case: every lamp, colour and mode of every unit flips each cycle.
void BM_Refresh32UnitsEveryLampChanging(benchmark::State &s) { run(s, 0, 0, true, false); }
// For information: the refresh plus the repaint it causes, which the event loop does after it.
void BM_Refresh32UnitsWithRepaint(benchmark::State &s) { run(s, 0, 0, false, true); }
void BM_RefreshSingleChannel(benchmark::State &s) { run(s, 1, 0, true, false); }

BENCHMARK(BM_Refresh32Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh32UnitsEveryLampChanging)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh32UnitsWithRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshSingleChannel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    return zr750::bench::runWithQt(
        argc, argv, [] { g_bench = std::make_unique<Bench>(); }, [] { g_bench.reset(); });
}
