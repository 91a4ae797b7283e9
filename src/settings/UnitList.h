#pragma once
// The unit lists of the windows: the names of units 0 … UnitCount − 1, list position = device number.

class QComboBox;

namespace zr750 {

struct AppState;

// Refills the list and selects `unit` (the first unit when it is not in the list).
void fillUnitList(QComboBox *box, const AppState &state, int unit);

}  // namespace zr750
