/*
 * Maps a settings data item code to its slot in one unit's tables, and uses that mapping to undo a
 * refused edit.
 */
#include "state/SettingsTables.h"

namespace zr750 {

int16_t *SettingsTables::slot(int unit, uint16_t code) {
    if (unit < 0 || unit >= 32) return nullptr;
    // The top nibble picks the table, bits 8 to 11 pick the pattern or block, and the low byte
    // picks the field. Example: 0x1325 gives StepTable pattern 3, step 2, field 5.
    const int family = code & 0xF000;
    const int hi = (code >> 8) & 0x0F;
    const int lo = code & 0xFF;
    switch (family) {
    // In family 0 the code is the parameter number itself and must be below kParamCodes.
    case 0x0000: return code < kParamCodes ? &ParamTable[code][unit] : nullptr;
    case 0x1000: {
        const int step = lo >> 4, field = lo & 0x0F;
        if (hi >= kPatterns || step >= kSteps || field >= kStepFields) return nullptr;
        return &StepTable[unit][hi][step][field];
    }
    case 0x7000: return hi < kPatterns && lo < 2 ? &PatternTable[unit][hi][lo] : nullptr;
    case 0x2000: return hi < kBlocks && lo < 5 ? &PidBlockTable[unit][hi][lo] : nullptr;
    case 0x3000: return hi < kBlocks && lo == 0 ? &WaitBlockTable[unit][hi] : nullptr;
    case 0x4000: return hi < kBlocks && lo < 4 ? &AlarmBlockTable[unit][hi][lo] : nullptr;
    case 0x5000: return hi < kBlocks && lo < 5 ? &OutputBlockTable[unit][hi][lo] : nullptr;
    // hi is a nibble from 0 to 15 and always fits kTsBlocks (16), so only lo is checked.
    case 0x6000: return lo < 2 ? &TsBlockTable[unit][hi][lo] : nullptr;
    default: return nullptr;
    }
}

bool SettingsTables::restoreRefused(const PendingWrite &rec) {
    bool changed = false;
    for (int i = rec.RestoreCount - 1; i >= 0; --i) {
        const auto &r = rec.Restores[size_t(i)];
        int16_t *s = slot(rec.Unit, r.Code);
        // A slot that no longer holds New has been changed since the edit, and it keeps its
        // current value.
        if (s && *s == r.New) {
            *s = r.Old;
            changed = true;
        }
    }
    return changed;
}

}  // namespace zr750
