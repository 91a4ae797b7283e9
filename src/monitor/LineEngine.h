#pragma once
// The one owner of the line: the port, the poll, the line's mode and the jobs that take the line from
// the poll (start-up read, a unit's settings read, receive, send, copy). Windows ask it for work and
// follow the work through its signals; nothing they do runs an exchange inside another job.

#include "monitor/PollCycle.h"
#include "link/ControllerLink.h"
#include "link/DataItems.h"
#include "link/Exchange.h"
#include "platform/Task.h"
#include "settings/SettingsCopy.h"
#include "settings/Transfer.h"
#include "state/AppState.h"

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

class QTimer;

namespace zr750 {

class Prompts;

enum class LineEvent { BeginStartupRead, StartPolling, BeginTransfer, BeginCopy, Abort, JobEnded, End };

// The transitions of the line's mode, all in one table: where `event` leads from `from`, or nothing
// when the event has no place there.
std::optional<LineMode> lineTransition(LineMode from, LineEvent event);
const char *lineModeName(LineMode m);

class LineEngine : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollInterval{10};

    enum class Answer { Accepted, Deferred, Refused };

    // `prompts`: where the refusal of a single write is reported (not shown inside the job).
    LineEngine(AppState &state, ControllerLink &link, Prompts &prompts, QObject *parent = nullptr);
    ~LineEngine() override;

    LineMode mode() const { return state_.line.Mode; }

    // Opens the line; while it does not open the engine tries again every 2 s (the first failure only
    // is reported by the link).
    bool open();
    // Starting: the monitored values of every connected unit and the settings of unit 0, then polling.
    // Without `full`, polling starts at once.
    void startUp(bool full);
    // Polling from now on (after a start-up without a read, or when the start-up read has been reported).
    void startPolling();

    // A unit's settings, unless read before. Deferred while another job owns the line: it runs after
    // that job, and only if the unit is still unread then.
    Answer requestUnitRead(int unit);
    Answer requestReceive(int unit);
    Answer requestSend(int unit);
    Answer requestCopy(int source, int dest);
    // The job that owns the line stops before its next exchange.
    void abort();
    // No exchange starts any more; the exchange under way is forgotten. A send cut off by this is
    // told on standard error: the unit holds part of its new settings.
    void end();

    // Building blocks, for tests and benchmarks that drive the line step by step.
    PollCycle &poll() { return *poll_; }
    DataItemOps &ops() { return *ops_; }
    SettingsTransfer &transfer() { return *transfer_; }
    Exchanger &exchanger() { return *ex_; }
    ControllerLink &link() { return link_; }

signals:
    void modeChanged(zr750::LineMode mode);
    void jobStarted(zr750::LineJob job, int unit);
    // Steps of the job's progress bar; `total` is the bar's full length.
    void jobProgress(int done, int total);
    void jobFinished(const zr750::JobReport &report);
    // The tables hold a new set of monitored values (a full poll cycle, a sweep of all units).
    void monitorsRefreshed();
    void statusWordRead(int unit);
    void settingsChanged();
    void blocksChanged();
    // A single write waits for its answer (true) or has it (false).
    void writeWaiting(bool waiting);
    // A unit refused the pattern phase of a send: the program is to end after the message.
    void endRequested();

private:
    struct Job {
        LineJob kind = LineJob::None;
        int unit = 0;
        int dest = -1;
    };
    struct Sleep {
        LineEngine &engine;
        std::chrono::milliseconds ms;
        bool await_ready() const noexcept { return ms.count() <= 0; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() noexcept {}
    };

    bool change(LineEvent event);
    Answer accept(LineJob kind, int unit, int dest = -1);
    Task<void> run();
    Task<void> runJob(Job job);
    void ensureRunning();
    void wake();
    bool reopenDue();
    int jobTotal(LineJob kind) const;

    AppState &state_;
    ControllerLink &link_;
    LinkHooks hooks_;
    std::unique_ptr<Exchanger> ex_;
    std::unique_ptr<DataItemOps> ops_;
    std::unique_ptr<SettingsTransfer> transfer_;
    std::unique_ptr<PollCycle> poll_;

    std::optional<Job> next_;        // accepted, starts at the next step
    Job current_;                    // the job that owns the line
    std::deque<int> deferredReads_;  // unit reads asked for while a job owned the line
    bool polling_ = false;
    bool fullStartup_ = false;
    int progress_ = 0;
    int total_ = 0;
    QElapsedTimer sinceStep_;
    QElapsedTimer sinceOpenAttempt_;
    QTimer *timer_;
    std::coroutine_handle<> sleeper_;
    Task<void> loop_;
};

}  // namespace zr750
