/*
 * Maps a 16-bit data item code to its place on the settings screen and builds the texts a compare
 * or list shows for it. settingPlace reads the code in three parts: a family in the top four bits,
 * a pattern or block number in the next four, and an item in the low byte. It then looks up the
 * captioned, non-operation field of that table and item. settingGroup and settingLabel turn the
 * resulting SettingPlace into a heading and a name. settingValueText formats a raw value through
 * the field's list items, an h:mm form or the unit's decimal places, and allSettingCodes gives the
 * codes in page order.
 */
#include "settings/SettingLabels.h"

#include "link/DataItems.h"
#include "settings/SettingsModel.h"

#include <limits>

namespace zr750 {

using namespace Qt::StringLiterals;

namespace {

// A linear search of the whole field table, where the first match wins. Operation values and
// fields without a caption never match, so their codes yield no place.
const SettingField *fieldFor(SettingTable table, int item) {
    for (const SettingField &f : settingFields())
        if (!f.Operation && !f.Caption.isEmpty() && f.Table == table && f.Item == item) return &f;
    return nullptr;
}

// The fixed-value page holds these parameter codes; the other parameters are on "その他の設定".
bool onFixedPage(int code) {
    for (uint8_t c : FixItems)
        if (c == code) return true;
    return false;
}

// Pads to two characters, so block 2 reads "ﾌﾞﾛｯｸ 2" and block 15 reads "ﾌﾞﾛｯｸ15".
QString number(int n) { return QString::number(n).rightJustified(2, u' '); }

}  // namespace

QString settingsPageName(SettingsPage page) {
    switch (page) {
    case SettingsPage::Pattern: return u"ﾊﾟﾀｰﾝ設定"_s;
    case SettingsPage::Block: return u"ﾌﾞﾛｯｸ設定"_s;
    case SettingsPage::TsBlock: return u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ設定"_s;
    case SettingsPage::Other: return u"その他の設定"_s;
    case SettingsPage::Fixed: return u"定値制御設定"_s;
    }
    return {};
}

std::optional<SettingPlace> settingPlace(uint16_t code) {
    // Worked example: code 0x1235 gives family 0x1000, hi 2 and lo 0x35, which is pattern 2, step
    // 3 (high nibble of lo) and step field 5 (low nibble).
    const int family = code & 0xF000, hi = (code >> 8) & 0x0F, lo = code & 0xFF;
    SettingPlace p;
    p.code = code;
    switch (family) {
    case 0x0000:
        // Family 0 is the ParamTable itself, so the code is the parameter code. Codes at or beyond
        // kParamCodes are refused.
        if (code >= kParamCodes) return std::nullopt;
        p.field = fieldFor(SettingTable::Param, code);
        p.page = onFixedPage(code) ? SettingsPage::Fixed : SettingsPage::Other;
        break;
    case 0x1000:
        // Each of the three parts is bounded separately, so a step or field number that is too
        // high is refused even though its pattern is valid.
        if (hi >= kPatterns || (lo >> 4) >= kSteps || (lo & 0x0F) >= kStepFields) return std::nullopt;
        p.field = fieldFor(SettingTable::Step, lo & 0x0F);
        p.page = SettingsPage::Pattern;
        p.pattern = hi;
        p.index = lo >> 4;
        break;
    case 0x7000:
        if (hi >= kPatterns) return std::nullopt;
        // Pattern fields use the whole low byte as the item, and index stays −1, which
        // settingLabel relies on.
        p.field = fieldFor(SettingTable::Pattern, lo);
        p.page = SettingsPage::Pattern;
        p.pattern = hi;
        break;
    case 0x2000:
    case 0x3000:
    case 0x4000:
    case 0x5000: {
        // The four block families share one layout, with the block number in hi and the field in
        // lo; only the table differs.
        if (hi >= kBlocks) return std::nullopt;
        const SettingTable t = family == 0x2000   ? SettingTable::PidBlock
                               : family == 0x3000 ? SettingTable::WaitBlock
                               : family == 0x4000 ? SettingTable::AlarmBlock
                                                  : SettingTable::OutputBlock;
        p.field = fieldFor(t, lo);
        p.page = SettingsPage::Block;
        p.index = hi;
        break;
    }
    // hi can be at most 15 because of the mask. An item with no time-signal field is refused by
    // the check below.
    case 0x6000:
        p.field = fieldFor(SettingTable::TsBlock, lo);
        p.page = SettingsPage::TsBlock;
        p.index = hi;
        break;
    default: return std::nullopt;
    }
    // Codes that pass the bounds but name no captioned field, such as an operation value, end here
    // as nullopt.
    if (!p.field) return std::nullopt;
    return p;
}

QString settingGroup(const SettingPlace &p) {
    switch (p.page) {
    // The pattern number is inserted without padding, unlike the block numbers.
    case SettingsPage::Pattern: return u"ﾊﾟﾀｰﾝ %1"_s.arg(p.pattern);
    case SettingsPage::Block: return u"ﾌﾞﾛｯｸ"_s + number(p.index);
    case SettingsPage::TsBlock: return u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ"_s + number(p.index);
    case SettingsPage::Other:
    case SettingsPage::Fixed: return settingsPageName(p.page);
    }
    return {};
}

QString settingLabel(const SettingPlace &p) {
    const QString caption = p.field ? p.field->Caption : QString();
    switch (p.page) {
    case SettingsPage::Pattern:
        // Only step codes set index, so an index of −1 marks a pattern-level field such as the
        // repeat count.
        if (p.index >= 0) return u"ﾊﾟﾀｰﾝ %1 ｽﾃｯﾌﾟ %2 "_s.arg(p.pattern).arg(p.index) + caption;
        return u"ﾊﾟﾀｰﾝ %1 "_s.arg(p.pattern) + caption;
    case SettingsPage::Block:
    case SettingsPage::TsBlock: return settingGroup(p) + u' ' + caption;
    case SettingsPage::Fixed: return u"定値制御 "_s + caption;
    case SettingsPage::Other: return caption;
    }
    return caption;
}

QString settingValueText(const SettingsTables &tables, const UnitSpecTable &specs, int unit, const SettingPlace &p,
                         int16_t raw) {
    if (!p.field) return QString::number(raw);
    if (p.field->isCombo()) {
        // A value outside the list falls back to its number rather than being dropped.
        if (raw >= 0 && raw < p.field->ComboItems.size()) return p.field->ComboItems[raw];
        return QString::number(raw);
    }
    if (p.field->isTime()) {
        // A negative time is no setting a unit takes, but one may be received or loaded; -5 is not 0:05.
        const HoursMinutes hm = splitMinutes(std::abs(int(raw)));
        return u"%1%2:%3"_s.arg(raw < 0 ? u"-"_s : QString()).arg(hm.Hours).arg(hm.Minutes, 2, 10, QChar(u'0'));
    }
    constexpr int16_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    // The kept limits span the whole int16 range. Param fields carry index −1, so it is raised to
    // 0. Only the decimal places are used below.
    const FieldFormat f = fieldFormat(tables, specs, p.field->EditItemNo, unit, std::max(p.index, 0), 0, {0, lo, hi});
    // The int16 extremes are passed again as limits, so no raw value is replaced by a limit. For
    // example, 1234 with one decimal place gives "123.4".
    return formatFieldText(QString::number(raw), {f.DecimalPlaces, lo, hi});
}

const std::vector<uint16_t> &allSettingCodes() {
    // Built on the first call and reused afterwards. The order here is the screen's page order:
    // patterns, blocks, time-signal blocks, other, fixed.
    static const std::vector<uint16_t> codes = [] {
        std::vector<uint16_t> c;
        for (int p = 0; p < kPatterns; ++p) {
            for (int s = 0; s < kSteps; ++s)
                for (int n = 0; n < kStepFields; ++n) c.push_back(uint16_t(0x1000 + p * 0x100 + s * 0x10 + n));
            for (int n = 0; n < 2; ++n) c.push_back(uint16_t(0x7000 + p * 0x100 + n));
        }
        for (int b = 0; b < kBlocks; ++b)
            for (size_t i = 0; i < 15; ++i) c.push_back(uint16_t(BlockGroupCodes[i] + b * 0x100));
        for (int b = 0; b < kTsBlocks; ++b)
            for (int n = 0; n < 2; ++n) c.push_back(uint16_t(0x6000 + b * 0x100 + n));
        for (uint8_t code : OtherItems) c.push_back(code);
        for (uint8_t code : FixItems) c.push_back(code);
        return c;
    }();
    return codes;
}

}  // namespace zr750
