// Logging: composing a row, a due tick (compose and append), a tick with nothing due, and a whole
// day at an interval of one second by a set clock (rows written and memory).

#include "support/QtBench.h"
#include "state/AppState.h"
#include "monitor/DataLogging.h"
#include "monitor/MainDisp.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>

using namespace zr750;

namespace {

// /proc/self/status is read token by token. On the wanted key, the number after it, in kB, is
// returned in MB: 204800 kB gives 200 MB. Any other key skips the rest of its line, up to 4096
// characters. A missing field or an unreadable file gives 0.
double rssMB(const char *field = "VmRSS:") {
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == field) {
            double kb = 0;
            f >> kb;
            return kb / 1024.0;
        }
        f.ignore(1 << 12, '\n');
    }
    return 0;
}

// The clock is set and advanced by hand, so log intervals follow the benchmark's steps and not
// real time. The temporary folder is made current and gets a Logging subfolder before the
// DataLogging object is built.
struct Bench {
    QTemporaryDir dir;
    AppState state;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(0, 0, 0))};
    Services services{prompts, clock};
    std::unique_ptr<MainDisp> main;
    DataLogging *log = nullptr;

    Bench() {
        QDir::setCurrent(dir.path());
        QDir().mkdir(QStringLiteral("Logging"));
        for (int u = 0; u < 32; ++u) {
            // Input ranges cycle 6, 12, 0 across units 0, 1, 2, and so on, so that all three kinds
            // occur among the 32 rows.
            state.UnitSpec[u].InputRange = int16_t(u % 3 == 0 ? 6 : u % 3 == 1 ? 12 : 0);
            state.settings.param(0x2E, u) = 2;
            state.line.MonitorTable(0x80, u) = int16_t(1234 + u);
            state.line.MonitorTable(0x83, u) = int16_t(-567 - u);
        }
        state.line.UnitCount = 32;
        state.line.PolledMask = 0xFFFFFFFFu;  // every unit measured: rows from the start
        main = std::make_unique<MainDisp>(state, services);
        log = new DataLogging(state, services, *main, dir.path());
    }
    // When LoggingActive is set, mnulogin is triggered once more first. Then the file that
    // logFileName names is removed, so each run's line count starts from that file's absence, and
    // mnuLognameD and mnulogin are triggered in that order.
    void start() {
        if (state.logging.LoggingActive) main->mnulogin->trigger();
        QFile::remove(log->logFileName());
        main->mnuLognameD->trigger();
        main->mnulogin->trigger();
        log->tmrLogitv->stop();  // ticks are called directly
    }
};

std::unique_ptr<Bench> g;

// The time is fixed once, so each iteration composes the same row. DoNotOptimize keeps the
// compiler from dropping the unused result.
void BM_RowCompose(benchmark::State &s) {
    const QDateTime t = g->clock.now();
    for (auto _ : s) benchmark::DoNotOptimize(logRow(t, g->state));
}

// Each iteration moves the set clock one second before the tick.
void BM_DueTick(benchmark::State &s) {
    g->start();
    for (auto _ : s) {
        g->clock.advanceSecs(1);
        g->log->tmrLogitv_Timer();
    }
}

// The clock never moves here, so every tick after start sees the same time as the start.
void BM_TickNothingDue(benchmark::State &s) {
    g->start();
    for (auto _ : s) g->log->tmrLogitv_Timer();
}

// 24 h at 1 s, a tick every 200 ms: rows written (the start row included) and memory before and after.
void BM_WholeDayAtOneSecond(benchmark::State &s) {
    // The day starts at the following midnight, a different date from the constructor's clock. At
    // 200 ms steps, 24 h make 86400 / 0.2 = 432000 ticks.
    for (auto _ : s) {
        g->clock.set(QDateTime(QDate(2024, 3, 8), QTime(0, 0, 0)));
        g->start();
        const double before = rssMB();
        const QDateTime end = g->clock.now().addDays(1);
        QDateTime t = g->clock.now();
        while (t < end) {
            t = t.addMSecs(200);
            g->clock.set(t);
            g->log->tmrLogitv_Timer();
        }
        QFile f(g->log->logFileName());
        f.open(QIODevice::ReadOnly);
        qint64 lines = 0;
        while (!f.atEnd()) lines += f.readLine().endsWith("\r\n") ? 1 : 0;
        s.counters["rows"] = double(lines - 2);
        s.counters["rss_before_MB"] = before;
        s.counters["rss_after_MB"] = rssMB();
        // VmHWM is the process's peak since it began, so it also covers the earlier benchmarks in
        // this run.
        s.counters["peak_MB"] = rssMB("VmHWM:");
        // The number of prompts shown during the day, counted through the scripted prompts.
        s.counters["messages"] = double(g->prompts.shown.size());
    }
}

BENCHMARK(BM_RowCompose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DueTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickNothingDue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeDayAtOneSecond)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
    return zr750::bench::runWithQt(
        argc, argv, [] { g = std::make_unique<Bench>(); }, [] { g.reset(); });
}
