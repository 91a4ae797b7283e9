/*
 * Stores and looks up reported values through the same slot mapping as the working tables. Each
 * stored slot is marked known, so a slot never reported reads as nullopt rather than 0.
 */
#include "state/ReceivedSettings.h"

namespace zr750 {

void ReceivedSettings::store(int unit, uint16_t code, int16_t value) {
    int16_t *s = values_.slot(unit, code);
    // A code with no slot is ignored and nothing is marked.
    if (!s) return;
    *s = value;
    known_[index(s)] = true;
}

std::optional<int16_t> ReceivedSettings::value(int unit, uint16_t code) const {
    const int16_t *s = values_.slot(unit, code);
    if (!s || !known_[index(s)]) return std::nullopt;
    return *s;
}

}  // namespace zr750
