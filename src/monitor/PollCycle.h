#pragma once
// The poll: one exchange per step, walking all connected units item by item, with the queued write
// and the PID re-read taking their turns.

#include "link/DataItems.h"
#include "platform/Task.h"
#include "state/AppState.h"

namespace zr750 {

class PollCycle {
public:
    PollCycle(AppState &state, Exchanger &exchanger, DataItemOps &ops, LinkHooks &hooks)
        : state_(state), ex_(exchanger), ops_(ops), hooks_(hooks) {}

    // One step of the poll timer: at most one exchange (or one PID re-read).
    Task<void> step();

private:
    void moveCursor();

    AppState &state_;
    Exchanger &ex_;
    DataItemOps &ops_;
    LinkHooks &hooks_;
    // A write that got no answer yields the next step to the poll, so one silent unit cannot
    // freeze the monitoring of all the others.
    bool yieldToPoll_ = false;
};

}  // namespace zr750
