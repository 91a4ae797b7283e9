/*
 * Resolves a unit's rated input range: its declared input type picks a row of InputRangeTable,
 * linear types take the unit's Stll..Stlh instead, and cal_scale_band returns that range's span.
 */
#include "settings/InputRange.h"

#include "settings/SettingFields.h"

namespace zr750 {

std::optional<RatedRange> ratedRange(int inputType, int16_t stll, int16_t stlh) {
    if (!isKnownInputType(inputType)) return std::nullopt;
    const InputRangeRow &row = InputRangeTable[inputType];
    // For example, type 12 with Stll −100 and Stlh 500 gives the range −100..500, a span of 600.
    if (row.Linear) return RatedRange{stll, stlh};
    return RatedRange{row.RatedLow, row.RatedHigh};
}

std::optional<RatedRange> unitRatedRange(const SettingsTables &tables, const UnitSpecTable &specs, int unit) {
    if (unit < 0 || unit >= int(specs.size())) return std::nullopt;
    return ratedRange(specs[unit].InputRange, tables.param(ParamCode::Stll, unit), tables.param(ParamCode::Stlh, unit));
}

std::optional<int> cal_scale_band(const SettingsTables &tables, const UnitSpecTable &specs, int unit) {
    const auto r = unitRatedRange(tables, specs, unit);
    if (!r) return std::nullopt;
    return r->span();
}

}  // namespace zr750
