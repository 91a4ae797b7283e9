// Publishing to a broker on this machine (Debian's mosquitto, started on a free port):
//  - what cycleCompleted() costs the poll for 32 units, all changed and none changed (Google Benchmark);
//  - publish → message at a subscriber: the median and 99th percentile latency of a unit's message
//    (QoS 0) and of an event (QoS 1);
//  - the CPU of the whole process (the poll's calls and the publisher's thread) for 32 changed units
//    a cycle, as a share of one core at one cycle a second.

#include "platform/Clock.h"
#include "monitor/MqttPublisher.h"
#include "state/AppState.h"
#include "publish/support/MqttTestKit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace zr750;
using namespace std::chrono;

namespace {

std::unique_ptr<test::Broker> broker;

AppState line32() {
    AppState s;
    s.line.UnitCount = 32;
    for (int u = 0; u < 32; ++u) {
        s.UnitSpec[u].InputRange = int16_t(u % 2 ? 6 : 12);
        s.settings.param(0x2E, u) = 2;
        s.line.MonitorTable(0x80, u) = int16_t(1000 + u);
        s.line.MonitorTable(0x83, u) = int16_t(1200 + u);
        s.line.MonitorTable(0x88, u) = 0x09;
    }
    return s;
}

MqttSettings settings(const char *prefix) {
    MqttSettings c;
    c.port = broker->port();
    c.prefix = QString::fromLatin1(prefix);
    c.clientId = QString::fromLatin1(prefix);
    return c;
}

void BM_CycleCompleted32(benchmark::State &st) {
    const bool changed = st.range(0) != 0;
    SystemClock clock;
    MqttPublisher p(settings("bench/cycle"), clock, {});
    p.start();
    AppState s = line32();
    for (auto _ : st) {
        if (changed)
            for (int u = 0; u < 32; ++u) ++s.line.MonitorTable(0x80, u);
        p.cycleCompleted(s);
    }
    st.SetLabel(changed ? "32 units changed" : "nothing changed");
}
BENCHMARK(BM_CycleCompleted32)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

double cpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct Quantiles {
    double median, p99;
};
Quantiles quantiles(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

// Sends one message at a time and waits for it at the subscriber before the next.
void latency(const char *brokerKind) {
    SystemClock clock;
    MqttPublisher p(settings("bench/latency"), clock, {});
    test::Subscriber sub(broker->port(), "bench/latency/#");
    sub.connected();
    p.start();
    for (int i = 0; i < 200 && !p.isConnected(); ++i) std::this_thread::sleep_for(10ms);
    AppState s = line32();
    s.line.UnitCount = 1;
    p.cycleCompleted(s);
    sub.waitFor([](const auto &got) { return got.size() >= 2; });  // status and the first unit
    constexpr int kSamples = 2000;
    std::vector<double> unitMs, eventMs;
    for (int i = 0; i < kSamples; ++i) {
        const size_t before = sub.messages().size();
        ++s.line.MonitorTable(0x80, 0);
        const auto t0 = steady_clock::now();
        p.cycleCompleted(s);
        sub.waitFor([&](const auto &got) { return got.size() > before; });
        unitMs.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
        const auto t1 = steady_clock::now();
        p.historyEvent(clock.now(), 0, QStringLiteral("炉0"), QStringLiteral("Alarm1"), true, QStringLiteral("x"));
        sub.waitFor([&](const auto &got) { return got.size() > before + 1; });
        eventMs.push_back(duration<double, std::milli>(steady_clock::now() - t1).count());
    }
    const Quantiles u = quantiles(unitMs), e = quantiles(eventMs);
    std::printf("latency, publish -> subscriber, %s, %d samples each:\n", brokerKind, kSamples);
    std::printf("  unit (QoS 0):  median %.3f ms, 99th percentile %.3f ms\n", u.median, u.p99);
    std::printf("  event (QoS 1): median %.3f ms, 99th percentile %.3f ms\n", e.median, e.p99);
}

// 32 changed units every cycle, as fast as the subscriber takes them, for a while; the process's CPU
// (the poll's calls and the publisher's thread) per cycle.
void cpuPerCycle() {
    SystemClock clock;
    MqttPublisher p(settings("bench/cpu"), clock, {});
    p.start();
    for (int i = 0; i < 200 && !p.isConnected(); ++i) std::this_thread::sleep_for(10ms);
    AppState s = line32();
    constexpr int kCycles = 2000;
    const double cpu0 = cpuSeconds();
    const auto t0 = steady_clock::now();
    for (int c = 0; c < kCycles; ++c) {
        for (int u = 0; u < 32; ++u) ++s.line.MonitorTable(0x80, u);
        p.cycleCompleted(s);
        // About the pace a broker takes them at; a real cycle of 32 units lasts seconds.
        std::this_thread::sleep_for(1ms);
    }
    const double cpu = cpuSeconds() - cpu0;
    const double wall = duration<double>(steady_clock::now() - t0).count();
    std::printf("CPU for 32 changed units a cycle: %.1f us a cycle (%d cycles, %.2f s CPU in %.2f s)\n",
                cpu / kCycles * 1e6, kCycles, cpu, wall);
    std::printf("  at one cycle a second: %.4f %% of one core\n", cpu / kCycles * 100.0);
    const QByteArray one = unitPayload(s, 17, clock.now());
    std::printf("  a unit's message: %lld bytes of payload, topic %lld bytes\n", qlonglong(one.size()),
                qlonglong(QByteArray("zr750/station-01/units/17").size()));
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (test::mosquittoBinary().isEmpty()) {
        std::fprintf(stderr, "publish_bench: mosquitto is not installed (scripts/install-deps)\n");
        return 1;
    }
    broker = std::make_unique<test::Broker>();
    if (!broker->start()) {
        std::fprintf(stderr, "publish_bench: the broker did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cpuPerCycle();
    latency("mosquitto as installed");
    // Without Nagle's algorithm at the broker, a message right after another to the same subscriber
    // does not wait for that subscriber's delayed acknowledgement.
    broker = std::make_unique<test::Broker>(false, "set_tcp_nodelay true\n");
    if (!broker->start()) return 1;
    latency("mosquitto with set_tcp_nodelay true");
    broker.reset();
    return 0;
}
