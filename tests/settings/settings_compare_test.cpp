/*
 * Tests for compareSettings, which lines up two CompareSources by every code in allSettingCodes().
 * A source is either a SettingsTables or a ReceivedSettings store, read for one unit. Each value
 * is rendered with its own side's decimals and the unit's input spec. The call returns rows
 * carrying group, label, both texts and a differs flag, a difference count, and
 * unknownLeft/unknownRight flags. With the last argument false only differing rows come back; with
 * true every code comes back, in allSettingCodes() order.
 */
#include "settings/SettingsCompare.h"
#include "settings/SettingFields.h"
#include "settings/SettingLabels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace zr750;
using namespace Qt::StringLiterals;

namespace {

// Two tables and a received store; unit 0 has a linear input (decimals by Dp), unit 1 whole degrees.
struct Sources {
    std::unique_ptr<SettingsTables> a = std::make_unique<SettingsTables>();
    std::unique_ptr<SettingsTables> b = std::make_unique<SettingsTables>();
    std::unique_ptr<ReceivedSettings> received = std::make_unique<ReceivedSettings>();
    UnitSpecTable specs{};

    Sources() {
        // Unit 0 gets decimals from Dp, while unit 1 shows whole degrees. That is why the same raw
        // 1235 renders differently per unit below.
        specs[0].InputRange = 12;
        specs[1].InputRange = 0;
    }
    // As if the unit had reported every setting as `t` holds it.
    void receiveAll(const SettingsTables &t, int unit) {
        // The value comes from `t`'s tables for that same unit. So receiveAll(*s.a, 1) reports
        // unit 1's column of `a`, whose Dp is still 0.
        for (uint16_t code : allSettingCodes()) received->store(unit, code, *t.slot(unit, code));
    }
};

struct Row {
    uint16_t code;
    const char16_t *group, *label, *left, *right;
};

struct Case {
    const char *name;
    std::function<void(Sources &)> setup;
    std::function<CompareSource(Sources &)> left, right;
    std::vector<Row> rows;  // the rows that differ, in the screen's order
    int differences;
};

// Both table sources read unit 0, so the values set in the cases below all use index 0.
CompareSource tablesA(Sources &s) { return CompareSource::ofTables(*s.a, 0); }
CompareSource tablesB(Sources &s) { return CompareSource::ofTables(*s.b, 0); }
CompareSource received0(Sources &s) { return CompareSource::ofReceived(*s.received, 0); }
CompareSource received1(Sources &s) { return CompareSource::ofReceived(*s.received, 1); }

TEST(SettingsCompare, ListsWhatDiffersAsTheScreenShowsIt) {
    const Case cases[] = {
        {"the same values: nothing listed", [](Sources &) {}, tablesA, tablesB, {}, 0},
        {"a step temperature with the unit's decimals",
         [](Sources &s) {
             s.a->param(ParamCode::Dp, 0) = s.b->param(ParamCode::Dp, 0) = 1;
             s.a->StepTable[0][2][3][0] = 1234;
             s.b->StepTable[0][2][3][0] = 1250;
         },
         tablesA,
         tablesB,
         {{0x1230, u"ﾊﾟﾀｰﾝ 2", u"ﾊﾟﾀｰﾝ 2 ｽﾃｯﾌﾟ 3 温度", u"123.4", u"125.0"}},
         1},
        {"each side's decimals from its own tables",
         [](Sources &s) {
             s.a->param(ParamCode::Dp, 0) = 1;
             s.b->param(ParamCode::Dp, 0) = 2;
             s.a->StepTable[0][0][0][0] = 1234;
             s.b->StepTable[0][0][0][0] = 1235;
             // Dp differs between the sides, so raw 500 would read 50.0 and 5.00. The fixed SV is
             // still not listed, because equal raw values are not a difference.
             s.a->ParamTable[1][0] = s.b->ParamTable[1][0] = 500;  // fixed SV: the same raw value is no difference
         },
         tablesA,
         tablesB,
         {{0x1000, u"ﾊﾟﾀｰﾝ 0", u"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 0 温度", u"123.4", u"12.35"},
          {0x002E, u"その他の設定", u"小数点位置", u"xxx.x", u"xx.xx"}},
         2},
        {"times, list values and blocks, in the screen's order",
         [](Sources &s) {
             s.a->TsBlockTable[0][12][1] = 90;
             s.b->TsBlockTable[0][12][1] = 95;
             s.b->PatternTable[0][9][1] = 1;
             s.a->PidBlockTable[0][4][1] = 120;
             // Row order follows the screen, not the code value: pattern 9 (0x7901), block 4
             // (0x2401), time-signal block 12 (0x6C01), then fixed-value control (0x0003). Raw 90
             // and 95 render as "1:30" and "1:35".
             s.a->ParamTable[3][0] = 7;
         },
         tablesA,
         tablesB,
         {{0x7901, u"ﾊﾟﾀｰﾝ 9", u"ﾊﾟﾀｰﾝ 9 ﾊﾟﾀｰﾝ連結", u"無し", u"有り"},
          {0x2401, u"ﾌﾞﾛｯｸ 4", u"ﾌﾞﾛｯｸ 4 積分時間[秒]", u"120", u"0"},
          {0x6C01, u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ12", u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ12 ﾀｲﾑｼｸﾞﾅﾙ出力ON時間", u"1:30", u"1:35"},
          {0x0003, u"定値制御設定", u"定値制御 積分時間[秒]", u"7", u"0"}},
         4},
        {"a setting the unit never reported is empty and differs",
         [](Sources &s) {
             s.a->PidBlockTable[0][2][1] = 30;
             s.b->PidBlockTable[0][2][1] = 30;
             s.b->StepTable[0][0][1][0] = 5;  // reported too: a plain difference beside the unknown one
             // Code 0x2201 is never stored for unit 0. Its left text is empty and it counts as a
             // difference, even though both tables hold 30.
             for (uint16_t code : allSettingCodes())
                 if (code != 0x2201) s.received->store(0, code, *s.a->slot(0, code));
         },
         received0,
         tablesB,
         {{0x1010, u"ﾊﾟﾀｰﾝ 0", u"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 1 温度", u"0", u"5"},
          {0x2201, u"ﾌﾞﾛｯｸ 2", u"ﾌﾞﾛｯｸ 2 積分時間[秒]", u"", u"30"}},
         2},
        {"another unit's received values, each with its own input's decimals",
         [](Sources &s) {
             s.a->param(ParamCode::Dp, 0) = 1;
             s.receiveAll(*s.a, 0);
             s.receiveAll(*s.a, 1);
             s.received->store(0, 0x1000, 1234);
             s.received->store(1, 0x1000, 1235);
             // Unit 1's whole degrees show 1235 as "1235", and 61 minutes show as "1:01".
             s.received->store(1, 0x1001, 61);
         },
         received0,
         received1,
         {{0x1000, u"ﾊﾟﾀｰﾝ 0", u"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 0 温度", u"123.4", u"1235"},
          {0x1001, u"ﾊﾟﾀｰﾝ 0", u"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 0 時間", u"0:00", u"1:01"},
          {0x002E, u"その他の設定", u"小数点位置", u"xxx.x", u"xxxx"}},
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sources s;
        c.setup(s);
        // The last argument false asks for the differing rows only.
        const auto result = compareSettings(c.left(s), c.right(s), s.specs, false);
        EXPECT_EQ(result.differences, c.differences);
        // The count of listed rows and `differences` are checked separately. A case whose row
        // count is wrong ends the whole test here.
        ASSERT_EQ(result.rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const Row &want = c.rows[i];
            const CompareRow &got = result.rows[i];
            SCOPED_TRACE(want.code);
            EXPECT_EQ(got.code, want.code);
            EXPECT_EQ(got.group, QString::fromUtf16(want.group));
            EXPECT_EQ(got.label, QString::fromUtf16(want.label));
            EXPECT_EQ(got.left, QString::fromUtf16(want.left));
            EXPECT_EQ(got.right, QString::fromUtf16(want.right));
            EXPECT_TRUE(got.differs);
        }
    }
}

TEST(SettingsCompare, AllRowsInTheScreensOrderWithTheSameCount) {
    Sources s;
    s.a->StepTable[0][1][1][1] = 90;
    s.b->ParamTable[2][0] = 30;
    // With true, every code gets a row, and `differs` must be set on exactly the two changed ones.
    const auto result = compareSettings(tablesA(s), tablesB(s), s.specs, true);
    EXPECT_EQ(result.differences, 2);
    ASSERT_EQ(result.rows.size(), allSettingCodes().size());
    std::set<QString> closed;
    QString group;
    int differing = 0;
    for (size_t i = 0; i < result.rows.size(); ++i) {
        const CompareRow &r = result.rows[i];
        EXPECT_EQ(r.code, allSettingCodes()[i]);
        differing += r.differs;
        // A group is one run of rows: the tree shows each once.
        if (r.group != group) {
            // `closed` holds every group already left. The first change also files the initial
            // empty string. If a group shows up after another group has started, the insert at 625
            // or the check at 628 fails.
            EXPECT_TRUE(closed.insert(group).second) << r.group.toStdString();
            group = r.group;
        }
        EXPECT_FALSE(closed.count(r.group)) << r.code;
    }
    EXPECT_EQ(differing, 2);
    // Both sides are tables, so neither side can be unknown.
    EXPECT_FALSE(result.unknownLeft || result.unknownRight);
}

TEST(SettingsCompare, NothingKnownOnEitherSideCountsEverySetting) {
    Sources s;
    // A unit never received, and a unit outside the line: neither side says anything.
    for (const auto &left : {received0(s), CompareSource::ofTables(*s.a, 32)}) {
        const auto result = compareSettings(left, received1(s), s.specs, false);
        EXPECT_EQ(result.differences, int(allSettingCodes().size()));
        EXPECT_TRUE(result.unknownLeft && result.unknownRight);
        ASSERT_FALSE(result.rows.empty());
        EXPECT_TRUE(result.rows.front().left.isEmpty() && result.rows.front().right.isEmpty());
    }
}

}  // namespace
