// ZR7NAME.DAT as it may be found: every name taken fits its record again when written back.

#include "../FuzzFile.h"
#include "admin/UnitNameFile.h"

using namespace zr750;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto r = loadUnitNames(fuzz::writeScratch("ZR7NAME.DAT", data, size));
    if (!r) std::abort();  // the file is there
    if (r->badRecords < 0 || r->badRecords > 32) std::abort();
    if (size < size_t(32 * kNameRecordLength) && r->badRecords == 0) std::abort();
    for (const auto &n : r->names)
        if (!encodeNameRecord(n)) std::abort();
    return 0;
}
