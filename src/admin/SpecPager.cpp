#include "admin/SpecPager.h"

#include <algorithm>

namespace zr750 {

SpecPage specPageFor(int requested, int unitCount) {
    const int n = std::clamp(unitCount, 1, 32);
    const int lastFirst = (n - 1) & ~1;
    // Stepping past the last pair goes back to it; a typed odd or oversized value lands on a real pair.
    const int first = std::clamp(requested & ~1, 0, lastFirst);
    return {first, !(first == n - 1 && n % 2 == 1)};
}

}  // namespace zr750
