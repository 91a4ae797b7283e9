#pragma once
// In-memory copy of every unit's settings, raw 16-bit values exactly as on the line.

#include "state/EditState.h"

#include <array>
#include <cstdint>

namespace zr750 {

constexpr int kPatterns = 10;
constexpr int kSteps = 10;
constexpr int kStepFields = 14;
constexpr int kBlocks = 10;
constexpr int kTsBlocks = 16;
constexpr int kParamCodes = 0x48;

template <typename T, int N>
using Arr = std::array<T, N>;

constexpr std::array<uint8_t, 46> OtherItems = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 32, 33,
                                                36, 37, 39, 40, 44, 45, 46, 47, 48, 41, 42, 43, 13, 49, 50, 51,
                                                52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 38, 70, 71};
constexpr std::array<uint8_t, 15> FixItems = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 28, 29, 34, 35, 31};

struct SettingsTables {
    Arr<Arr<Arr<Arr<int16_t, kStepFields>, kSteps>, kPatterns>, 32> StepTable{};
    Arr<Arr<Arr<int16_t, 2>, kPatterns>, 32> PatternTable{};
    Arr<Arr<Arr<int16_t, 5>, kBlocks>, 32> PidBlockTable{};
    Arr<Arr<int16_t, kBlocks>, 32> WaitBlockTable{};
    Arr<Arr<Arr<int16_t, 4>, kBlocks>, 32> AlarmBlockTable{};
    Arr<Arr<Arr<int16_t, 5>, kBlocks>, 32> OutputBlockTable{};
    Arr<Arr<Arr<int16_t, 2>, kTsBlocks>, 32> TsBlockTable{};
    Arr<Arr<int16_t, 32>, kParamCodes> ParamTable{};  // [code][unit]

    int16_t &param(int code, int unit) { return ParamTable.at(code).at(unit); }
    int16_t param(int code, int unit) const { return ParamTable.at(code).at(unit); }

    // Where a settings data item code is kept for a unit; nullptr for codes that name no setting slot.
    int16_t *slot(int unit, uint16_t code);
    const int16_t *slot(int unit, uint16_t code) const { return const_cast<SettingsTables *>(this)->slot(unit, code); }

    // After the unit refused the record: every slot still holding what the edit wrote gets its old value
    // back. True when something was put back.
    bool restoreRefused(const PendingWrite &rec);
};

}  // namespace zr750
