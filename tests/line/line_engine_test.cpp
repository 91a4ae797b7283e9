// The line's one owner: its modes, the requests it takes in each, and jobs that windows ask for while
// another job owns the line.

#include "monitor/LineEngine.h"
#include "line/support/EngineLine.h"
#include "link/support/FakeUnits.h"
#include "platform/Prompts.h"
#include "settings/WriteQueue.h"
#include "sim/Line.h"
#include "sim/Unit.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

using namespace zr750;
using namespace zr750::test;

namespace {

using M = LineMode;
using E = LineEvent;
using A = LineEngine::Answer;

TEST(LineEngine, TransitionTable) {
    const std::map<std::pair<M, E>, M> allowed = {
        {{M::Starting, E::BeginStartupRead}, M::StartupRead},
        {{M::Starting, E::StartPolling}, M::Polling},
        {{M::StartupRead, E::JobEnded}, M::Starting},
        {{M::Polling, E::BeginTransfer}, M::Transfer},
        {{M::Polling, E::BeginCopy}, M::Copy},
        {{M::Transfer, E::Abort}, M::Aborting},
        {{M::Transfer, E::JobEnded}, M::Polling},
        {{M::Copy, E::Abort}, M::Aborting},
        {{M::Copy, E::JobEnded}, M::Polling},
        {{M::Aborting, E::JobEnded}, M::Polling},
    };
    const M modes[] = {M::Starting, M::StartupRead, M::Polling, M::Transfer, M::Copy, M::Aborting, M::Ending};
    const E events[] = {E::BeginStartupRead, E::StartPolling, E::BeginTransfer, E::BeginCopy, E::Abort,
                        E::JobEnded,         E::End};
    for (M m : modes)
        for (E e : events) {
            std::optional<M> expect;
            if (e == E::End) expect = m == M::Ending ? std::nullopt : std::optional(M::Ending);
            else if (auto it = allowed.find({m, e}); it != allowed.end()) expect = it->second;
            EXPECT_EQ(lineTransition(m, e), expect) << lineModeName(m) << " / event " << int(e);
        }
}

struct Seen {
    int unit;
    char command;
    uint16_t code;
};

QList<Seen> seen(const QList<QByteArray> &requests, qsizetype from = 0) {
    QList<Seen> out;
    for (qsizetype i = from; i < requests.size(); ++i) {
        const auto q = parseRequest(requests[i]);
        out << Seen{q.unit, q.command, q.code};
    }
    return out;
}

bool isSettingsRead(const Seen &s) {
    return s.command == ' ' && !MonitorTableT::isMonitorCode(s.code) && s.code != 0x0C && s.code != 0x3F;
}

TEST(LineEngine, RequestsRefusedOrDeferredInEachMode) {
    const struct {
        M mode;
        LineJob job;
        A unitRead, transfer;
    } cases[] = {
        {M::Starting, LineJob::None, A::Deferred, A::Refused},
        {M::StartupRead, LineJob::StartupRead, A::Deferred, A::Refused},
        {M::Polling, LineJob::None, A::Accepted, A::Accepted},
        {M::Transfer, LineJob::Send, A::Deferred, A::Refused},
        {M::Transfer, LineJob::UnitRead, A::Deferred, A::Refused},
        {M::Copy, LineJob::Copy, A::Deferred, A::Refused},
        {M::Aborting, LineJob::Receive, A::Deferred, A::Refused},
        {M::Ending, LineJob::None, A::Refused, A::Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(lineModeName(c.mode));
        const auto fresh = [&] {
            auto f = std::make_unique<EngineLine>(std::vector<int>{0, 1}, 2);
            f->state->line.Mode = c.mode;
            f->state->line.Job = c.job;
            return f;
        };
        EXPECT_EQ(fresh()->engine->requestUnitRead(1), c.unitRead);
        EXPECT_EQ(fresh()->engine->requestReceive(1), c.transfer);
        EXPECT_EQ(fresh()->engine->requestSend(1), c.transfer);
        EXPECT_EQ(fresh()->engine->requestCopy(0, 1), c.transfer);
    }
    // Nothing to read for a unit read before; one job at a time.
    EngineLine f({0, 1}, 2);
    f.state->line.Mode = M::Polling;
    f.state->line.SettingsReadMask = 2;
    EXPECT_EQ(f.engine->requestUnitRead(1), A::Refused);
    EXPECT_EQ(f.engine->requestReceive(0), A::Accepted);
    EXPECT_EQ(f.engine->requestSend(0), A::Refused);
    EXPECT_EQ(f.state->line.Mode, M::Transfer);
    EXPECT_EQ(transferMode(f.state->line, f.state->edit), TransferReceive);
}

// A unit chosen in the main window while a job owns the line: its read never runs between the job's
// exchanges; it runs after the job, or not at all.
TEST(LineEngine, UnitChosenDuringACopyOrASendWaitsForTheJob) {
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy 0 -> 6" : "send 6");
        EngineLine f({0, 1, 2, 3, 4, 5, 6}, 7);
        f.state->line.Mode = M::Polling;
        // The units hold different programs.
        f.sim->unit(0).setSetting(0x1000, 1234);
        f.sim->unit(0).setSetting(0x2000, 77);
        f.sim->unit(6).setSetting(0x1000, 555);
        int jobs = 0;
        if (!copy) {
            // The tables hold unit 6's settings with one edit, not read from it as far as the screens know
            // (as after a file load).
            ASSERT_EQ(f.engine->requestReceive(6), A::Accepted);
            f.finishJob(++jobs);
            f.state->settings.StepTable[6][0][0][0] = 1300;
            f.state->line.SettingsReadMask = 0;
            f.sim->requests.clear();
        }
        int chosenAt = -1;
        QObject::connect(f.engine.get(), &LineEngine::jobProgress, [&](int done, int total) {
            if (chosenAt < 0 && done * 100 >= total * 57) {
                chosenAt = int(f.sim->requests.size());
                EXPECT_EQ(f.engine->requestUnitRead(6), A::Deferred);
            }
        });
        ASSERT_EQ(copy ? f.engine->requestCopy(0, 6) : f.engine->requestSend(6), A::Accepted);
        const JobReport r = f.finishJob(++jobs);
        ASSERT_GT(chosenAt, 0);
        EXPECT_FALSE(r.aborted);
        EXPECT_EQ(r.sent.failed, 0);
        EXPECT_EQ(r.sent.done, SettingsTransfer::sendItemCount());
        const auto during = seen(f.sim->requests);
        qsizetype lastWrite = 0;
        for (qsizetype i = 0; i < during.size(); ++i)
            if (during[i].command == 'P') lastWrite = i;
        for (qsizetype i = chosenAt; i < lastWrite; ++i)
            EXPECT_FALSE(during[i].unit == 6 && isSettingsRead(during[i])) << "read of unit 6 inside the job at " << i;
        if (copy) {
            for (const auto &s : during)
                if (s.command == 'P' && s.code != 0x0000) {
                    EXPECT_EQ(f.sim->unit(6).setting(s.code), f.sim->unit(0).setting(s.code)) << std::hex << s.code;
                }
            EXPECT_EQ(f.sim->unit(6).setting(0x1000), 1234);
        } else {
            EXPECT_EQ(f.sim->unit(6).setting(0x1000), 1300);
        }
        // After the job the read runs if the unit is still unread then, and reads what the unit now holds;
        // a copy that sent everything leaves nothing to read.
        if (copy) {
            EXPECT_TRUE(f.state->line.SettingsReadMask & unitBit(6));
        } else {
            EXPECT_EQ(f.finishJob(++jobs).job, LineJob::UnitRead);
        }
        EXPECT_EQ(f.state->settings.StepTable[6][0][0][0], copy ? 1234 : 1300);
    }
}

// The job that owns the line stops before its next exchange, and its report counts what it did.
TEST(LineEngine, AbortEndsTheOwningJobAndItsCountsAreTrue) {
    const struct {
        LineJob job;
        int abortAt;
    } cases[] = {{LineJob::Send, 300}, {LineJob::Receive, 40}, {LineJob::Copy, 2500}, {LineJob::UnitRead, 15}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.job));
        EngineLine f({0, 1}, 2);
        f.state->line.Mode = M::Polling;
        qsizetype abortedAt = -1;
        QObject::connect(f.engine.get(), &LineEngine::jobProgress, [&](int done, int) {
            if (done == c.abortAt) {
                f.engine->abort();
                abortedAt = f.sim->requests.size();
            }
        });
        A a = A::Refused;
        switch (c.job) {
        case LineJob::Send: a = f.engine->requestSend(1); break;
        case LineJob::Receive: a = f.engine->requestReceive(1); break;
        case LineJob::Copy: a = f.engine->requestCopy(0, 1); break;
        default: a = f.engine->requestUnitRead(1); break;
        }
        ASSERT_EQ(a, A::Accepted);
        const qsizetype before = f.sim->requests.size();
        const JobReport r = f.finishJob();
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(f.state->line.Mode, M::Polling);
        EXPECT_EQ(f.state->line.Job, LineJob::None);
        // Nothing of the job after the abort: at most the poll's own reads follow.
        const auto rs = seen(f.sim->requests, abortedAt);
        for (const auto &s : rs) EXPECT_FALSE(s.command == 'P' || isSettingsRead(s));
        int writes = 0;
        for (const auto &s : seen(f.sim->requests, before)) writes += s.command == 'P' && s.code != 0;
        EXPECT_EQ(writes, r.sent.done);
    }
}

