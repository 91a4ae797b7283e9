// Fault soak: the poll, the alarm history and queued operator writes against the simulated line,
// in this process, for a day of model time at a high model speed. The line garbles 1 % of the
// replies, one unit is dead, the others are switched off and on, and their alarm and time-signal
// words change under the soak's hand; each change is held until the program has seen it, so the
// history file must tell exactly the changes made.
//
//   zr750-soak [--hours 24] [--speed 200] [--seed 1]
//
// Prints the figures and exits 1 when one of them is wrong.

#include "app/SimTransport.h"
#include "link/ControllerLink.h"
#include "link/DataItems.h"
#include "link/Exchange.h"
#include "monitor/AlarmHistory.h"
#include "monitor/HistoryFile.h"
#include "monitor/PollCycle.h"
#include "support/RunTask.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "settings/WriteQueue.h"
#include "sim/Line.h"
#include "state/AppState.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

using namespace zr750;

namespace {

constexpr int kUnits = 8;
constexpr int kDead = 7;
constexpr int kRepeatCountItem = 31;  // a pattern's repeat count: 0..9999, more is refused

long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Options {
    double hours = 24;
    double speed = 200;
    uint64_t seed = 1;
};

bool parse(int argc, char **argv, Options &o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray k = argv[i];
        const QByteArray v = argv[i + 1];
        bool ok = false;
        if (k == "--hours") o.hours = v.toDouble(&ok);
        else if (k == "--speed") o.speed = v.toDouble(&ok);
        else if (k == "--seed") o.seed = v.toULongLong(&ok);
        if (!ok) return false;
    }
    return argc % 2 == 1 && o.hours > 0 && o.speed > 0;
}

