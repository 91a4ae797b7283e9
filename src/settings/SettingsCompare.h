#pragma once
// One unit's settings beside another source's, setting by setting, named and shown as the settings
// screen shows them: what a send, a file or another unit's program would change.

#include "state/ReceivedSettings.h"
#include "state/SettingsTables.h"
#include "state/UnitHardware.h"

#include <QString>
#include <optional>
#include <vector>

namespace zr750 {

// One side of a compare: a unit's slots in working or file tables, or what a unit last reported, where a
// setting it never reported is unknown. A side's own tables give its decimals.
struct CompareSource {
    const SettingsTables *tables = nullptr;
    const ReceivedSettings *received = nullptr;
    int unit = 0;

    static CompareSource ofTables(const SettingsTables &tables, int unit) { return {&tables, nullptr, unit}; }
    static CompareSource ofReceived(const ReceivedSettings &received, int unit) {
        return {&received.tables(), &received, unit};
    }
    // nullopt when unknown, or for a unit outside 0–31.
    std::optional<int16_t> value(uint16_t code) const;
};

struct CompareRow {
    uint16_t code = 0;
    QString group;  // "ﾊﾟﾀｰﾝ 0", "ﾌﾞﾛｯｸ 2", a page's name
    QString label;
    QString left, right;  // empty where the value is unknown
    bool differs = false;
};

struct SettingsComparison {
    std::vector<CompareRow> rows;  // the screen's order
    int differences = 0;           // whether or not the rows list them all
    bool unknownLeft = false, unknownRight = false;
};

// Every setting a whole send writes, compared. An unknown value on either side counts as a difference:
// nothing says the two agree. Without `all` only the rows that differ are listed.
SettingsComparison compareSettings(const CompareSource &left, const CompareSource &right, const UnitSpecTable &specs,
                                   bool all);

}  // namespace zr750
