// A settings data file as it may be found: values are taken only from a whole file of one kind, and
// what a one-unit file left in the tables is written back and read again unchanged.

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
    if (oneUnit) {
        const QByteArray saved = unitFileBytes(*tables, 3);
        const auto back = parseValues(saved);
        if (!back || !applyUnitFile(*tables, 3, *back) || unitFileBytes(*tables, 3) != saved) std::abort();
    }
    if (applyAllUnitsFile(*tables, *values) != allUnitsFixedCount(values->size()).has_value()) std::abort();
    return 0;
}
