#pragma once
// What the screens have selected, and the one write queued for the next tick.

#include <array>
#include <cstdint>
#include <optional>

namespace zr750 {

enum TransferModeValue : int16_t {
    TransferIdle = 0, TransferWrite = 1, TransferSend = 2, TransferReceive = 3, TransferAbort = 4, TransferCopy = 5
};

// A write with its target fixed when it was queued: redraws, selections and commands that move the
// screens' selection afterwards cannot send it to another setting or another unit.
struct PendingWrite {
    int16_t Unit = 0;
    int16_t EditItemNo = -1;
    int16_t Pattern = 0;
    int16_t Block = 0;
    uint16_t Code = 0;
    bool NeedsService = false;
    int16_t Value = 0;
    // Table slots the edit changed (the field, and Sh or Sl moved along with a scale limit); a refusal
    // puts back each slot that still holds what the edit wrote.
    struct Restore {
        uint16_t Code = 0;
        int16_t Old = 0;
        int16_t New = 0;
    };
    std::array<Restore, 2> Restores{};
    int RestoreCount = 0;
};

struct EditState {
    int16_t SelectedUnit = 0;
    int16_t SelectedPattern = 0;
    int16_t SelectedBlock = 0;
    int16_t EditItemNo = 0;
    int16_t MinutesPart = 0;
    int16_t DecimalPlaces = 0;
    int16_t LimitLow = 0;
    int16_t LimitHigh = 0;
    int16_t PendingValue = 0;
    // 1 while Pending holds a write and no transfer runs; 2, 3, 5 (and its 4) belong to a running transfer.
    int16_t TransferMode = TransferIdle;
    bool RefreshAfterWrite = false;
    int16_t FileValuesShown = 0;
    std::optional<PendingWrite> Pending;
    // The unit a send or receive works on, captured when it was requested.
    int16_t TransferUnit = 0;
    // A copy's destination, captured with the source; −1 when none was chosen.
    int16_t CopyDest = 0;
};

inline bool bulkTransferRunning(const EditState &e) {
    return e.TransferMode == TransferSend || e.TransferMode == TransferReceive || e.TransferMode == TransferAbort ||
           e.TransferMode == TransferCopy;
}

// TransferMode when no transfer runs: 1 while a write waits, else 0.
inline void settleTransferMode(EditState &e) { e.TransferMode = e.Pending ? TransferWrite : TransferIdle; }

}  // namespace zr750
