#include "monitor/PollCycle.h"

#include <algorithm>

namespace zr750 {

void PollCycle::tick() {
    auto &line = state_.line;
    auto &edit = state_.edit;
    if (line.PollMode == 0) return;
    if (line.PollMode != 7) {
        pollStep();
        return;
    }
    switch (edit.TransferMode) {
    case TransferIdle:
        pollStep();
        break;
    case TransferSend:
    case TransferReceive: {
        const bool send = edit.TransferMode == TransferSend;
        // A write queued before the request gets its one attempt first rather than being lost.
        if (edit.Pending) ops_.singlePendingWrite();
        if (send && transfer.SetTRsend) transfer.SetTRsend();
        if (!send && transfer.SetTRecive) transfer.SetTRecive();
        settleTransferMode(edit);
        if (line.ShutdownRequested == -1) break;
        if (transfer.afterTransfer) transfer.afterTransfer();
        if (!send) {
            edit.FileValuesShown = 0;
            if (transfer.afterReceive) transfer.afterReceive();
        }
        if (transfer.transferEnded) transfer.transferEnded();
        break;
    }
    case TransferAbort:
        line.PollMode = 1;
        // Left at 4, every later settings read would stop after its first item.
        settleTransferMode(edit);
        break;
    case TransferCopy:
        if (edit.Pending) ops_.singlePendingWrite();
        if (transfer.copyUnits) transfer.copyUnits();
        settleTransferMode(edit);
        if (line.ShutdownRequested == -1) break;
        // The copy window stays open, but the line goes back to polling.
        line.PollMode = 1;
        if (transfer.copyEnded) transfer.copyEnded();
        break;
    default:
        break;
    }
}

void PollCycle::pollStep() {
    auto &line = state_.line;
    auto &edit = state_.edit;
    if (line.LinkOpen) {
        if (line.ShutdownRequested == -1) return;  // no exchange starts once the end is confirmed
        if (edit.TransferMode == TransferWrite) {
            if (!yieldToPoll_) {
                ops_.singlePendingWrite();
                yieldToPoll_ = edit.TransferMode == TransferWrite;
                return;
            }
            yieldToPoll_ = false;
        }
        if (edit.TransferMode == TransferSend) return;
        const int u = std::clamp<int>(line.PollUnit, 0, kMaxUnits - 1);
        if (line.PidReloadState[u] == 2) {
            ops_.pidReread(u);
            line.PidReloadState[u] = 0;
            return;
        }
        const uint16_t code = PollItemList[std::clamp<int>(line.PollItem, 0, 10)];
        if (ex_.standardRead(u, code) == ReplyAck) ops_.storeMonitored(u, code, line.LastValue);
        if (line.PollItem >= int(PollItemList.size()) - 1) line.PolledMask |= unitBit(u);
    }
    moveCursor();
}

void PollCycle::moveCursor() {
    auto &line = state_.line;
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
