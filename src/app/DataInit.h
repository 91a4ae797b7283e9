#pragma once
// Initial settings of every unit, before anything is read from the line or a file.

#include "admin/UnitSpec.h"
#include "settings/SettingsTables.h"

namespace zr750 {

struct ScaleEnds {
    int16_t top;
    int16_t bottom;
};

// Default top and bottom of the measuring range per input range 0–31.
ScaleEnds inputRangeScale(int inputRange);

// Resets every table of all 32 units and puts the defaults in.
void Datainitial(SettingsTables &settings, const UnitSpecTable &specs);

}  // namespace zr750
