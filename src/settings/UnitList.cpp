/*
 * Refills a unit combo box with the names of the first UnitCount units, capped at kMaxUnits, then
 * selects one.
 */
#include "settings/UnitList.h"

#include "state/AppState.h"

#include <QComboBox>

namespace zr750 {

void fillUnitList(QComboBox *box, const AppState &state, int unit) {
    box->clear();
    for (int u = 0; u < state.line.UnitCount && u < kMaxUnits; ++u) box->addItem(state.UnitNames[u].Name);
    // An unlisted unit, such as 5 when four are listed or -1, selects index 0.
    box->setCurrentIndex(unit >= 0 && unit < box->count() ? unit : 0);
}

}  // namespace zr750
