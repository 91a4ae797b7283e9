#include "settings/SettingLabels.h"
#include "settings/SettingFields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace zr750;
using namespace Qt::StringLiterals;

namespace {

struct LabelCase {
    uint16_t code;
    const char16_t *label;
    const char16_t *group;
};

TEST(SettingLabels, NamesEverySettingAsTheScreenShowsIt) {
    const LabelCase cases[] = {
        {0x1000, u"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 0 温度", u"ﾊﾟﾀｰﾝ 0"},
        {0x1931, u"ﾊﾟﾀｰﾝ 9 ｽﾃｯﾌﾟ 3 時間", u"ﾊﾟﾀｰﾝ 9"},
        {0x7201, u"ﾊﾟﾀｰﾝ 2 ﾊﾟﾀｰﾝ連結", u"ﾊﾟﾀｰﾝ 2"},
        {0x2201, u"ﾌﾞﾛｯｸ 2 積分時間[秒]", u"ﾌﾞﾛｯｸ 2"},
        {0x3900, u"ﾌﾞﾛｯｸ 9 ｳｴｲﾄ設定値", u"ﾌﾞﾛｯｸ 9"},
        {0x6F00, u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ15 ﾀｲﾑｼｸﾞﾅﾙ出力OFF時間", u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ15"},
        {0x0003, u"定値制御 積分時間[秒]", u"定値制御設定"},
        {0x002E, u"小数点位置", u"その他の設定"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const auto p = settingPlace(c.code);
        ASSERT_TRUE(p);
        EXPECT_EQ(settingLabel(*p), QString::fromUtf16(c.label));
        EXPECT_EQ(settingGroup(*p), QString::fromUtf16(c.group));
    }
    // Operation values, monitored values and codes outside the tables are no settings.
    for (uint16_t code : {0x000B, 0x000E, 0x0042, 0x0088, 0x1A00, 0x7002, 0x2A00, 0x8000})
        EXPECT_FALSE(settingPlace(code)) << code;
}

TEST(SettingLabels, EverySentCodeIsNamedOnce) {
    const auto &codes = allSettingCodes();
    EXPECT_EQ(std::set<uint16_t>(codes.begin(), codes.end()).size(), codes.size());
    EXPECT_EQ(codes.size(), 1663u);
    for (uint16_t code : codes) EXPECT_TRUE(settingPlace(code)) << code;
}

TEST(SettingLabels, ValuesCarryTheUnitsDecimals) {
    SettingsTables t{};
    UnitSpecTable specs{};
    specs[0].InputRange = 12;  // linear: decimals by Dp
    t.param(ParamCode::Dp, 0) = 1;
    specs[1].InputRange = 0;  // a thermocouple in whole degrees
    struct Case {
        int unit;
        uint16_t code;
        int16_t raw;
        const char16_t *text;
    } cases[] = {
        {0, 0x1000, 1234, u"123.4"},  // step SV by Dp
        {1, 0x1000, 1234, u"1234"},   // whole degrees
        {0, 0x1001, 95, u"1:35"},     // step time, hours and minutes
        {0, 0x1001, -5, u"-0:05"},    // a negative time keeps its sign
        {0, 0x1001, -65, u"-1:05"},   // (no unit's own value, but one may be received)
        {0, 0x2000, 25, u"2.5"},      // P in tenths
        {0, 0x7001, 1, u"有り"},      // a list value
        {0, 0x7001, 7, u"7"},         // outside the list: the number
        {0, 0x0001, -50, u"-5.0"},    // fixed SV, negative
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const auto p = settingPlace(c.code);
        ASSERT_TRUE(p);
        EXPECT_EQ(settingValueText(t, specs, c.unit, *p, c.raw), QString::fromUtf16(c.text));
    }
}

}  // namespace
