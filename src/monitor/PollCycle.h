#pragma once
// The poll: one exchange per tick, walking all connected units item by item.

#include "state/AppState.h"
#include "link/DataItems.h"

#include <functional>

namespace zr750 {

// What the tick does for the transfer and copy services; set by those screens.
struct TransferHooks {
    std::function<void()> SetTRsend;      // send all settings of the unit
    std::function<void()> SetTRecive;     // receive all settings of the unit
    std::function<void()> afterTransfer;  // reset the transfer window after a send or receive
    std::function<void()> afterReceive;   // after a receive: settings screen refresh and source marker
    std::function<void()> copyUnits;      // the unit-to-unit copy: receive, copy in the tables, send
    std::function<void()> copyEnded;      // after the copy, the line back to polling
    std::function<void()> transferEnded;  // last of all: report what the transfer could not move
};

class PollCycle {
public:
    PollCycle(AppState &state, Exchanger &exchanger, DataItemOps &ops, LinkHooks &hooks)
        : state_(state), ex_(exchanger), ops_(ops), hooks_(hooks) {}

    // tmrComm's tick.
    void tick();
    void pollStep();

    TransferHooks transfer;

private:
    void moveCursor();

    AppState &state_;
    Exchanger &ex_;
    DataItemOps &ops_;
    LinkHooks &hooks_;
    // A write that got no answer yields the next tick to the poll, so one silent unit cannot
    // freeze the monitoring of all the others.
    bool yieldToPoll_ = false;
};

}  // namespace zr750
