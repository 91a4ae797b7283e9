// The trend chart: one tick with all 64 channels, a full re-render of a full long run, the plain
// repaint, the memory a full run holds, and the monitor refresh with the chart attached.
// Run offscreen; QT_SCALE_FACTOR=2 gives the device pixel ratio 2 figures.

#include "support/QtBench.h"
#include "state/AppState.h"
#include "controls/ZRChart.h"
#include "monitor/AllMonitor.h"
#include "monitor/ChartHost.h"
#include "monitor/MainDisp.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace zr750;

namespace {

struct Bench {
    QTemporaryDir dir;  // the chart writes its settings file into the current folder
    AppState state;
    ScriptedPrompts prompts;
    FixedClock clock;
    Services services{prompts, clock};
    std::unique_ptr<ZRChart> chart;

    Bench() {
        QDir::setCurrent(dir.path());
        state.chart.ChartChannelOn.fill(1);
        chart = std::make_unique<ZRChart>(state.chart, state.logging, state.UnitNames, services);
        chart->setChartMaxCh(32);
        chart->resize(1280, 300);
        chart->picCanbus->setFixedSize(870, 270);  // the canvas at 1280 x 800
        chart->show();
        QApplication::processEvents();
    }
    void captions(int i) {
        for (int u = 0; u < 32; ++u) {
            chart->setPvCaption(u, QString::number((i * 7 + u * 13) % 420 - 10));
            chart->setSvCaption(u, QString::number((i + u * 11) % 400) + QStringLiteral(".5"));
        }
    }
    void restart() {
        chart->cmdStop_Click();
        chart->cmdRUN_Click();
        chart->timChart->stop();  // ticks are called directly
    }
    void fill() {
        restart();
        for (int i = 0; i < chart->samples().capacity(); ++i) {
            captions(i);
            chart->timChart_Timer();
        }
    }
};

std::unique_ptr<Bench> g;

void BM_ChartTick64Channels(benchmark::State &s) {
    g->chart->setXScaleLong(true);
    g->restart();
    int i = 0;
    for (auto _ : s) {
        if (g->chart->samples().count() + 1 >= g->chart->samples().capacity()) {
            s.PauseTiming();
            g->restart();
            s.ResumeTiming();
        }
        g->captions(++i);
        g->chart->timChart_Timer();
    }
}

void BM_ChartRenderFullLongRun(benchmark::State &s) {
    g->chart->setXScaleLong(true);
    g->fill();
    for (auto _ : s) g->chart->picCanbus->render();
    s.counters["points"] = double(g->chart->samples().count()) * 64;
    s.counters["store_MB"] = double(g->chart->samples().bytes()) / 1e6;
    s.counters["image_MB"] = double(g->chart->picCanbus->image().sizeInBytes()) / 1e6;
    s.counters["dpr"] = g->chart->picCanbus->image().devicePixelRatio();
}

void BM_ChartRepaint(benchmark::State &s) {
    for (auto _ : s) g->chart->picCanbus->repaint();
}

// The monitor refresh with the chart taking every unit's texts, as a share of the 172 ms cycle.
void BM_RefreshWithChart(benchmark::State &s) {
    AppState &st = g->state;
    MainDisp main(st, g->services);
    AllMonitor mon(st, main);
    st.line.UnitCount = 32;
    attachChart(st, g->services, main, mon);
    main.NameSet();
    main.resize(1280, 800);
    main.show();
    QApplication::processEvents();
    int i = 0;
    std::chrono::steady_clock::duration spent{};
    for (auto _ : s) {
        for (int u = 0; u < 32; ++u) st.line.MonitorTable(0x80, u) = int16_t(1000 + (++i + u) % 300);
        const auto t0 = std::chrono::steady_clock::now();
        mon.CRTAllMon();
        spent += std::chrono::steady_clock::now() - t0;
    }
    const double per = std::chrono::duration<double>(spent).count() / double(s.iterations());
    s.counters["share_of_172ms"] = per / 0.172;
}

BENCHMARK(BM_ChartTick64Channels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartRenderFullLongRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshWithChart)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    return zr750::bench::runWithQt(
        argc, argv, [] { g = std::make_unique<Bench>(); }, [] { g.reset(); });
}