// The history's bits of the two words, by kind (historyEventKinds order).
bool kindBit(const HistoryEventKind &k, uint16_t alarmWord, uint16_t tsWord) {
    return ((k.word == 0x86 ? alarmWord : tsWord) >> k.bit) & 1;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fprintf(stderr, "usage: zr750-soak [--hours H] [--speed S] [--seed N]\n");
        return 2;
    }
    QTemporaryDir dir;
    AppState st;
    ScriptedPrompts prompts;
    SystemClock clock;
    Services services{prompts, clock};
    st.HistoryFilePath = dir.filePath(QStringLiteral("His_soak.txt"));
    if (!writeHistoryHeader(st.HistoryFilePath, clock.now())) return 2;
    for (int u = 0; u < kUnits; ++u) st.UnitNames[u].Name = QStringLiteral("U%1").arg(u);

    const QString simOptions =
        QStringLiteral("--units 0-7 --bitrate 19200 --speed %1 --seed %2").arg(opt.speed).arg(opt.seed);
    ControllerLink link(
        [&](const QString &n) { return n == QLatin1String("ZR750_COM1") ? QStringLiteral("sim") : QString(); },
        [&](const QString &) { return std::make_unique<SimTransport>(simOptions); });
    link.PortName(QStringLiteral("COM1"));
    if (!link.OpenLink()) return 2;
    auto *sim = static_cast<SimTransport *>(link.transport());
    sim::Line &line = *sim->line();
    st.line.LinkOpen = true;
    st.line.UnitCount = kUnits;
    st.line.Mode = LineMode::Polling;

    LinkHooks hooks;
    Exchanger ex(link, st.line);
    DataItemOps ops(ex, st.settings, st.edit, prompts, hooks);
    AlarmHistory history(st, services);
    hooks.statusChanged = [&](int u) { history.AlarmChk(u); };
    int cycles = 0;
    hooks.refreshMonitors = [&] { ++cycles; };
    PollCycle poll(st, ex, ops, hooks);

    std::mt19937_64 rng(opt.seed);
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    // Every unit's words are the soak's from the start, so that only the soak changes them.
    std::array<uint16_t, kUnits> alarmWord{}, tsWord{};
    for (int u = 0; u < kUnits; ++u) {
        line.unit(u)->forceAlarmWord(0);
        line.unit(u)->forceTimeSignals(0);
        line.faults(u).garble = 0.01;
    }
    line.faults(kDead).dead = true;
    // The true transitions, per unit and kind: the on/off sequence.
    std::map<std::pair<int, int>, std::vector<bool>> made;
    const auto &kinds = historyEventKinds();
    const auto seen = [&](int u) {
        for (size_t i = 0; i < kinds.size(); ++i)
            if ((st.AlarmState[u][i] == -1) != kindBit(kinds[i], alarmWord[u], tsWord[u])) return false;
        return true;
    };

    struct WriteWatch {
        PendingWrite rec;
        qsizetype promptsBefore;
    };
    std::optional<WriteWatch> watching;
    long writesQueued = 0, writesAcked = 0, writesRefused = 0, writesLost = 0;
    const auto settle = [&] {
        if (!watching || st.edit.Pending) return;
        const bool message =
            prompts.shown.size() > watching->promptsBefore && prompts.shown.last().text == kWriteRefusedText;
        const bool acked = line.unit(watching->rec.Unit)->setting(watching->rec.Code) == watching->rec.Value;
        if (message) ++writesRefused;
        else if (acked) ++writesAcked;
        else ++writesLost;
        watching.reset();
    };

    long powerCycles = 0;
    const double modelEnd = opt.hours * 3600;
    const auto wallStart = std::chrono::steady_clock::now();
    long rssStart = -1;
    std::vector<long> rssByHour;
    long ticks = 0;
    int lastCycle = 0;
    while (line.unit(0)->modelTime() < modelEnd) {
        test::runTask(poll.step());
        ++ticks;
        settle();
        // An operator write now and then; one in ten out of range, to be refused.
        if (!watching && chance(0.02)) {
            const int u = pick(0, kDead - 1);
            const int16_t value = int16_t(chance(0.1) ? pick(10000, 12000) : pick(0, 9999));
            if (const auto rec = makeWrite(u, kRepeatCountItem, pick(0, 9), 0, value)) {
                if (queueWrite(st.settings, st.edit, st.line, *rec)) {
                    watching = WriteWatch{*rec, prompts.shown.size()};
                    ++writesQueued;
                }
            }
        }
        if (cycles == lastCycle) continue;
        lastCycle = cycles;
        if (cycles == 2) rssStart = rssKb();
        const int hour = int(line.unit(0)->modelTime() / 3600);
        if (hour >= int(rssByHour.size())) rssByHour.push_back(rssKb());

        // Once a cycle: new alarm and time-signal states where the last ones have been seen.
        for (int u = 0; u < kUnits; ++u) {
            if (u == kDead || !seen(u) || !chance(0.5)) continue;
            const uint16_t oldA = alarmWord[u], oldT = tsWord[u];
            if (chance(0.5)) alarmWord[u] ^= uint16_t(1u << pick(2, 8));
            else tsWord[u] ^= uint16_t(1u << pick(0, 7));
            for (size_t i = 0; i < kinds.size(); ++i)
                if (kindBit(kinds[i], oldA, oldT) != kindBit(kinds[i], alarmWord[u], tsWord[u]))
                    made[{u, int(i)}].push_back(kindBit(kinds[i], alarmWord[u], tsWord[u]));
            line.unit(u)->forceAlarmWord(alarmWord[u]);
            line.unit(u)->forceTimeSignals(tsWord[u]);
        }
        // A unit switched off for 1 to 5 s now and then.
        if (chance(0.2)) {
            line.powerCycle(pick(0, kDead - 1), sim->nowUs(), pick(1000, 5000) * 1000);
            ++powerCycles;
        }
    }
    // No more changes: the last write gets its answer and the last states are seen (a few cycles).
    const auto allSeen = [&] {
        for (int u = 0; u < kUnits; ++u)
            if (u != kDead && !seen(u)) return false;
        return true;
    };
    for (const int endCycle = cycles + 5; (watching || !allSeen()) && cycles < endCycle;) {
        test::runTask(poll.step());
        settle();
    }
    const long rssEnd = rssKb();
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    // The history file against the changes made.
    QFile f(st.HistoryFilePath);
    if (!f.open(QIODevice::ReadOnly)) return 2;
    const QList<QByteArray> lines = f.readAll().split('\n');
    std::map<std::pair<int, int>, std::vector<bool>> written;
    long historyLines = 0, unknownLines = 0;
    for (qsizetype n = 2; n < lines.size(); ++n) {
        const QByteArray l = lines[n].trimmed();
        if (l.isEmpty()) continue;
        ++historyLines;
        const QList<QByteArray> fields = l.mid(1, l.size() - 2).split('"');  // time , name , text
        bool known = false;
        if (fields.size() == 5) {
            const int u = fields[2].mid(1).toInt();
            const QString text = text::fromSjisLossy(fields[4]);
            for (size_t i = 0; i < kinds.size(); ++i) {
                if (text == kinds[i].onText || text == kinds[i].offText) {
                    written[{u, int(i)}].push_back(text == kinds[i].onText);
                    known = true;
                }
            }
        }
        if (!known) ++unknownLines;
    }
    long transitions = 0;
    for (const auto &[k, v] : made) transitions += long(v.size());
    long mismatches = 0;
    const auto show = [](const std::vector<bool> &v) {
        std::string s;
        for (bool b : v) s += b ? '1' : '0';
        return s;
    };
    for (const auto &[k, v] : made) {
        if (written[k] == v) continue;
        if (++mismatches <= 5)
            std::printf("differs           unit %d %s: made %s, written %s\n", k.first, kinds[size_t(k.second)].name,
                        show(v).c_str(), show(written[k]).c_str());
    }
    for (const auto &[k, v] : written)
        if (!made.count(k) && !v.empty()) ++mismatches;

    std::printf("model time        %.1f h at speed %.0f, %.0f s wall, %ld ticks, %d poll cycles\n",
                line.unit(0)->modelTime() / 3600, opt.speed, wallS, ticks, cycles);
    std::printf("faults            1 %% of replies garbled, unit %d dead, %ld switch-offs\n", kDead, powerCycles);
    std::printf("crashes           0 (the run ended normally)\n");
    std::printf("writes            %ld queued: %ld ACK, %ld refused with the message, %ld neither\n", writesQueued,
                writesAcked, writesRefused, writesLost);
    std::printf(
        "history           %ld lines, %ld true transitions, %ld (unit, kind) sequences differ, "
        "%ld unreadable lines\n",
        historyLines, transitions, mismatches, unknownLines);
    std::printf("RSS               %ld kB after two cycles, %ld kB at the end; by model hour:", rssStart, rssEnd);
    for (long r : rssByHour) std::printf(" %ld", r);
    std::printf("\n");
    const bool ok = writesLost == 0 && mismatches == 0 && unknownLines == 0 && historyLines == transitions &&
                    rssEnd <= rssStart + 2048;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
