/*
 * Works out a field's data item code, decimal places and input limits from the field table, the
 * unit's specification and other settings of the same unit. FieldRules holds read-only references
 * and answers decimals and limits for one unit, index and minutes part. SettingsModel builds a
 * FieldRules from the shared EditState and writes the result back into it. fieldFormat does the
 * same work on a copy that it returns, so the shared state is left alone. formatFieldText shapes
 * typed or stored text into the field's decimals and checks it against the limits, and
 * formatForDisplay adds the range message.
 */
#include "settings/SettingsModel.h"

#include "platform/BasicFormat.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr750 {

using namespace Qt::StringLiterals;

const QString kOutOfRangeDisplayText = u"設定範囲を外れた値です。"_s + u"\r\n"_s + u"元の設定値に戻します。"_s;

namespace {

// Saturates at the int16 ends, then truncates toward zero.
int16_t clamp16(double v) {
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return int16_t(v);
}

// Nearest integer, ties to even.
int16_t round16(double v) {
    // When toInt16 gives no value, the sign decides the bound: positive gives 32767, anything else
    // gives −32768.
    if (auto r = fmt::toInt16(v)) return *r;
    return v > 0 ? int16_t(32767) : int16_t(-32768);
}

}  // namespace

int editItemCode(int editItemNo, int selectedPattern, int selectedBlock) {
    const SettingField *f = fieldByEditItemNo(editItemNo);
    if (!f) return -1;
    const int p = selectedPattern, b = selectedBlock, n = f->Item;
    switch (f->Table) {
    // For step fields, the selected block holds the step. For example, pattern 1, step 3, field 2
    // gives 0x1132.
    case SettingTable::Step: return 0x1000 + p * 0x100 + b * 0x10 + n;
    case SettingTable::Pattern: return 0x7000 + p * 0x100 + n;
    case SettingTable::PidBlock: return 0x2000 + b * 0x100 + n;
    // The wait block has a single field, so the item is not added.
    case SettingTable::WaitBlock: return 0x3000 + b * 0x100;
    case SettingTable::AlarmBlock: return 0x4000 + b * 0x100 + n;
    case SettingTable::OutputBlock: return 0x5000 + b * 0x100 + n;
    case SettingTable::TsBlock: return 0x6000 + b * 0x100 + n;
    // Param fields use the ParamTable code directly as the data item code.
    case SettingTable::Param: return n;
    }
    return -1;
}

// These are EditItemNo values 43 to 47 inclusive.
bool editItemNeedsServiceSequence(int editItemNo) { return editItemNo >= 43 && editItemNo <= 47; }

int SettingsModel::inputType() const { return unitValid() ? specs_[edit_.SelectedUnit].InputRange : -1; }

int FieldRules::inputType() const { return (unit_ >= 0 && unit_ < 32) ? specs_[unit_].InputRange : -1; }

bool SettingsModel::selectSetting(int editItemNo, int index, int minutesFlag) {
    const SettingField *f = fieldByEditItemNo(editItemNo);
    // The index is checked before anything changes, so a refused call leaves the edit state
    // untouched.
    if (f && f->takesIndex() && (index < 0 || index > f->maxIndex())) return false;
    if (editItemNo < std::numeric_limits<int16_t>::min() || editItemNo > std::numeric_limits<int16_t>::max())
        return false;
    edit_.EditItemNo = int16_t(editItemNo);
    if (f && f->takesIndex()) edit_.SelectedBlock = int16_t(index);
    if (f && f->isTime()) edit_.MinutesPart = minutesFlag ? 1 : 0;
    // The decimals are set first and the limits second. Both start from the current values, and a
    // rule with no answer keeps the old value.
    setdecimalpoint();
    set_lim();
    // An unknown EditItemNo is still stored, but its decimals and limits stay as they were, since
    // the rules return early, and the call returns false.
    return f != nullptr;
}

FieldFormat SettingsModel::current() const { return {edit_.DecimalPlaces, edit_.LimitLow, edit_.LimitHigh}; }

void SettingsModel::apply(const FieldFormat &f) {
    edit_.DecimalPlaces = f.DecimalPlaces;
    edit_.LimitLow = f.LimitLow;
    edit_.LimitHigh = f.LimitHigh;
}

void SettingsModel::setdecimalpoint() {
    FieldFormat f = current();
    // A fresh FieldRules is built on each call, so it always reads the current unit, block and
    // minutes part.
    FieldRules(tables_, specs_, edit_.SelectedUnit, edit_.SelectedBlock, edit_.MinutesPart)
        .decimals(edit_.EditItemNo, f);
    apply(f);
}

