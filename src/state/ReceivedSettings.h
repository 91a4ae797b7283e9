#pragma once
// What each unit last said it holds, setting by setting: every acknowledged settings read and every
// acknowledged write. The working tables also hold edits, loaded files and copies not yet sent, so a
// change's old value and a compare against the unit come from here.

#include "state/SettingsTables.h"

#include <optional>
#include <vector>

namespace zr750 {

class ReceivedSettings {
public:
    ReceivedSettings() : known_(sizeof(SettingsTables) / sizeof(int16_t), false) {}

    void store(int unit, uint16_t code, int16_t value);
    // nullopt when the unit never reported the setting (or the code names no setting slot).
    std::optional<int16_t> value(int unit, uint16_t code) const;
    // The values as tables, for rules that read other settings (decimals); unknown slots hold 0.
    const SettingsTables &tables() const { return values_; }

private:
    size_t index(const int16_t *slot) const {
        return size_t(slot - reinterpret_cast<const int16_t *>(&values_));
    }

    SettingsTables values_{};
    std::vector<bool> known_;
};

}  // namespace zr750
