/*
 * Builds the default names: each unit gets its number, counting from 0, after a fixed prefix, and
 * its time signals are named TS1 to TS8.
 */
#include "state/UnitNames.h"

namespace zr750 {

UnitNameTable defaultUnitNames() {
    UnitNameTable t;
    for (int u = 0; u < 32; ++u) {
        t[u].Name = QStringLiteral("機器番号%1").arg(u);
        for (int k = 0; k < 8; ++k) t[u].TsName[k] = QStringLiteral("TS%1").arg(k + 1);
    }
    return t;
}

}  // namespace zr750