void SettingsModel::set_lim() {
    FieldFormat f = current();
    FieldRules(tables_, specs_, edit_.SelectedUnit, edit_.SelectedBlock, edit_.MinutesPart).limits(edit_.EditItemNo, f);
    apply(f);
}

FieldFormat fieldFormat(const SettingsTables &tables, const UnitSpecTable &specs, int editItemNo, int unit, int index,
                        int minutesPart, FieldFormat kept) {
    // kept supplies the result wherever a rule has no answer. Decimals are applied before limits.
    FieldRules rules(tables, specs, unit, index, minutesPart);
    rules.decimals(editItemNo, kept);
    rules.limits(editItemNo, kept);
    return kept;
}

void FieldRules::decimalsFromDp(FieldFormat &out) const {
    const int dp = param(ParamCode::Dp);
    // A Dp outside 0–3 leaves the decimal places as they were.
    if (dp >= 0 && dp <= 3) out.DecimalPlaces = int16_t(dp);
}

void FieldRules::decimalsByInput(bool hysteresis, FieldFormat &out) const {
    const int type = inputType();
    // For an unknown input type, the decimal places keep their old value.
    if (!isKnownInputType(type)) return;
    if (isLinearInput(type)) decimalsFromDp(out);
    else if (hysteresis || isTenthsInput(type)) out.DecimalPlaces = 1;
    else out.DecimalPlaces = 0;
}

void FieldRules::decimals(int editItemNo, FieldFormat &out) const {
    const SettingField *f = fieldByEditItemNo(editItemNo);
    if (!f || !(unit_ >= 0 && unit_ < 32)) return;
    switch (f->Decimals) {
    case DecimalRule::T: decimalsByInput(false, out); break;
    case DecimalRule::H: decimalsByInput(true, out); break;
    case DecimalRule::R: {
        const int sel = param(ParamCode::Trselect);
        // Trselect 0 or 1 follows the input type and 2 gives one decimal. Any other value leaves
        // the decimals unchanged.
        if (sel == 0 || sel == 1) decimalsByInput(false, out);
        else if (sel == 2) out.DecimalPlaces = 1;
        break;
    }
    case DecimalRule::One: out.DecimalPlaces = 1; break;
    case DecimalRule::Zero: out.DecimalPlaces = 0; break;
    case DecimalRule::Unchanged: break;
    }
}

void FieldRules::alarmLimits(int alarmNo, FieldFormat &out) const {
    const UnitSpecRecord &spec = specs_[unit_];
    int type = -1;
    switch (alarmNo) {
    case 1: type = spec.Alarm1Type; break;
    case 2: type = spec.Alarm2Type; break;
    case 3: type = param(ParamCode::Al3f); break;
    case 4: type = param(ParamCode::Al4f); break;
    }
    const auto range = unitRatedRange(tables_, specs_, unit_);
    if (!range) return;
    const int span = range->span();
    // For example, a span of 1200 gives −1200..1200, and a span of 3000 gives −1999..3000. Alarm
    // types outside 0–13 leave both limits as they were.
    if ((type >= 0 && type <= 4) || type == 13) {
        out.LimitLow = -span < -1999 ? int16_t(-1999) : clamp16(-span);
        out.LimitHigh = span > 9999 ? int16_t(9999) : clamp16(span);
    } else if (type >= 5 && type <= 8) {
        out.LimitLow = 0;
        out.LimitHigh = span > 9999 ? int16_t(9999) : clamp16(span);
    } else if (type >= 9 && type <= 12) {
        out.LimitLow = clamp16(range->Low);
        out.LimitHigh = clamp16(range->High);
    }
}

