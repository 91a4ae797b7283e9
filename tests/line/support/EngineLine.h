/*
 * Runs whole jobs against simulated units that answer at once, with no real port or wire time.
 * InstantSim is a Transport that passes each written request straight into an in-process sim::Line
 * and keeps the reply for the next read. It moves a private microsecond clock forward by the
 * request's wire time, and then to the reply's due time. EngineLine gives one to the
 * ControllerLink as its transport, marks the line open with the given unit count, and builds a
 * LineEngine whose jobFinished reports it collects. finishJob starts polling and pumps the event
 * loop until the wanted report arrives or 60 s pass.
 */
#pragma once
// The line's owner over units of the simulator that answer at once, for tests of whole jobs.

#include "monitor/LineEngine.h"
#include "link/support/FakeUnits.h"
#include "platform/Prompts.h"
#include "sim/Line.h"
#include "sim/Unit.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace zr750::test {

// Units of the simulator that answer at once: every exchange takes its wire time on a clock of its own.
class InstantSim : public Transport {
public:
    explicit InstantSim(std::vector<int> units) : line_(config(std::move(units))) {}
    // Opening always succeeds and sets the flag; the line settings are ignored.
    bool open(const LineSettings &) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray &bytes) override {
        requests.append(bytes);
        line_.receive(std::string_view(bytes.constData(), size_t(bytes.size())), now_);
        // The clock moves by the request's wire time, then forward to when the next output is due
        // (a negative value means none), so takeOutput at now_ returns the whole reply.
        now_ += line_.wireUs(size_t(bytes.size()));
        if (const int64_t due = line_.nextOutputUs(); due >= 0) now_ = std::max(now_, due);
        const std::string out = line_.takeOutput(now_);
        pending_ = QByteArray(out.data(), qsizetype(out.size()));
        return true;
    }
    // The stored reply is handed out once; further reads return empty until the next write.
    QByteArray read() override { return std::exchange(pending_, {}); }
    // Nothing is buffered apart from pending_, so the link always counts as settled and the
    // clearing calls have nothing to do.
    bool settled() const override { return true; }
    void clearInput() override {}
    void clearOutput() override {}
    sim::Unit &unit(int d) { return *line_.unit(d); }

    QList<QByteArray> requests;

private:
    static sim::LineConfig config(std::vector<int> units) {
        sim::LineConfig c;
        c.units = std::move(units);
        return c;
    }
    sim::Line line_;
    int64_t now_ = 0;
    bool open_ = true;
    QByteArray pending_;
};

struct EngineLine {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    ControllerLink link{EnvLookup{}, ControllerLink::TransportFactory{}};
    ScriptedPrompts prompts;
    std::unique_ptr<LineEngine> engine;
    InstantSim *sim = nullptr;
    QList<JobReport> reports;

    explicit EngineLine(std::vector<int> units, int unitCount) {
        ensureEventLoop();
        auto t = std::make_unique<InstantSim>(std::move(units));
        // The raw pointer is taken before ownership moves to the link, so tests can still reach
        // requests and the simulated units.
        sim = t.get();
        link.setTransport(std::move(t));
        state->line.LinkOpen = true;
        state->line.UnitCount = int16_t(unitCount);
        engine = std::make_unique<LineEngine>(*state, link, prompts);
        QObject::connect(engine.get(), &LineEngine::jobFinished, [this](const JobReport &r) { reports << r; });
    }
    // Runs the line until the `n`th job has been reported; its report.
    JobReport finishJob(int n = 1) {
        engine->startPolling();
        // processEvents blocks up to 50 ms per pass. If the deadline passes first, the EXPECT
        // fails and value() returns a default-constructed JobReport.
        QDeadlineTimer deadline(60000);
        while (reports.size() < n && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_GE(reports.size(), n);
        return reports.value(n - 1);
    }
};

}  // namespace zr750::test
