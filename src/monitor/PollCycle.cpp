/*
 * Runs one poll step at a time, and each step does at most one exchange. A queued write comes
 * first. When that write is still pending after its attempt, the next step polls instead, and the
 * write is tried again on the step after. A requested PID re-read comes next; otherwise the step
 * reads the current item of the current unit. After a read, moveCursor advances the item and the
 * unit.
 */
#include "monitor/PollCycle.h"

#include <algorithm>

namespace zr750 {

Task<void> PollCycle::step() {
    auto &line = state_.line;
    auto &edit = state_.edit;
    if (line.LinkOpen) {
        // The step returns without moving the cursor, so the poll stays where it was.
        if (line.ShutdownRequested == -1) co_return;  // no exchange starts once the end is confirmed
        if (edit.Pending) {
            if (!yieldToPoll_) {
                co_await ops_.singlePendingWrite();
                // Write steps return without moving the cursor, so the poll picks up at the same
                // item afterwards.
                yieldToPoll_ = bool(edit.Pending);
                co_return;
            }
            yieldToPoll_ = false;
        }
        const int u = std::clamp<int>(line.PollUnit, 0, kMaxUnits - 1);
        // A re-read state of 2 takes the whole step, and then the state is reset to 0.
        if (line.PidReloadState[u] == 2) {
            co_await ops_.pidReread(u);
            line.PidReloadState[u] = 0;
            co_return;
        }
        const uint16_t code = PollItemList[std::clamp<int>(line.PollItem, 0, 10)];
        const int16_t cls = co_await ex_.standardRead(u, code);
        // Only an acknowledged reply updates the monitored value. A failed read leaves the last
        // value in place.
        if (cls == ReplyAck) ops_.storeMonitored(u, code, line.LastValue);
        // The unit is marked as polled after its last item even when that read failed.
        if (line.PollItem >= int(PollItemList.size()) - 1) line.PolledMask |= unitBit(u);
    }
    // The cursor moves even while the link is closed.
    moveCursor();
}

void PollCycle::moveCursor() {
    auto &line = state_.line;
    // After item 10 comes the next unit. After the last connected unit, the poll goes back to unit
    // 0 and the monitors are refreshed once for each full cycle.
    if (line.PollItem > 9) {
        line.PollItem = 0;
        if (line.PollUnit >= line.UnitCount - 1) {
            line.PollUnit = 0;
            if (hooks_.refreshMonitors) hooks_.refreshMonitors();
        } else {
            ++line.PollUnit;
        }
    } else {
        ++line.PollItem;
    }
}

}  // namespace zr750
