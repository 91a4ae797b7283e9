/*
 * Drives the controller line as one coroutine loop on the Qt event loop. lineTransition is the
 * mode table, run() alternates polling steps with queued jobs, and runJob carries out one read,
 * receive, send or copy. The request methods only store a job in next_ and wake the loop through a
 * zero-length timer. Sleep parks the loop on the single-shot timer_, and its timeout resumes the
 * loop. The hooks given to the operation objects turn their progress and refresh calls into this
 * object's signals.
 */
#include "monitor/LineEngine.h"

#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace zr750 {

std::optional<LineMode> lineTransition(LineMode from, LineEvent event) {
    using M = LineMode;
    using E = LineEvent;
    // End leads to Ending from every mode except Ending itself, where nullopt makes change()
    // return false. Any pair not listed below, for example Polling with Abort, is refused.
    if (event == E::End) return from == M::Ending ? std::nullopt : std::optional(M::Ending);
    switch (from) {
    case M::Starting:
        if (event == E::BeginStartupRead) return M::StartupRead;
        if (event == E::StartPolling) return M::Polling;
        break;
    case M::StartupRead:
        if (event == E::JobEnded) return M::Starting;
        break;
    case M::Polling:
        if (event == E::BeginTransfer) return M::Transfer;
        if (event == E::BeginCopy) return M::Copy;
        break;
    case M::Transfer:
    case M::Copy:
        if (event == E::Abort) return M::Aborting;
        if (event == E::JobEnded) return M::Polling;
        break;
    case M::Aborting:
        if (event == E::JobEnded) return M::Polling;
        break;
    case M::Ending: break;
    }
    return std::nullopt;
}

const char *lineModeName(LineMode m) {
    switch (m) {
    case LineMode::Starting: return "starting";
    case LineMode::StartupRead: return "start-up read";
    case LineMode::Polling: return "polling";
    case LineMode::Transfer: return "transfer";
    case LineMode::Copy: return "copy";
    case LineMode::Aborting: return "aborting";
    case LineMode::Ending: return "ending";
    }
    return "?";
}

LineEngine::LineEngine(AppState &state, ControllerLink &link, Prompts &prompts, QObject *parent)
    : QObject(parent), state_(state), link_(link), timer_(new QTimer(this)) {
    // It is single-shot: each Sleep or wake starts it once, and each timeout resumes at most one
    // suspended loop.
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
        // sleeper_ is cleared before the resume, so a loop that sleeps again stores its new handle
        // and the old one is never resumed twice.
        if (auto h = std::exchange(sleeper_, {})) h.resume();
    });
    hooks_.statusChanged = [this](int u) { emit statusWordRead(u); };
    hooks_.refreshMonitors = [this] { emit monitorsRefreshed(); };
    hooks_.advanceProgress = [this] {
        ++progress_;
        emit jobProgress(progress_, total_);
    };
    hooks_.waitNotice = [this](bool shown) { emit writeWaiting(shown); };
    hooks_.refreshSettingsScreen = [this] { emit settingsChanged(); };
    hooks_.refreshSettingsBlocks = [this] { emit blocksChanged(); };
    hooks_.endProgram = [this] { emit endRequested(); };
    // The Exchanger is built first because the operations, the transfer and the poll cycle all
    // take it by reference.
    ex_ = std::make_unique<Exchanger>(link_, state_.line);
    ex_->setReceived(&state_.received);
    ops_ = std::make_unique<DataItemOps>(*ex_, state_.settings, state_.edit, prompts, hooks_);
    transfer_ = std::make_unique<SettingsTransfer>(state_, *ex_, *ops_, prompts, hooks_);
    poll_ = std::make_unique<PollCycle>(state_, *ex_, *ops_, hooks_);
    // Starting sinceStep_ here measures the first poll interval from construction.
    sinceStep_.start();
}

LineEngine::~LineEngine() {
    // The exchange and the sleep under way must not call into frames that go with the loop.
    link_.cancel();
    timer_->stop();
    // Clearing the handle leaves nothing for a late timeout to resume.
    sleeper_ = {};
}

bool LineEngine::change(LineEvent event) {
    const auto to = lineTransition(state_.line.Mode, event);
    if (!to) return false;
    // modeChanged is emitted only when the mode actually changes.
    if (*to != state_.line.Mode) {
        state_.line.Mode = *to;
        emit modeChanged(*to);
    }
    return true;
}

bool LineEngine::open() {
    // The attempt time is recorded even when opening fails, so reopenDue can retry later from the
    // loop.
    sinceOpenAttempt_.start();
    state_.line.LinkOpen = link_.OpenLink();
    ensureRunning();
    return state_.line.LinkOpen;
}

bool LineEngine::reopenDue() {
    // reopenDue is never due before the first open() call or while the link is open.
    if (state_.line.LinkOpen || !sinceOpenAttempt_.isValid()) return false;
    return sinceOpenAttempt_.elapsed() >= ControllerLink::kReopenInterval.count();
}

