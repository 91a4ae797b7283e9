#pragma once
// Runs line work to its end in a test: at once on a scripted line that answers without waiting, else
// with the event loop running until it is done (a QCoreApplication must exist then).

#include "link/Exchange.h"
#include "platform/Task.h"
#include "state/EditState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace zr750::test {

template <typename T>
bool finish(Task<T> &task, int timeoutMs = 120000) {
    task.start();
    QDeadlineTimer deadline(timeoutMs);
    while (!task.done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return task.done();
}

template <typename T>
T runTask(Task<T> task) {
    finish(task);
    if constexpr (!std::is_void_v<T>) return task.result();
}

inline Task<int16_t> awaitExchange(ExchangeOp op) { co_return co_await op; }
inline int16_t runTask(ExchangeOp op) { return runTask(awaitExchange(std::move(op))); }

// The line as the engine leaves it while a job owns it (tests that drive the pieces directly).
inline void setJob(LineState &line, LineJob job, bool aborting = false) {
    line.Job = job;
    line.Mode = job == LineJob::None ? LineMode::Polling : job == LineJob::Copy ? LineMode::Copy : LineMode::Transfer;
    if (aborting) line.Mode = LineMode::Aborting;
}

// A QCoreApplication for tests whose main() makes none, so that timers and the event loop work.
inline void ensureEventLoop() {
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

}  // namespace zr750::test
