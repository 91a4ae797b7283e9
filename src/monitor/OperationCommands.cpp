/*
 * Turns the operator's commands on the monitor pages into writes. commandFor maps a command and
 * the shown status word to a decision. runCommand carries that decision out: it queues the write,
 * or it drops any unsent write and shows the refusal. manualOutput queues the manual output and
 * changes the shown value at once, putting it back if the queue rejects the write.
 * OperationCommands connects the buttons and up-downs of the compact frames, the detail frames and
 * the single screen to these functions. It finds the unit when the click arrives: the frame index
 * for compact frames, the tab page and frame for detail frames, and the name box for the single
 * screen. A double-click on a pattern label emits patternChoice.
 */
#include "monitor/OperationCommands.h"

#include "controls/UpDown.h"
#include "monitor/AllMonitor.h"
#include "monitor/MainDisp.h"
#include "platform/Prompts.h"
#include "settings/WriteQueue.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace zr750 {

const QString kCommandRefusedText = QStringLiteral("無効な操作又は設定範囲外です");

namespace {
constexpr int16_t kProgram = 0x01, kManual = 0x02, kTuning = 0x04, kRunning = 0x08, kHold = 0x10;

CommandDecision queue(int item, int16_t value) { return {CommandDecision::Queue, item, value}; }
}  // namespace

CommandDecision commandFor(Command c, int16_t s) {
    // Tests one status bit. For example, a status of 0x09 has both kProgram and kRunning set.
    const auto bit = [s](int16_t b) { return (s & b) != 0; };
    switch (c) {
    // A toggle: the write goes to item 98, with 0 if the unit runs and 1 if it does not. A status
    // of 0x08 gives queue(98, 0).
    case Command::RunToggle: return queue(98, bit(kRunning) ? 0 : 1);
    // Run and Stop write only when the state would change, so a repeated click sends nothing.
    case Command::Run: return bit(kRunning) ? CommandDecision{} : queue(98, 1);
    case Command::Stop: return bit(kRunning) ? queue(98, 0) : CommandDecision{};
    // When the hold bit is set, the write is the same one Run sends (item 98 set to 1). Otherwise
    // item 99 is set to 1.
    case Command::Hold: return bit(kHold) ? queue(98, 1) : queue(99, 1);
    // Advance and StepBack are refused while auto-tuning is on, and never queue a write then.
    case Command::Advance: return bit(kTuning) ? CommandDecision{CommandDecision::Refuse} : queue(96, 1);
    case Command::StepBack: return bit(kTuning) ? CommandDecision{CommandDecision::Refuse} : queue(100, 1);
    case Command::AutoTune: return queue(101, bit(kTuning) ? 0 : 1);
    case Command::AutoManual: return queue(102, bit(kManual) ? 0 : 1);
    // ProgFix is refused in manual mode and otherwise toggles the program bit. A status of 0x03 is
    // refused; a status of 0x01 gives queue(97, 0).
    case Command::ProgFix:
        if (bit(kManual)) return {CommandDecision::Refuse};
        return queue(97, bit(kProgram) ? 0 : 1);
    }
    // Reached only for a value outside the enumerators, and then returns Nothing.
    return {};
}

void runCommand(AppState &state, Services &services, Command c, int unit, int16_t shownStatus) {
    if (!validUnit(unit) || bulkTransferRunning(state.line)) return;
    const CommandDecision d = commandFor(c, shownStatus);
    switch (d.kind) {
    case CommandDecision::Nothing: return;
    case CommandDecision::Refuse:
        // The unsent write is dropped before the prompt, so a refused command leaves nothing
        // pending behind it.
        dropWrite(state.settings, state.edit, state.line);
        services.prompts.information(kCommandRefusedText);
        return;
    case CommandDecision::Queue:
        // When makeWrite gives no record, nothing is queued and no prompt appears.
        if (const auto rec = makeWrite(unit, d.editItemNo, 0, 0, d.value))
            queueWrite(state.settings, state.edit, state.line, *rec);
        return;
    }
}

void manualOutput(AppState &state, int unit, int value, int16_t shownStatus) {
    // Ignored outside manual mode, judged by the status the screen showed and not by a fresh read.
    if (!validUnit(unit) || bulkTransferRunning(state.line) || !(shownStatus & kManual)) return;
    // The up-down value is clamped into int16_t, so 40000 becomes 32767.
    const auto v = int16_t(std::clamp(value, -32768, 32767));
    auto rec = makeWrite(unit, 103, 0, 0, v);
    if (!rec) return;
    int16_t &slot = state.settings.param(0x0C, unit);
    rec->Restores[0] = {0x0C, slot, v};
    rec->RestoreCount = 1;
    // Shown at once; the poll leaves it alone until the unit has answered.
    const int16_t old = slot;
    slot = v;
    // If the queue does not take the write, the shown value goes back to what it was.
    if (!queueWrite(state.settings, state.edit, state.line, *rec)) slot = old;
}