void LineEngine::startUp(bool full) {
    // A full start-up needs an open link. The start-up read is queued only if the mode allows
    // BeginStartupRead, which is only from Starting.
    fullStartup_ = full && state_.line.LinkOpen;
    if (fullStartup_ && change(LineEvent::BeginStartupRead)) {
        state_.line.Job = LineJob::StartupRead;
        state_.line.JobUnit = 0;
        next_ = Job{LineJob::StartupRead, 0};
    }
    ensureRunning();
    wake();
}

void LineEngine::startPolling() {
    polling_ = true;
    // Refusal is ignored here: StartPolling is accepted only from Starting, but polling_ is set
    // either way.
    change(LineEvent::StartPolling);
    link_.EnableLink(true);
    ensureRunning();
    wake();
}

LineEngine::Answer LineEngine::accept(LineJob kind, int unit, int dest) {
    const LineEvent begin = kind == LineJob::Copy ? LineEvent::BeginCopy : LineEvent::BeginTransfer;
    // A request is refused while another job is queued, while the link is closed, or when the mode
    // table rejects it, for example during a start-up read or a running transfer. Job and JobUnit
    // are set before the loop takes the job.
    if (next_ || !state_.line.LinkOpen || !change(begin)) return Answer::Refused;
    state_.line.Job = kind;
    state_.line.JobUnit = int16_t(unit);
    next_ = Job{kind, unit, dest};
    wake();
    return Answer::Accepted;
}

LineEngine::Answer LineEngine::requestUnitRead(int unit) {
    if (!validUnit(unit) || state_.line.Mode == LineMode::Ending || !state_.line.LinkOpen) return Answer::Refused;
    // A unit whose settings are already read is refused. Otherwise it runs at once only when
    // polling is idle, and is deferred otherwise. For example, unit 3 asked for twice during a
    // transfer is held once.
    if (state_.line.SettingsReadMask & unitBit(unit)) return Answer::Refused;
    if (state_.line.Mode == LineMode::Polling && !next_) return accept(LineJob::UnitRead, unit);
    if (std::find(deferredReads_.begin(), deferredReads_.end(), unit) == deferredReads_.end())
        deferredReads_.push_back(unit);
    return Answer::Deferred;
}

LineEngine::Answer LineEngine::requestReceive(int unit) {
    // A negative unit is treated as unit 0.
    unit = std::max(unit, 0);
    return validUnit(unit) ? accept(LineJob::Receive, unit) : Answer::Refused;
}

LineEngine::Answer LineEngine::requestSend(int unit) {
    unit = std::max(unit, 0);
    return validUnit(unit) ? accept(LineJob::Send, unit) : Answer::Refused;
}

LineEngine::Answer LineEngine::requestCopy(int source, int dest) {
    source = std::max(source, 0);
    return validUnit(source) ? accept(LineJob::Copy, source, dest) : Answer::Refused;
}

void LineEngine::abort() {
    // Aborting only moves the mode. runJob then reports the job as aborted when it sees Aborting
    // at the end.
    if (state_.line.Mode == LineMode::Transfer || state_.line.Mode == LineMode::Copy) change(LineEvent::Abort);
}

void LineEngine::end() {
    // For a copy the message names the destination unit; otherwise it names the job's unit.
    if (transfer_->sending() && state_.line.Mode != LineMode::Ending) {
        std::fprintf(stderr,
                     "zr750-monitor: ended during a send to unit %d: %d of %d settings sent, the unit holds "
                     "part of its new settings\n",
                     current_.kind == LineJob::Copy ? current_.dest : current_.unit, transfer_->sentSoFar(),
                     SettingsTransfer::sendItemCount());
        std::fflush(stderr);
    }
    // With ShutdownRequested at -1, runJob finishes without jobFinished unless the send reports
    // that the program ended.
    state_.line.ShutdownRequested = -1;
    change(LineEvent::End);
    next_.reset();
    deferredReads_.clear();
    link_.cancel();
    timer_->stop();
}

void LineEngine::ensureRunning() {
    if (state_.line.Mode == LineMode::Ending) return;
    // A loop still running is left alone, and no new loop starts once the mode is Ending.
    if (loop_.valid() && !loop_.done()) return;
    loop_ = run();
    loop_.start();
}

void LineEngine::wake() {
    // Always from the event loop: a window's request never runs line work inside its own handler.
    if (sleeper_) timer_->start(0);
}

void LineEngine::Sleep::await_suspend(std::coroutine_handle<> h) {
    engine.sleeper_ = h;
    engine.timer_->start(ms);
}

int LineEngine::jobTotal(LineJob kind) const {
    switch (kind) {
    // UnitCount is clamped to 1..kMaxUnits, so 0 counts as 1. For example, 4 units give 44 plus
    // kAllSettingsProgress.
    case LineJob::StartupRead: return std::clamp<int>(state_.line.UnitCount, 1, kMaxUnits) * 11 + kAllSettingsProgress;
    case LineJob::Copy: return 2 * kAllSettingsProgress;
    default: return kAllSettingsProgress;
    }
}

