#pragma once
// Rated range of each input type, the base of the set-value, alarm and band limits.

#include "state/UnitHardware.h"
#include "state/SettingsTables.h"

#include <array>
#include <cstdint>
#include <optional>

namespace zr750 {

constexpr int kInputTypes = 34;  // input type codes 0–33

struct InputRangeRow {
    int16_t RatedLow;
    int16_t RatedHigh;
    bool Linear;  // the range comes from the unit's scaling (Stll..Stlh) instead
};

constexpr std::array<InputRangeRow, kInputTypes> InputRangeTable = {{
    {-200, 1370, false}, {-200, 1000, false}, {0, 1760, false},     {0, 1820, false},      // 0–3
    {0, 1390, false},    {0, 1300, false},    {-1999, 8500, false}, {-1999, 5000, false},  // 4–7
    {0, 1760, false},    {0, 1000, false},    {-1999, 4000, false}, {0, 2315, false},      // 8–11
    {0, 0, true},        {0, 0, true},        {0, 0, true},         {-200, 850, false},    // 12–15
    {-320, 2500, false}, {-320, 1800, false}, {0, 3200, false},     {0, 3300, false},      // 16–19
    {0, 2500, false},    {0, 2300, false},    {-1999, 9999, false}, {-1999, 9000, false},  // 20–23
    {0, 3200, false},    {0, 1800, false},    {-1999, 7500, false}, {0, 4200, false},      // 24–27
    {0, 0, true},        {0, 0, true},        {0, 0, true},         {-320, 1560, false},   // 28–31
    {-50, 500, false},   {-50, 1000, false},                                               // 32–33
}};

struct RatedRange {
    int Low;
    int High;
    int span() const { return High - Low; }
};

inline bool isKnownInputType(int type) { return type >= 0 && type < kInputTypes; }
inline bool isLinearInput(int type) { return isKnownInputType(type) && InputRangeTable[type].Linear; }
// Inputs whose values are held in tenths of a degree.
inline bool isTenthsInput(int type) {
    return type == 6 || type == 7 || type == 10 || type == 22 || type == 23 || type == 26;
}

// nullopt for a type outside the table.
std::optional<RatedRange> ratedRange(int inputType, int16_t stll, int16_t stlh);
// For a unit: its declared input type, with its own scaling for the linear types.
std::optional<RatedRange> unitRatedRange(const SettingsTables &tables, const UnitSpecTable &specs, int unit);

// Span of the unit's input type (the base of the Db band and the alarm limits); nullopt for an unknown type.
std::optional<int> cal_scale_band(const SettingsTables &tables, const UnitSpecTable &specs, int unit);

}  // namespace zr750
