#pragma once
// Which pair of units the specification window shows for a requested first unit.

namespace zr750 {

struct SpecPage {
    int first = 0;              // first unit of the pair (even)
    bool secondVisible = true;  // false when the pair would run past the connected units
};

// requested: the up-down's new value; unitCount: connected units (taken as 1..32).
SpecPage specPageFor(int requested, int unitCount);

}  // namespace zr750
