#pragma once
// A setting named as the settings screen shows it, from its data item code: the page it sits on, its
// pattern, step or block, its caption, and its value with the unit's decimal places.

#include "settings/SettingFields.h"
#include "state/SettingsTables.h"
#include "state/UnitHardware.h"

#include <QString>
#include <optional>
#include <vector>

namespace zr750 {

// The settings screen's pages, in its order.
enum class SettingsPage { Pattern, Block, TsBlock, Other, Fixed };
QString settingsPageName(SettingsPage page);

struct SettingPlace {
    uint16_t code = 0;
    const SettingField *field = nullptr;
    SettingsPage page = SettingsPage::Other;
    int pattern = -1;  // step and pattern fields
    int index = -1;    // step, block or time-signal block
};

// Where a setting's code sits; nullopt for codes that are no setting of the screen (the operation
// values, the monitored values, unknown codes).
std::optional<SettingPlace> settingPlace(uint16_t code);

// "ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 3 温度", "ﾊﾟﾀｰﾝ 0 ﾘﾋﾟｰﾄ回数", "ﾌﾞﾛｯｸ 2 積分時間[秒]", "ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ15 …",
// "定値制御 積分時間[秒]", or the caption alone for the other settings.
QString settingLabel(const SettingPlace &place);
// The group heading of a compare: "ﾊﾟﾀｰﾝ 0", "ﾌﾞﾛｯｸ 2", or the page's name.
QString settingGroup(const SettingPlace &place);

// A raw value as the screen shows it for `unit` whose other settings are in `tables` (which give the
// decimal places): a list item's text, hours and minutes as h:mm, else the number with its decimals.
// Unlike the screen, a value outside its limits is shown as it is.
QString settingValueText(const SettingsTables &tables, const UnitSpecTable &specs, int unit, const SettingPlace &place,
                         int16_t raw);

// Every setting a whole send writes, each once, in the screen's order of pages (1663 codes).
const std::vector<uint16_t> &allSettingCodes();

}  // namespace zr750
