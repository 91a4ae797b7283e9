// A settings data file as it may be found: values are taken only from a whole file of one kind, and
// a one-unit file taken is written back value for value.

#include "admin/SettingsFile.h"

#include <cstdlib>
#include <memory>

using namespace zr750;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const auto tables = std::make_unique<SettingsTables>();
    const auto values = parseValues(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!values) return 0;
    const bool oneUnit = values->size() == size_t(kUnitFileValues);
    if (applyUnitFile(*tables, 3, *values) != oneUnit) std::abort();
    if (oneUnit && parseValues(unitFileBytes(*tables, 3)) != *values) std::abort();
    if (applyAllUnitsFile(*tables, *values) != allUnitsFixedCount(values->size()).has_value()) std::abort();
    return 0;
}
