#pragma once
// The operator's commands on the monitor pages: each decides from the status word the screen showed
// and queues one write, refuses, or does nothing.

#include "state/AppState.h"

#include <QObject>
#include <QString>

namespace zr750 {

class AllMonitor;
class MainDisp;

extern const QString kCommandRefusedText;

enum class Command { RunToggle, Run, Stop, Hold, Advance, StepBack, AutoTune, AutoManual, ProgFix };

struct CommandDecision {
    enum Kind { Nothing, Refuse, Queue } kind = Nothing;
    int editItemNo = -1;
    int16_t value = 0;
    bool operator==(const CommandDecision &) const = default;
};

// Bits of the status word: 0 program mode, 1 manual, 2 auto-tuning, 3 running, 4 hold.
CommandDecision commandFor(Command c, int16_t shownStatus);

// Carries out a decision for a unit: the write queued (its own target), or the refusal shown with any
// unsent write dropped. Nothing happens for a unit outside 0–31 or while a transfer owns the line.
void runCommand(AppState &state, Services &services, Command c, int unit, int16_t shownStatus);

// The manual output turned by the operator, in tenths of a percent: queued only in manual mode.
void manualOutput(AppState &state, int unit, int value, int16_t shownStatus);

// Wires the command buttons, the manual output up-downs and the pattern labels of the three pages.
class OperationCommands : public QObject {
    Q_OBJECT
public:
    OperationCommands(AppState &state, Services &services, AllMonitor &monitor, MainDisp &main);

signals:
    // A pattern label was double-clicked while enabled: the numeric entry opens for unit's pattern.
    void patternChoice(int unit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int detailUnit(int k) const;
    int singleUnit() const;
    void command(Command c, int unit);

    AppState &state_;
    Services &services_;
    AllMonitor &monitor_;
    MainDisp &main_;
};

}  // namespace zr750