OperationCommands::OperationCommands(AppState &state, Services &services, AllMonitor &monitor, MainDisp &main)
    : QObject(&main), state_(state), services_(services), monitor_(monitor), main_(main) {
    // There are 32 compact frames and frame n is unit n. These frames offer only Run and Stop.
    for (int n = 0; n < 32; ++n) {
        const CompactFrame &f = monitor_.compact(n);
        connect(f.run, &QPushButton::clicked, this, [this, n] { command(Command::Run, n); });
        connect(f.stop, &QPushButton::clicked, this, [this, n] { command(Command::Stop, n); });
        f.ptn->installEventFilter(this);
    }
    // A detail frame stands for a different unit on each tab page. The unit is worked out when the
    // click arrives, so a button acts on the page shown at that moment.
    for (int k = 0; k < 8; ++k) {
        const DetailFrame &f = monitor_.detail(k);
        const std::pair<QPushButton *, Command> buttons[] = {{f.run, Command::RunToggle}, {f.hold, Command::Hold},
                                                             {f.adv, Command::Advance},   {f.badv, Command::StepBack},
                                                             {f.at, Command::AutoTune},   {f.mu, Command::AutoManual},
                                                             {f.prg, Command::ProgFix}};
        for (auto [b, c] : buttons)
            connect(b, &QPushButton::clicked, this, [this, k, c = c] { command(c, detailUnit(k)); });
        connect(f.upd, &UpDown::valueChanged, this, [this, k](int v) {
            const int u = detailUnit(k);
            // The unit's shown status decides whether the turn of the up-down is sent at all.
            if (validUnit(u)) manualOutput(state_, u, v, monitor_.ShownStatus[size_t(u)]);
        });
        f.rptn->installEventFilter(this);
    }
    const SingleScreen &s = monitor_.single();
    const std::pair<QPushButton *, Command> buttons[] = {{s.run, Command::RunToggle}, {s.hold, Command::Hold},
                                                         {s.adv, Command::Advance},   {s.badv, Command::StepBack},
                                                         {s.at, Command::AutoTune},   {s.manu, Command::AutoManual},
                                                         {s.prg, Command::ProgFix}};
    for (auto [b, c] : buttons) connect(b, &QPushButton::clicked, this, [this, c = c] { command(c, singleUnit()); });
    connect(s.upd, &UpDown::valueChanged, this, [this](int v) {
        const int u = singleUnit();
        if (validUnit(u)) manualOutput(state_, u, v, monitor_.ShownStatus[size_t(u)]);
    });
    s.ptn->installEventFilter(this);
}

// With no tab selected, currentIndex is -1 and is taken as page 0. Page 2, frame 3 gives unit 19.
int OperationCommands::detailUnit(int k) const { return std::max(0, main_.TabStrip1->currentIndex()) * 8 + k; }

// This gives -1 when no name is selected, and validUnit then rejects it.
int OperationCommands::singleUnit() const { return main_.cmbName->currentIndex(); }

void OperationCommands::command(Command c, int unit) {
    // Units beyond the connected count are rejected here, because runCommand itself checks only
    // the 0–31 range.
    if (!validUnit(unit) || unit >= state_.line.UnitCount) return;
    runCommand(state_, services_, c, unit, monitor_.ShownStatus[size_t(unit)]);
}

bool OperationCommands::eventFilter(QObject *watched, QEvent *event) {
    // Only double-clicks are handled here; every other event goes on to the base class unchanged.
    if (event->type() != QEvent::MouseButtonDblClick) return QObject::eventFilter(watched, event);
    auto *label = qobject_cast<QLabel *>(watched);
    // Only while the unit is stopped and in automatic mode, which the drawing shows as enabled.
    if (!label || !label->isEnabled() || bulkTransferRunning(state_.line)) return false;
    // The label is searched for among the compact frames, then the detail frames, then the single
    // screen, and the first match decides the unit.
    int unit = -1;
    for (int n = 0; n < 32 && unit < 0; ++n)
        if (monitor_.compact(n).ptn == label) unit = n;
    for (int k = 0; k < 8 && unit < 0; ++k)
        if (monitor_.detail(k).rptn == label) unit = detailUnit(k);
    if (unit < 0 && monitor_.single().ptn == label) unit = singleUnit();
    if (validUnit(unit) && unit < state_.line.UnitCount) emit patternChoice(unit);
    // The double-click is consumed even when no unit matched or the unit is not connected.
    return true;
}

}  // namespace zr750
