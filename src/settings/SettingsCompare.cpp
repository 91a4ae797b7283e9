/*
 * Compares two sources setting by setting, walking allSettingCodes so the rows keep the screen's
 * order. Each side's values come from CompareSource::value, and its texts are formatted with that
 * side's own tables.
 */
#include "settings/SettingsCompare.h"

#include "settings/SettingLabels.h"

namespace zr750 {

std::optional<int16_t> CompareSource::value(uint16_t code) const {
    // A received side answers only from what the unit reported, so an unreported setting is
    // unknown.
    if (received) return received->value(unit, code);
    const int16_t *s = tables ? tables->slot(unit, code) : nullptr;
    if (!s) return std::nullopt;
    return *s;
}

SettingsComparison compareSettings(const CompareSource &left, const CompareSource &right, const UnitSpecTable &specs,
                                   bool all) {
    SettingsComparison out;
    const auto text = [&specs](const CompareSource &side, const SettingPlace &place, std::optional<int16_t> raw) {
        // An unknown value gets empty text. Formatting reads side.tables, which ofReceived points
        // at the received tables.
        return raw ? settingValueText(*side.tables, specs, side.unit, place, *raw) : QString();
    };
    for (uint16_t code : allSettingCodes()) {
        const auto place = settingPlace(code);
        if (!place) continue;
        const auto l = left.value(code), r = right.value(code);
        out.unknownLeft |= !l;
        out.unknownRight |= !r;
        // A missing value on either side counts as a difference.
        const bool differs = !l || !r || *l != *r;
        // Differences are counted before the filter below, so the count covers rows that are not
        // listed.
        if (differs) ++out.differences;
        if (!differs && !all) continue;
        out.rows.push_back(
            {code, settingGroup(*place), settingLabel(*place), text(left, *place, l), text(right, *place, r), differs});
    }
    return out;
}

}  // namespace zr750
