#pragma once
// Reads and writes built on single exchanges: monitored values, settings groups, the pending write.

#include "link/FormatValue.h"
#include "state/UnitHardware.h"
#include "state/LineState.h"
#include "link/Exchange.h"
#include "state/EditState.h"
#include "state/SettingsTables.h"

#include <QString>
#include <functional>

namespace zr750 {

class Prompts;

// Where the reads reach the windows. Unset hooks do nothing.
struct LinkHooks {
    std::function<void(int unit)> statusChanged;  // a new status word was stored
    std::function<void()> refreshMonitors;        // redraw the all-units monitor
    std::function<void()> advanceProgress;        // the progress bar in charge moves by one
    std::function<void(bool shown)> waitNotice;   // the settings screen's notice during a write
    std::function<void()> refreshSettingsScreen;  // redraw the settings screen
    std::function<void()> refreshSettingsBlocks;  // redraw its block and fixed-value displays
    std::function<void()> endProgram;             // the orderly end, as after a confirmed end
};

constexpr int kStepsGroupCount = 1600;
constexpr int kBlocksGroupPositions = 272;
constexpr int kBlocksGroupExchanges = 182;
constexpr int kAllSettingsProgress = 1933;
constexpr uint16_t kServiceRevisionSkip = 1183;

// The 17 block codes read per block; the first 15 exist only for blocks 0–9.
constexpr std::array<uint16_t, 17> BlockGroupCodes = {0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x3000,
                                                      0x4000, 0x4001, 0x4002, 0x4003, 0x5000, 0x5001,
                                                      0x5002, 0x5003, 0x5004, 0x6000, 0x6001};

class DataItemOps {
public:
    DataItemOps(Exchanger &ex, SettingsTables &settings, EditState &edit, Prompts &prompts, LinkHooks &hooks)
        : ex_(ex), line_(ex.line()), settings_(settings), edit_(edit), prompts_(prompts), hooks_(hooks) {}

    // Stores an acknowledged poll value by its code, with the status-word and manual-output rules.
    void storeMonitored(int unit, uint16_t code, int16_t value);

    Task<void> readAllMonitored();
    Task<void> pidReread(int unit);

    Task<void> readStepsGroup(int unit);
    Task<void> readBlocksGroup(int unit);
    Task<void> readOtherGroup(int unit);
    Task<void> readFixGroup(int unit);
    // Unless read before: the four groups; the unit counts as read only when every item was answered.
    Task<void> readAllSettings(int unit);
    // The four groups with the sweeps between them, without the already-read check or the read bit.
    Task<void> readGroups(int unit);
    // Settings items of the groups that got no ACK since the last reset.
    int unreadCount() const { return unread_; }
    void resetUnread() { unread_ = 0; }

    // One attempt at the queued record (EditState::Pending); the poll calls it while one waits.
    // ACK clears it; NAK clears it, puts the edited table slots back and shows the refusal; anything
    // else keeps it for the next attempt. A manual-output record gives its unit's value back to the poll.
    Task<void> singlePendingWrite();
    Task<void> serviceSequence(int unit);

    bool aborted() const { return lineAborting(line_); }

private:
    void progress() {
        if (hooks_.advanceProgress) hooks_.advanceProgress();
    }
    // One settings item: read, advance the bar; false when the group must end (abort).
    Task<bool> settingsItem(int unit, uint16_t code);

    Exchanger &ex_;
    LineState &line_;
    SettingsTables &settings_;
    EditState &edit_;
    Prompts &prompts_;
    LinkHooks &hooks_;
    int unread_ = 0;
};

int16_t negativeToZero(int16_t value);

extern const QString kWriteRefusedText;

}  // namespace zr750