Task<void> LineEngine::run() {
    using namespace std::chrono;
    auto &line = state_.line;
    for (;;) {
        if (line.Mode == LineMode::Ending) co_return;
        // A queued job always runs before any poll step or deferred read.
        if (next_) {
            const Job job = *next_;
            next_.reset();
            co_await runJob(job);
            continue;
        }
        if (line.Mode == LineMode::Polling) {
            // Deferred reads are handed back to requestUnitRead until one is accepted into next_.
            // Units that were read in the meantime are refused and dropped from the list.
            while (!deferredReads_.empty() && !next_) {
                const int unit = deferredReads_.front();
                deferredReads_.pop_front();
                requestUnitRead(unit);
            }
            if (next_) continue;
        }
        // At most one step per interval, measured from the start of the last one; a step that took
        // longer is followed at once, so the line is as busy as the wire allows.
        const bool idle = line.Mode != LineMode::Polling && line.LinkOpen;
        const auto left = idle ? milliseconds(1000) : kPollInterval - milliseconds(sinceStep_.elapsed());
        co_await Sleep{*this, left};
        if (line.Mode == LineMode::Ending) co_return;
        // A job queued during the sleep runs before the poll step, and the step's timing is left
        // untouched.
        if (next_) continue;
        sinceStep_.start();
        if (reopenDue()) open();
        if (line.Mode == LineMode::Polling) co_await poll_->step();
    }
}

Task<void> LineEngine::runJob(Job job) {
    auto &line = state_.line;
    auto &edit = state_.edit;
    // current_ keeps the job for end()'s message about a send cut short.
    current_ = job;
    JobReport rep;
    rep.job = job.kind;
    rep.unit = job.unit;
    rep.dest = job.dest;
    progress_ = 0;
    total_ = jobTotal(job.kind);
    emit jobStarted(job.kind, job.unit);
    int whole = -1;  // the unit read or sent whole
    switch (job.kind) {
    case LineJob::StartupRead:
        co_await ops_->readAllMonitored();
        co_await ops_->readAllSettings(0);
        rep.received.failed = ops_->unreadCount();
        break;
    case LineJob::UnitRead:
        // If the unit was read after being queued, nothing is read and the report stays at its
        // defaults.
        if (!(line.SettingsReadMask & unitBit(job.unit))) {
            whole = job.unit;
            co_await ops_->readAllSettings(job.unit);
            rep.received.failed = ops_->unreadCount();
            rep.received.aborted = ops_->aborted();
        }
        break;
    case LineJob::Receive:
        // A write queued before the request gets its one attempt first rather than being lost.
        if (edit.Pending) co_await ops_->singlePendingWrite();
        rep.received = co_await transfer_->receive(job.unit);
        whole = job.unit;
        // The file-values flag is cleared only when the program is not ending.
        if (line.ShutdownRequested != -1) edit.FileValuesShown = 0;
        break;
    case LineJob::Send:
        if (edit.Pending) co_await ops_->singlePendingWrite();
        rep.sent = co_await transfer_->send(job.unit);
        whole = job.unit;
        break;
    case LineJob::Copy: {
        if (edit.Pending) co_await ops_->singlePendingWrite();
        const UnitCopyResult r =
            co_await copyBetweenUnits(state_, *transfer_, job.unit, job.dest, [this] { emit settingsChanged(); });
        rep.received = r.received;
        rep.sent = r.sent;
        rep.sentAny = r.sentAny;
        rep.rangeError = r.rangeError;
        // The destination counts as written whole only when at least one item was sent to it.
        if (r.sentAny) whole = job.dest;
        // The destination's tables hold what it acknowledged, item for item: nothing left to read.
        if (r.sentAny && r.sent.failed == 0 && !r.sent.aborted && !r.sent.programEnded) {
            line.SettingsReadMask |= unitBit(job.dest);
            line.ReceivedMask |= unitBit(job.dest);
        }
        break;
    }
    case LineJob::None: break;
    }
    // Read or written whole: the unit's tables no longer hold a file's or a screen copy's values unsent.
    if (validUnit(whole)) edit.Origin[size_t(whole)] = ValuesOrigin::Unit;
    // The job is reported as aborted if the mode reached Aborting or if either the receive or the
    // send part stopped early.
    rep.aborted = line.Mode == LineMode::Aborting || rep.received.aborted || rep.sent.aborted;
    rep.programEnded = rep.sent.programEnded;
    line.Job = LineJob::None;
    // JobEnded returns a start-up read to Starting and every other job to Polling.
    if (line.Mode != LineMode::Ending) change(LineEvent::JobEnded);
    // After end(), the report is dropped unless the send reports that the program ended.
    if (line.ShutdownRequested == -1 && !rep.programEnded) co_return;
    emit jobFinished(rep);
}

}  // namespace zr750