// The program ended in the middle of a send: no exchange after it, and one line on standard error says how
// far the send got (the unit holds part of its new settings).
TEST(LineEngine, EndDuringASendSaysHowFarItGot) {
    EngineLine f({0, 1}, 2);
    f.state->line.Mode = M::Polling;
    qsizetype endedAt = -1;
    QObject::connect(f.engine.get(), &LineEngine::jobProgress, [&](int done, int) {
        if (done == 500) {
            testing::internal::CaptureStderr();
            f.engine->end();
            endedAt = f.sim->requests.size();
        }
    });
    ASSERT_EQ(f.engine->requestSend(1), A::Accepted);
    f.engine->startPolling();
    QDeadlineTimer deadline(10000);
    while (endedAt < 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_GE(endedAt, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ended during a send to unit 1: 500 of 1843 settings sent"), std::string::npos) << err;
    QDeadlineTimer settle(300);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(f.sim->requests.size(), endedAt);
    EXPECT_TRUE(f.reports.isEmpty());
}

// Started before the adapter is plugged in: the line is tried every 2 s, said once, and polled once it opens.
TEST(LineEngine, LineThatDoesNotOpenAtStartIsTriedAgain) {
    ensureEventLoop();
    bool plugged = false;
    ScriptedTransport *peer = nullptr;
    FakeUnits units;
    ControllerLink link([](const QString &n) { return n == QLatin1String("ZR750_COM1") ? QStringLiteral("/dev/ttyT") : QString(); },
                        [&](const QString &) -> std::unique_ptr<Transport> {
                            auto t = std::make_unique<ScriptedTransport>([&](const QByteArray &r) { return units.answer(r); });
                            t->unplugged = !plugged;
                            peer = t.get();
                            return t;
                        });
    QStringList log;
    link.setLog([&](const QString &l) { log << l; });
    link.PortName(QStringLiteral("COM1"));
    AppState state;
    state.line.UnitCount = 1;
    ScriptedPrompts prompts;
    LineEngine engine(state, link, prompts);
    EXPECT_FALSE(engine.open());
    engine.startPolling();
    QDeadlineTimer unplugged(4500);
    while (!unplugged.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(state.line.LinkOpen);
    EXPECT_EQ(log.size(), 1);  // said once, however often it is tried
    plugged = true;
    QDeadlineTimer back(5000);
    while (!(state.line.LinkOpen && peer && peer->requests.size() >= 11) && !back.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(state.line.LinkOpen);
    ASSERT_TRUE(peer);
    EXPECT_GE(peer->requests.size(), 11);
    EXPECT_EQ(state.line.CommError[0], 0);
    EXPECT_EQ(log.size(), 2);
    EXPECT_TRUE(log.value(1).startsWith("line opened")) << log.value(1).toStdString();
    engine.end();
}

// Through the engine: a queued write gets its attempt first, then the job, then polling again.
TEST(LineEngine, QueuedWriteFirstThenTheJobThenPolling) {
    EngineLine f({0, 1}, 2);
    f.state->line.Mode = M::Polling;
    f.state->edit.FileValuesShown = -1;
    ASSERT_TRUE(queueWrite(f.state->settings, f.state->edit, f.state->line, *makeWrite(0, 17, 2, 3, 1234)));
    ASSERT_EQ(f.engine->requestReceive(1), A::Accepted);
    const JobReport r = f.finishJob();
    const auto rs = seen(f.sim->requests);
    EXPECT_EQ(rs[0].command, 'P');
    EXPECT_EQ(rs[0].code, 0x1230);
    EXPECT_EQ(rs[1].command, ' ');
    EXPECT_EQ(r.received.failed, 0);
    EXPECT_FALSE(f.state->edit.Pending);
    EXPECT_EQ(f.state->edit.FileValuesShown, 0);
    EXPECT_EQ(f.state->line.SettingsReadMask, 2u);
    EXPECT_EQ(f.state->line.Mode, M::Polling);
    EXPECT_EQ(pollMode(f.state->line), 1);
}

// While the line is starting nothing is polled; with the line closed the poll still walks.
TEST(LineEngine, NoPollBeforeItStarts) {
    EngineLine f({0, 1}, 2);
    int refreshes = 0;
    QObject::connect(f.engine.get(), &LineEngine::monitorsRefreshed, [&] { ++refreshes; });
    f.engine->startUp(false);
    QDeadlineTimer wait(300);
    while (!wait.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(f.sim->requests.isEmpty());
    EXPECT_EQ(refreshes, 0);
    f.engine->startPolling();
    QDeadlineTimer poll(5000);
    while (refreshes < 2 && !poll.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(refreshes, 2);
    EXPECT_GE(f.sim->requests.size(), 44);
}

}  // namespace
