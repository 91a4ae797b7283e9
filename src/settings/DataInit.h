#pragma once
// Initial settings of every unit, before anything is read from the line or a file.

#include "state/UnitHardware.h"
#include "state/SettingsTables.h"

namespace zr750 {

struct ScaleEnds {
    int16_t top;
    int16_t bottom;
};

// Default top and bottom of the measuring range per input range 0–31.
ScaleEnds inputRangeScale(int inputRange);

// Puts the defaults in for all 32 units; every value without a default keeps what it holds.
void Datainitial(SettingsTables &settings, const UnitSpecTable &specs);

}  // namespace zr750
