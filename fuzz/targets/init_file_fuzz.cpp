// ZR7INIT.DAT as it may be found: only a sound set of connection settings is taken.

#include "../FuzzFile.h"
#include "state/ConnectionSettings.h"

using namespace zr750;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto s = loadConnectionSettings(fuzz::writeScratch("ZR7INIT.DAT", data, size));
    if (s && !s->valid()) std::abort();
    if (s && size < 8) std::abort();
    return 0;
}
