#pragma once
// Copies of settings between units inside the program's tables; nothing goes to the units here.

#include "settings/Transfer.h"
#include "state/SettingsTables.h"

#include <functional>

namespace zr750 {

// The 14 step fields of every step of pattern ps of s to pattern pd of d; Rep and Chain stay.
void FilecopyallPRG(SettingsTables &t, int s, int d, int ps, int pd);
// Every block, the Rep and Chain of every pattern, and every time-signal block.
void FilecopyallBLK(SettingsTables &t, int s, int d);
// ParamTable codes 0–62, 70 and 71 (63–69 are operation values of the unit itself).
void FilecopyallOTR(SettingsTables &t, int s, int d);
// All three, every pattern to itself.
void copyWholeUnit(SettingsTables &t, int s, int d);

struct UnitCopyResult {
    TransferResult received, sent;
    bool rangeError = false;  // the destination was outside 0–31 (the source had been read already)
    bool sentAny = false;
};

// From controller to controller: receive s, then, only when every item of s arrived, copy it in the
// tables (redraw) and send it to d.
Task<UnitCopyResult> copyBetweenUnits(AppState &state, SettingsTransfer &transfer, int s, int d,
                                      std::function<void()> redraw = {});

}  // namespace zr750
