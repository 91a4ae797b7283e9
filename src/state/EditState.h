#pragma once
// What the screens have selected, and the one write queued for the next tick.

#include "state/LineState.h"

#include <array>
#include <cstdint>
#include <optional>

namespace zr750 {

enum TransferModeValue : int16_t {
    TransferIdle = 0,
    TransferWrite = 1,
    TransferSend = 2,
    TransferReceive = 3,
    TransferAbort = 4,
    TransferCopy = 5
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
        bool operator==(const Restore &) const = default;
    };
    std::array<Restore, 2> Restores{};
    int RestoreCount = 0;
    bool operator==(const PendingWrite &) const = default;
};

// Where the values of a unit's tables came from since it was last read, for the record of a send.
enum class ValuesOrigin : uint8_t { Unit, File, ScreenCopy };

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
    bool RefreshAfterWrite = false;
    int16_t FileValuesShown = 0;
    std::optional<PendingWrite> Pending;
    std::array<ValuesOrigin, 32> Origin{};
    std::array<int8_t, 32> OriginUnit{};  // a screen copy's source unit
};

// TransferMode as the screens know it: the job that owns the line (4 while it is aborted), else 1 while
// a write waits and 0 when none does.
inline int16_t transferMode(const LineState &l, const EditState &e) {
    if (l.Mode == LineMode::Aborting && l.Job != LineJob::UnitRead) return TransferAbort;
    switch (l.Job) {
    case LineJob::Send: return TransferSend;
    case LineJob::Receive: return TransferReceive;
    case LineJob::Copy: return TransferCopy;
    default: return e.Pending ? TransferWrite : TransferIdle;
    }
}

}  // namespace zr750
