// ZR7TYPE.DAT as it may be found: every specification taken is one the lists allow.

#include "../FuzzFile.h"
#include "admin/UnitSpecFile.h"

using namespace zr750;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto r = loadUnitSpecs(fuzz::writeScratch("ZR7TYPE.DAT", data, size));
    if (!r) std::abort();
    if (r->badRecords < 0 || r->badRecords > 32) std::abort();
    for (const auto &rec : r->specs)
        if (!specRecordValid(rec)) std::abort();
    return 0;
}