void FieldRules::limits(int editItemNo, FieldFormat &out) const {
    const SettingField *f = fieldByEditItemNo(editItemNo);
    if (!f || !(unit_ >= 0 && unit_ < 32)) return;
    const int unit = unit_;
    const int type = inputType();
    const bool linear = isLinearInput(type);
    const auto rated = unitRatedRange(tables_, specs_, unit);
    int16_t &low = out.LimitLow;
    int16_t &high = out.LimitHigh;

    switch (f->Range) {
    case RangeRule::Fixed:
        low = int16_t(f->Low);
        high = int16_t(f->High);
        break;
    case RangeRule::PropBand:
        // HardwareKind −1 allows a band of 0, and every other kind starts at 1.
        low = specs_[unit].HardwareKind == -1 ? 0 : 1;
        high = 9999;
        break;
    case RangeRule::Time:
        low = 0;
        // A MinutesPart of 1 means the minutes half of an h:mm field.
        high = minutes_ == 1 ? 59 : 99;
        break;
    case RangeRule::Wait:
        low = 0;
        // The wait limit rises from 100 to 1000 for linear and tenths inputs.
        high = (linear || isTenthsInput(type)) ? 1000 : 100;
        break;
    case RangeRule::SetValue:
        low = param(ParamCode::Sl);
        high = param(ParamCode::Sh);
        break;
    case RangeRule::SetHigh:
        low = param(ParamCode::Sl);
        // If no rated range is available, the previous high limit stays.
        if (rated) high = clamp16(rated->High);
        break;
    case RangeRule::SetLow:
        if (rated) low = clamp16(rated->Low);
        high = param(ParamCode::Sh);
        break;
    case RangeRule::TransHigh:
        // Codes 43 and 42 are read by number. Each limit is bounded by the other one of the pair.
        low = param(43);  // Trsl
        if (linear) high = 9999;
        else if (rated) high = clamp16(rated->High);
        break;
    case RangeRule::TransLow:
        if (linear) low = -1999;
        else if (rated) low = clamp16(rated->Low);
        high = param(42);  // Trsh
        break;
    case RangeRule::ScaleHigh:
        low = param(ParamCode::Stll);
        high = 9999;
        break;
    case RangeRule::ScaleLow:
        low = -1999;
        high = param(ParamCode::Stlh);
        break;
    case RangeRule::OutputHigh:
    case RangeRule::OutputLow: {
        int16_t partner = 0;
        if (f->Table == SettingTable::OutputBlock) {
            // A block outside the table returns with both limits unchanged.
            if (block_ < 0 || block_ >= kBlocks) return;
            // The partner's current value is the bound, so raising one output limit narrows what
            // the other accepts.
            partner = tables_.OutputBlockTable[unit][block_][f->Partner];
        } else {
            partner = param(f->Partner);
        }
        if (f->Range == RangeRule::OutputHigh) {
            low = partner;
            high = 105;
        } else {
            low = -5;
            high = partner;
        }
        break;
    }
    case RangeRule::DeadBand: {
        const auto span = cal_scale_band(tables_, specs_, unit);
        if (!span) return;
        // For example, a span of 1000 and an FP of 50 give a band of 50, so the limits are
        // −50..50.
        const double band = double(*span) * double(param(ParamCode::FP)) / 1000.0;
        high = band > 9999.0 ? int16_t(9999) : round16(band);
        low = -band < -1999.0 ? int16_t(-1999) : round16(-band);
        break;
    }
    case RangeRule::Alarm: alarmLimits(f->Partner, out); break;
    case RangeRule::ManualOutput:
        // The output limits are whole percent; the manual output value is held in tenths.
        low = clamp16(10.0 * param(ParamCode::FOll));
        high = clamp16(10.0 * param(ParamCode::FOlh));
        break;
    case RangeRule::Unchanged: break;
    }
}

QString formatFieldText(const QString &rawText, const FieldFormat &format, bool *outOfRange) {
    // Only the last six characters are used.
    const QString text = rawText.size() > 6 ? rawText.right(6) : rawText;
    const int places = (format.DecimalPlaces >= 1 && format.DecimalPlaces <= 3) ? format.DecimalPlaces : 0;
    // Six characters can still spell a huge number ("9E300"); keep it finite and castable.
    double value = fmt::Val(text);
    if (!std::isfinite(value)) value = 0;
    value = std::clamp(value, -1e9, 1e9);
    QString shown;
    if (places == 0) shown = QString::number(static_cast<long long>(std::trunc(value)));
    else if (text.contains(u'.')) shown = fmt::decimals(value, places);
    else shown = fmt::decimals(value / std::pow(10.0, places), places);

    // The shown value is turned back into raw units and rounded, so it can be compared with the
    // raw limits.
    const double n = std::nearbyint(fmt::Val(shown) * std::pow(10.0, places));
    const bool out = n < format.LimitLow || n > format.LimitHigh;
    if (outOfRange) *outOfRange = out;
    // The crossed limit is returned as its raw integer text, without the field's decimals.
    if (out) return QString::number(n > format.LimitHigh ? format.LimitHigh : format.LimitLow);
    return shown;
}

QString SettingsModel::formatForDisplay(const QString &rawText) {
    bool out = false;
    const QString shown = formatFieldText(rawText, current(), &out);
    // The message is raised only here. formatFieldText itself raises none.
    if (out) prompts_.information(kOutOfRangeDisplayText);
    return shown;
}

}  // namespace zr750
