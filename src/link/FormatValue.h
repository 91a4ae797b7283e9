#pragma once
// A raw value as the screens and files show it. Kept apart from the line's operations so that code
// without the line (the publisher) formats exactly as the monitor does.

#include "state/SettingsTables.h"
#include "state/UnitHardware.h"

#include <QString>
#include <cstdint>

namespace zr750 {

// Raw value as display text: 0 integer, 1–3 decimals, 4 by the unit's input range, 5 hours:minutes.
QString FormatValue(int kind, int16_t value, int unit, const UnitSpecTable &specs, const SettingsTables &settings);

}  // namespace zr750
