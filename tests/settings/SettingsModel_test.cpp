/*
 * Tests the settings model. First, the number-to-code mapping for edit items 0..104 is checked
 * against two independently written descriptions and the tables' slots. Next come the field list,
 * caption and choice lookups, minute splitting and rated input ranges. Last, a fixture drives
 * SettingsModel over unit 7, where selectSetting fills limits, decimal places, block and minutes
 * into EditState and formatForDisplay turns raw text into what is shown, prompting once when the
 * value is out of range. Each case rewrites the tables and first sets sentinel limits and places,
 * so "unchanged" expectations can be told apart from computed ones.
 */
#include "platform/Prompts.h"
#include "settings/SettingsModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace zr750;
using namespace Qt::StringLiterals;

namespace {

// ---- Data item code of every EditItemNo ------------------------------------------------------------

// The pending write's selector table, row by row.
int selectorTableCode(int n, int p, int b) {
    // Numbers outside 0..104 fall through to -1. For example, n 17 with pattern 2 and block 3
    // gives 0x1000 + 0x200 + 0x30 = 0x1230, and n 15 with block 15 gives 0x6000 + 0xF00 + 1 =
    // 0x6F01.
    if (n >= 0 && n <= 4) return 0x2000 + b * 0x100 + n;
    if (n >= 5 && n <= 8) return 0x4000 + b * 0x100 + (n - 5);
    if (n >= 9 && n <= 13) return 0x5000 + b * 0x100 + (n - 9);
    if (n >= 14 && n <= 15) return 0x6000 + b * 0x100 + (n - 14);
    if (n == 16) return 0x3000 + b * 0x100;
    if (n >= 17 && n <= 30) return 0x1000 + p * 0x100 + b * 0x10 + (n - 17);
    if (n >= 31 && n <= 32) return 0x7000 + p * 0x100 + (n - 31);
    if (n >= 33 && n <= 42) return n - 32;
    const int r43[] = {0x1C, 0x1D, 0x22, 0x23, 0x1F};
    if (n >= 43 && n <= 47) return r43[n - 43];
    if (n >= 48 && n <= 59) return n - 33;
    const int r60[] = {0x1B, 0x1E, 0x20, 0x24, 0x25, 0x21, 0x26, 0x46, 0x47};
    if (n >= 60 && n <= 68) return r60[n - 60];
    const int r69[] = {0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x27, 0x28, 0x29, 0x2A, 0x2B};
    if (n >= 69 && n <= 78) return r69[n - 69];
    if (n >= 79 && n <= 92) return n - 30;
    if (n >= 93 && n <= 94) return 0x0D + (n - 93);
    const int r95[] = {0x3F, 0x44, 0x41, 0x42, 0x43, 0x45, 0x0E, 0x0B, 0x0C, 0x40};
    if (n >= 95 && n <= 104) return r95[n - 95];
    return -1;
}

// The settings model's own code rule: FixItems positions and the code lists in decimal.
int settingsModelCode(int n, int p, int b) {
    // From 33 upward the same codes are written in decimal: n 60 gives 27 here and 0x1B in the
    // table above, and n 48 gives 15 in both.
    if (n <= 32) return selectorTableCode(n, p, b);  // the table-field formulas read the same in both
    if (n >= 33 && n <= 47) return FixItems[size_t(n - 33)];
    if (n >= 48 && n <= 59) return 15 + (n - 48);
    const int r60[] = {27, 30, 32, 36, 37, 33, 38, 70, 71};
    if (n >= 60 && n <= 68) return r60[n - 60];
    const int r69[] = {44, 45, 46, 47, 48, 39, 40, 41, 42, 43};
    if (n >= 69 && n <= 78) return r69[n - 69];
    if (n >= 79 && n <= 92) return 49 + (n - 79);
    // Both n 94 and n 101 map to 14, as in the hex table's 0x0E at those positions.
    const int r93[] = {13, 14, 63, 68, 65, 66, 67, 69, 14, 11, 12, 64};
    if (n >= 93 && n <= 104) return r93[n - 93];
    return -1;
}

TEST(EditItemCode, EveryNumberMatchesBothDescriptions) {
    // Each number is tried at four pattern/block pairs, including both high ends (9, 9) and an
    // uneven pair, so any formula that mixes up pattern and block shows.
    const std::pair<int, int> places[] = {{0, 0}, {2, 3}, {9, 9}, {5, 1}};
    for (int n = 0; n <= 104; ++n)
        for (auto [p, b] : places) {
            SCOPED_TRACE(testing::Message() << "EditItemNo " << n << " pattern " << p << " block " << b);
            EXPECT_EQ(editItemCode(n, p, b), selectorTableCode(n, p, b));
            EXPECT_EQ(editItemCode(n, p, b), settingsModelCode(n, p, b));
        }
}

TEST(EditItemCode, KnownCodesAndOutsideNumbers) {
    // Worked values: 0x1000 + 2*0x100 + 3*0x10 for n 17, and 0x7000 + 9*0x100 for n 31.
    EXPECT_EQ(editItemCode(17, 2, 3), 0x1230);
    EXPECT_EQ(editItemCode(31, 9, 0), 0x7900);
    EXPECT_EQ(editItemCode(15, 0, 15), 0x6F01);
    EXPECT_EQ(editItemCode(-1, 0, 0), -1);
    EXPECT_EQ(editItemCode(105, 0, 0), -1);
}

TEST(EditItemCode, EveryCodeNamesASlotOfTheTables) {
    SettingsTables tables;
    for (int n = 0; n <= 104; ++n) {
        // A negative maxIndex means the field has no index, so block 0 is used; otherwise the
        // largest block, together with pattern 9 and unit 31, reaches the far corner of each
        // table.
        const int block = fieldByEditItemNo(n)->maxIndex() < 0 ? 0 : fieldByEditItemNo(n)->maxIndex();
        EXPECT_NE(tables.slot(31, uint16_t(editItemCode(n, 9, block))), nullptr) << n;
    }
}

TEST(EditItemCode, ServiceSequenceOnlyForFixedOutputLimits) {
    // The bounds -1 and 105 are included to show that numbers outside the list never need the
    // sequence.
    for (int n = -1; n <= 105; ++n) EXPECT_EQ(editItemNeedsServiceSequence(n), n >= 43 && n <= 47) << n;
}

// ---- The field list ----------------------------------------------------------------------------------

TEST(SettingFields, NumbersAndNamesFindTheSameField) {
    // insert().second is false on a repeated name, which catches duplicates that a name lookup
    // alone would hide.
    std::set<QString> names;
    for (const SettingField &f : settingFields()) {
        EXPECT_EQ(fieldByEditItemNo(f.EditItemNo), &f);
        EXPECT_EQ(fieldByName(f.Name), &f) << f.Name.toStdString();
        EXPECT_TRUE(names.insert(f.Name).second) << "duplicate " << f.Name.toStdString();
    }
    EXPECT_EQ(fieldByEditItemNo(105), nullptr);
    EXPECT_EQ(fieldByEditItemNo(-1), nullptr);
    EXPECT_EQ(fieldByName(u"nothing"), nullptr);
}

TEST(SettingFields, TransferListsAreExactlyTheParamSettings) {
    // Numbers 33 onward follow FixItems position by position.
    for (size_t k = 0; k < FixItems.size(); ++k) EXPECT_EQ(fieldByEditItemNo(int(33 + k))->Item, FixItems[k]) << k;
    // Compared as a multiset, the list must hold the same items with the same counts, in any
    // order; this covers numbers 48 through 93 only.
    std::multiset<int> other;
    for (int n = 48; n <= 93; ++n) other.insert(fieldByEditItemNo(n)->Item);
    EXPECT_EQ(other, std::multiset<int>(OtherItems.begin(), OtherItems.end()));
}

TEST(SettingFields, CaptionsAndListsAsTheUnitShowsThem) {
    const std::pair<const char *, QString> captions[] = {
        {"A2", u"警報2(A2)動作点"_s},
        {"Falm3", u"警報3(A3)動作点"_s},
        {"A2hy", u"警報２動作すきま"_s},
        {"A4dy", u"警報４遅延ﾀｲﾏ[秒]"_s},
        {"Ts8", u"TS8ﾌﾞﾛｯｸ番号"_s},
        {"TS2sel", u"TS2：ﾀｲﾑｼｸﾞﾅﾙ出力/ｽﾃｰﾀｽ出力(HOLD)選択"_s},
        {"Svhold", u"ﾌﾟﾛｸﾞﾗﾑ制御終了時ｽﾃｯﾌﾟ温度設定値(SV)のﾎｰﾙﾄﾞ機能選択"_s},
    };
    for (const auto &[name, caption] : captions)
        EXPECT_EQ(fieldByName(QString::fromLatin1(name))->Caption, caption) << name;

    EXPECT_EQ(fieldByName(u"Dp")->ComboItems, (QStringList{u"xxxx"_s, u"xxx.x"_s, u"xx.xx"_s, u"x.xxx"_s}));
    EXPECT_EQ(fieldByName(u"TS1sel")->ComboItems, (QStringList{u"ﾀｲﾑｼｸﾞﾅﾙ出力"_s, u"ｽﾃｰﾀｽ出力(RUN)"_s}));
    EXPECT_EQ(fieldByName(u"TS5sel")->ComboItems, (QStringList{u"ﾀｲﾑｼｸﾞﾅﾙ出力"_s, u"ｽﾃｰﾀｽ出力(STOP)選択"_s}));
    EXPECT_EQ(fieldByName(u"Al3f")->ComboItems.size(), 14);
    EXPECT_EQ(fieldByName(u"Al4f")->ComboItems.at(13), u"パターンエンド出力"_s);
    // Tm is edited as a time, not chosen from a list.
    EXPECT_FALSE(fieldByName(u"Tm")->isCombo());
    EXPECT_TRUE(fieldByName(u"Tm")->isTime());
}

TEST(SettingFields, StoredMinutesSplitIntoHoursAndMinutes) {
    // For example, 90 stored minutes split into 1 h 30 min and 5999 into 99 h 59 min, and joining
    // each pair gives back the stored number.
    const struct { int raw, hours, minutes; } cases[] = {{90, 1, 30}, {5999, 99, 59}, {0, 0, 0}, {59, 0, 59}};
    for (const auto &c : cases) {
        EXPECT_EQ(splitMinutes(c.raw).Hours, c.hours) << c.raw;
        EXPECT_EQ(splitMinutes(c.raw).Minutes, c.minutes) << c.raw;
        EXPECT_EQ(joinMinutes(c.hours, c.minutes), c.raw);
    }
}

TEST(InputRange, RatedRangesAndLinearScaling) {
    // span is High minus Low: type 0 runs from -200 to 1370 (1570), matching the K limits in
    // LimitRules.
    EXPECT_EQ(ratedRange(0, 0, 0)->span(), 1570);
    EXPECT_EQ(ratedRange(6, 0, 0)->span(), 10499);
    EXPECT_EQ(ratedRange(22, 0, 0)->span(), 11998);
    EXPECT_EQ(ratedRange(33, 0, 0)->High, 1000);
    for (int t : {12, 13, 14, 28, 29, 30}) {
        // These types take their range from the two arguments instead of a fixed table.
        const auto r = ratedRange(t, -1000, 5000);
        EXPECT_EQ(r->Low, -1000) << t;
        EXPECT_EQ(r->High, 5000) << t;
    }
    // Types outside the table give an empty result rather than a range.
    EXPECT_FALSE(ratedRange(34, 0, 0));
    EXPECT_FALSE(ratedRange(-1, 0, 0));
}

// ---- The model over one unit ---------------------------------------------------------------------------

constexpr int16_t kPrevLow = -321;
constexpr int16_t kPrevHigh = 321;
constexpr int16_t kPrevPlaces = 3;

// One unit's spec entries plus the ParamTable values use() writes; hardwareKind -1 and 0 lead to
// different lower limits for P and FP (0 versus 1).
struct Unit {
    int inputType = 0;
    int alarm1 = 0;
    int alarm2 = 0;
    int hardwareKind = -1;
    std::vector<std::pair<int, int>> params;  // ParamTable code, value
};

class Model : public testing::Test {
protected:
    static constexpr int kUnit = 7;
    // The model keeps references to *tables, edit, specs and prompts; the tables live on the heap
    // so a case can replace their contents without touching that reference, and the model is
    // declared last so it is built after all four.
    std::unique_ptr<SettingsTables> tables = std::make_unique<SettingsTables>();
    EditState edit;
    UnitSpecTable specs{};
    ScriptedPrompts prompts;
    SettingsModel model{*tables, edit, specs, prompts};

    // The model reads unit 7's rows because of this.
    void SetUp() override { edit.SelectedUnit = kUnit; }

    void use(const Unit &u) {
        specs[kUnit].InputRange = int16_t(u.inputType);
        specs[kUnit].Alarm1Type = int16_t(u.alarm1);
        specs[kUnit].Alarm2Type = int16_t(u.alarm2);
        specs[kUnit].HardwareKind = int16_t(u.hardwareKind);
        // Only the listed codes are written; values from an earlier case stay unless the tables
        // were reset first.
        for (auto [code, value] : u.params) tables->param(code, kUnit) = int16_t(value);
    }
    // Sentinel limits and places (-321, 321, 3) that no rule computes, so a case expecting them
    // proves selectSetting left them alone.
    void previous() {
        edit.LimitLow = kPrevLow;
        edit.LimitHigh = kPrevHigh;
        edit.DecimalPlaces = kPrevPlaces;
    }
};

// Linear input 12 scaled −1000..5000 with two decimals; set-value limits −500..4000.
const Unit kLinear{12, 1, 9, -1, {{44, 5000}, {45, -1000}, {46, 2}, {40, -500}, {39, 4000}, {43, -100}, {42, 800}}};
// Thermocouple K, whole degrees.
const Unit kTypeK{0, 3, 0, 0, {{2, 30}, {40, 10}, {39, 900}, {43, 20}, {42, 700}}};
// Pt100 in tenths.
const Unit kPt100{6, 5, 7, -1, {{15, 11}, {16, 13}}};

TEST_F(Model, LimitRules) {
    // Copies a unit with extra parameters; the default -100 leaves alarm1 as it is.
    auto with = [](Unit u, std::vector<std::pair<int, int>> more, int alarm1 = -100) {
        for (auto &p : more) u.params.push_back(p);
        if (alarm1 != -100) u.alarm1 = alarm1;
        return u;
    };
    const struct Case {
        const char *what;
        Unit unit;
        int editItemNo, index, minutes;
        int low, high;
    } cases[] = {
        {"SV linear", kLinear, 17, 3, 0, -500, 4000},
        {"FSv linear", kLinear, 33, 0, 0, -500, 4000},
        {"Stsv linear", kLinear, 80, 0, 0, -500, 4000},
        {"A1 type 1 linear: span 6000, lower end capped", kLinear, 5, 0, 0, -1999, 6000},
        {"Falm1 type 1 linear", kLinear, 39, 0, 0, -1999, 6000},
        {"A2 type 9 linear: scaling range", kLinear, 6, 4, 0, -1000, 5000},
        {"A1 type 9 linear", with(kLinear, {}, 9), 5, 0, 0, -1000, 5000},
        {"A1 type 13 pattern end: as deviation", with(kLinear, {}, 13), 5, 0, 0, -1999, 6000},
        {"Sh linear: Sl..Stlh", kLinear, 74, 0, 0, -500, 5000},
        {"Sl linear: Stll..Sh", kLinear, 75, 0, 0, -1000, 4000},
        {"Trsh linear: Trsl..9999", kLinear, 77, 0, 0, -100, 9999},
        {"Trsl linear: -1999..Trsh", kLinear, 78, 0, 0, -1999, 800},
        {"Stlh", kLinear, 69, 0, 0, -1000, 9999},
        {"Stll", kLinear, 70, 0, 0, -1999, 5000},
        {"Wait linear", kLinear, 16, 2, 0, 0, 1000},
        {"Lph linear", kLinear, 59, 0, 0, 0, 1000},
        {"A1 type 5 Pt100: span 10499 capped", kPt100, 5, 0, 0, 0, 9999},
        {"A2 type 7 Pt100", kPt100, 6, 0, 0, 0, 9999},
        {"A3 by Al3f 11: rated range", kPt100, 7, 0, 0, -1999, 8500},
        {"Falm4 by Al4f 13", kPt100, 42, 0, 0, -1999, 9999},
        {"A4 with Al4f 14: unchanged", with(kPt100, {{16, 14}}), 8, 0, 0, kPrevLow, kPrevHigh},
        {"A3 with Al3f -1: unchanged", with(kPt100, {{15, -1}}), 7, 0, 0, kPrevLow, kPrevHigh},
        {"Wait Pt100", kPt100, 16, 0, 0, 0, 1000},
        {"A1 type 3 K: ±span", kTypeK, 5, 0, 0, -1570, 1570},
        {"Db K, FP 3.0 %: band 47.1", kTypeK, 64, 0, 0, -47, 47},
        {"Db K, FP 0", with(kTypeK, {{2, 0}}), 64, 0, 0, 0, 0},
        {"Db K, FP 0.5 %: 7.85 rounds to 8", with(kTypeK, {{2, 5}}), 64, 0, 0, -8, 8},
        {"Db K, FP 999.9 %: capped", with(kTypeK, {{2, 9999}}), 64, 0, 0, -1999, 9999},
        {"Wait K", kTypeK, 16, 0, 0, 0, 100},
        {"Lph K", kTypeK, 59, 0, 0, 0, 100},
        {"Sh K: Sl..rated high", kTypeK, 74, 0, 0, 10, 1370},
        {"Sl K: rated low..Sh", kTypeK, 75, 0, 0, -200, 900},
        {"Trsh K", kTypeK, 77, 0, 0, 20, 1370},
        {"Trsl K", kTypeK, 78, 0, 0, -200, 700},
        {"P, model field -1", kPt100, 0, 5, 0, 0, 9999},
        {"P, model field 0", kTypeK, 0, 5, 0, 1, 9999},
        {"FP, model field -1", kPt100, 34, 0, 0, 0, 9999},
        {"FP, model field 0", kTypeK, 34, 0, 0, 1, 9999},
        {"Tm hours", kTypeK, 18, 4, 0, 0, 99},
        {"Tm minutes", kTypeK, 18, 4, 1, 0, 59},
        {"Tsoff minutes, block 15", kTypeK, 14, 15, 1, 0, 59},
        {"Tson hours", kTypeK, 15, 0, 0, 0, 99},
        {"FOlh: FOll..105", with(kTypeK, {{28, 90}, {29, 5}, {34, 70}, {35, -2}}), 43, 0, 0, 5, 105},
        {"FOll: -5..FOlh", with(kTypeK, {{28, 90}, {29, 5}, {34, 70}, {35, -2}}), 44, 0, 0, -5, 90},
        {"FOlhb: FOllb..105", with(kTypeK, {{28, 90}, {29, 5}, {34, 70}, {35, -2}}), 45, 0, 0, -2, 105},
        {"FOllb: -5..FOlhb", with(kTypeK, {{28, 90}, {29, 5}, {34, 70}, {35, -2}}), 46, 0, 0, -5, 70},
        {"Al3f", kTypeK, 48, 0, 0, 0, 13},
        {"Cact", kTypeK, 65, 0, 0, 0, 2},
        {"Trselect", kTypeK, 76, 0, 0, 0, 2},
        {"Rtyst", kTypeK, 82, 0, 0, 0, 2},
        {"Dp", kTypeK, 71, 0, 0, 0, 3},
        {"Chain", kTypeK, 32, 0, 0, 0, 1},
        {"TS5sel", kTypeK, 92, 0, 0, 0, 1},
        {"ATmd", kTypeK, 93, 0, 0, 0, 1},
        {"I", kTypeK, 1, 9, 0, 0, 3600},
        {"Ts3 block number", kTypeK, 22, 0, 0, 0, 15},
        {"Rep", kTypeK, 31, 0, 0, 0, 9999},
        {"A1hy", kTypeK, 50, 0, 0, 1, 1000},
        {"Hosei", kTypeK, 72, 0, 0, -1000, 1000},
        {"Otim", kTypeK, 67, 0, 0, 1, 9999},
        {"pattern to run", kTypeK, 95, 0, 0, 0, 9},
        {"advance", kTypeK, 96, 0, 0, 1, 1},
        {"step back", kTypeK, 100, 0, 0, 1, 1},
        {"run/stop", kTypeK, 98, 0, 0, 0, 1},
        {"manual output in tenths of FOll..FOlh", with(kTypeK, {{28, 90}, {29, -5}}), 103, 0, 0, -50, 900},
        {"104: unchanged", kTypeK, 104, 0, 0, kPrevLow, kPrevHigh},
        // An input type outside the table: only the rules that need its rated range keep their limits.
        {"A1, type 34", {34, 1, 0, -1, {}}, 5, 0, 0, kPrevLow, kPrevHigh},
        {"Db, type 34", {34, 1, 0, -1, {{2, 30}}}, 64, 0, 0, kPrevLow, kPrevHigh},
        {"Sh, type 34: Sl..unchanged", {34, 0, 0, -1, {{40, 10}}}, 74, 0, 0, 10, kPrevHigh},
        {"Trsl, type 40: unchanged..Trsh", {40, 0, 0, -1, {{42, 70}}}, 78, 0, 0, kPrevLow, 70},
        {"Wait, type 34", {34, 0, 0, -1, {}}, 16, 0, 0, 0, 100},
        {"SV, type 34", {34, 0, 0, -1, {{40, 10}, {39, 90}}}, 17, 0, 0, 10, 90},
    };
    // Worked cases: the linear scaling span is 5000 - (-1000) = 6000, so a deviation alarm gets
    // ±6000 with its lower end capped at -1999. Db for K takes FP in tenths of a percent of the
    // 1570 span: 3.0 % gives 47.1, which becomes 47. Manual output 103 is FOll..FOlh times ten:
    // -5..90 becomes -50..900.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        *tables = SettingsTables{};
        use(c.unit);
        previous();
        EXPECT_TRUE(model.selectSetting(c.editItemNo, c.index, c.minutes));
        EXPECT_EQ(edit.EditItemNo, c.editItemNo);
        EXPECT_EQ(edit.LimitLow, c.low);
        EXPECT_EQ(edit.LimitHigh, c.high);
    }
}

TEST_F(Model, OutputPairsReadTheirPartnerInTheSameBlock) {
    use(kTypeK);
    auto &blocks = tables->OutputBlockTable[kUnit];
    // By the expectations, block 2's first four values act as Olh 80, Oll 10, Olhb 90 and Ollb -3.
    // Block 3 differs, so reading the wrong block would show.
    blocks[2] = {80, 10, 90, -3, 50};
    blocks[3] = {60, 0, 40, 1, 50};
    const struct {
        int editItemNo, low, high;
    } cases[] = {
        {9, 10, 105},   // Olh: Oll..105
        {10, -5, 80},   // Oll: -5..Olh
        {11, -3, 105},  // Olhb: Ollb..105
        {12, -5, 90},   // Ollb: -5..Olhb
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.editItemNo);
        // The index is the block, so each selection also sets SelectedBlock to 2.
        ASSERT_TRUE(model.selectSetting(c.editItemNo, 2));
        EXPECT_EQ(edit.SelectedBlock, 2);
        EXPECT_EQ(edit.LimitLow, c.low);
        EXPECT_EQ(edit.LimitHigh, c.high);
    }
}

TEST_F(Model, DecimalRules) {
    const struct Case {
        const char *what;
        int inputType, dp, trselect, editItemNo, places;
    } cases[] = {
        {"T, K", 0, 0, 0, 17, 0},
        {"T, Pt100 tenths", 6, 0, 0, 17, 1},
        {"T, type 26 tenths", 26, 0, 0, 5, 1},
        {"T, type 33", 33, 0, 0, 33, 0},
        {"T, linear Dp 2", 12, 2, 0, 17, 2},
        {"T, linear 30 Dp 0", 30, 0, 0, 74, 0},
        {"T, linear Dp 4: unchanged", 12, 4, 0, 17, kPrevPlaces},
        {"T, linear Dp -1: unchanged", 28, -1, 0, 16, kPrevPlaces},
        {"T, type 34: unchanged", 34, 0, 0, 17, kPrevPlaces},
        {"T, type -1: unchanged", -1, 0, 0, 17, kPrevPlaces},
        {"H, K", 0, 0, 0, 61, 1},
        {"H, Pt100", 6, 0, 0, 64, 1},
        {"H, linear Dp 0", 13, 0, 0, 50, 0},
        {"H, linear Dp 2", 29, 2, 0, 72, 2},
        {"H, linear Dp 5: unchanged", 14, 5, 0, 63, kPrevPlaces},
        {"H, type 34: unchanged", 34, 0, 0, 61, kPrevPlaces},
        {"R, Trselect 0, K", 0, 0, 0, 77, 0},
        {"R, Trselect 0, Pt100", 6, 0, 0, 78, 1},
        {"R, Trselect 1, linear Dp 2", 12, 2, 1, 77, 2},
        {"R, Trselect 1, type 34: unchanged", 34, 0, 1, 77, kPrevPlaces},
        {"R, Trselect 2", 12, 2, 2, 78, 1},
        {"R, Trselect 3: unchanged", 0, 0, 3, 77, kPrevPlaces},
        {"R, Trselect -1: unchanged", 0, 0, -1, 78, kPrevPlaces},
        {"1, P", 0, 0, 0, 0, 1},
        {"1, Filt, whatever the input", 34, 0, 0, 73, 1},
        {"1, Otim", 0, 0, 0, 67, 1},
        {"1, manual output", 0, 0, 0, 103, 1},
        {"Dp itself: unchanged", 12, 2, 0, 71, kPrevPlaces},
        {"0, I", 6, 0, 0, 1, 0},
        {"0, Orat", 6, 0, 0, 13, 0},
        {"0, pattern to run", 6, 0, 0, 95, 0},
        {"104: unchanged", 0, 0, 0, 104, kPrevPlaces},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        *tables = SettingsTables{};
        // Parameter 46 carries Dp and 41 carries Trselect here. A linear Dp of 0..3 is used as
        // given, while 4, 5 or -1 leave the previous places.
        use({c.inputType, 0, 0, -1, {{46, c.dp}, {41, c.trselect}}});
        previous();
        // The result is ignored because the places must be right even for selections the model
        // refuses, such as 104.
        model.selectSetting(c.editItemNo, 0, 0);
        EXPECT_EQ(edit.DecimalPlaces, c.places);
    }
}

TEST_F(Model, SelectSettingTouchesBlockAndMinutesOnlyWhereTheyBelong) {
    use(kTypeK);
    edit.SelectedBlock = 4;
    edit.MinutesPart = 1;
    // A field without an index keeps the previous block and minutes part.
    EXPECT_TRUE(model.selectSetting(60, 9, 0));  // Cyc has no index
    EXPECT_EQ(edit.SelectedBlock, 4);
    EXPECT_EQ(edit.MinutesPart, 1);

    EXPECT_TRUE(model.selectSetting(18, 6, 0));
    EXPECT_EQ(edit.SelectedBlock, 6);
    EXPECT_EQ(edit.MinutesPart, 0);

    // For Rep the 8 is the pattern, so the block stays 6.
    EXPECT_TRUE(model.selectSetting(31, 8, 0));  // Rep takes the pattern, not an index
    EXPECT_EQ(edit.SelectedBlock, 6);

    EXPECT_TRUE(model.selectSetting(15, 15, 1));
    EXPECT_EQ(edit.SelectedBlock, 15);
    EXPECT_EQ(edit.MinutesPart, 1);
}

TEST_F(Model, IndexOutsideTheTableIsRefused) {
    use(kTypeK);
    ASSERT_TRUE(model.selectSetting(1, 3));
    const EditState before = edit;
    // Each of these indexes lies outside the range its field accepts.
    const struct { int editItemNo, index; } cases[] = {{9, 10}, {17, -1}, {16, 10}, {14, 16}, {0, 100}};
    for (const auto &c : cases) {
        EXPECT_FALSE(model.selectSetting(c.editItemNo, c.index)) << c.editItemNo;
        // A refusal leaves the whole earlier selection in place, including its number.
        EXPECT_EQ(edit.EditItemNo, before.EditItemNo);
        EXPECT_EQ(edit.SelectedBlock, before.SelectedBlock);
        EXPECT_EQ(edit.LimitHigh, before.LimitHigh);
    }
}

TEST_F(Model, NumberOutsideTheListKeepsDecimalsAndLimits) {
    use(kTypeK);
    previous();
    // Unlike an index refusal, an unknown number is still recorded in EditItemNo, but limits and
    // places keep their previous values.
    EXPECT_FALSE(model.selectSetting(200));
    EXPECT_EQ(edit.EditItemNo, 200);
    EXPECT_EQ(edit.DecimalPlaces, kPrevPlaces);
    EXPECT_EQ(edit.LimitLow, kPrevLow);
    EXPECT_EQ(edit.LimitHigh, kPrevHigh);
}

TEST_F(Model, FormatForDisplay) {
    const QString message = u"設定範囲を外れた値です。\r\n元の設定値に戻します。"_s;
    const struct Case {
        const char *text;
        int places, low, high;
        const char *shown;
        bool outOfRange;
    } cases[] = {
        {"1234", 1, -1999, 9999, "123.4", false},
        {"-5", 0, -1999, 9999, "-5", false},
        {"5", 2, -1999, 9999, "0.05", false},
        {"3", 3, -1999, 9999, "0.003", false},
        {"-25", 2, -1999, 9999, "-0.25", false},
        {"0", 1, -1999, 9999, "0.0", false},
        {"0001234", 1, -1999, 9999, "123.4", false},  // seven characters: the last six count
        {"9001234", 0, -1999, 9999, "1234", false},
        {"12.34", 2, -1999, 9999, "12.34", false},  // a text with a point keeps its value
        {"12.7", 0, -1999, 9999, "12", false},
        {"9999", 1, 0, 9999, "999.9", false},
        {"10000", 1, 0, 9999, "9999", true},       // above: the upper limit, as a raw integer
        {"-2000", 0, -1999, 9999, "-1999", true},  // below: the lower limit
        {"0", 1, 1, 9999, "1", true},
        {"12345678", 0, -1999, 9999, "9999", true},  // cut to 345678
    };
    // Integer text is scaled by the places ("-25" with 2 gives -0.25). Text over six characters
    // keeps its last six: "12345678" becomes 345678, which is above 9999. Text with a point is cut
    // to the places ("12.7" with 0 gives 12). An out-of-range value shows the limit as a raw
    // integer ("9999", not "999.9") and prompts once.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared so that each case counts only its own prompts.
        prompts.shown.clear();
        edit.DecimalPlaces = int16_t(c.places);
        edit.LimitLow = int16_t(c.low);
        edit.LimitHigh = int16_t(c.high);
        EXPECT_EQ(model.formatForDisplay(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown));
        // Formatting shows the limit but never changes LimitHigh.
        EXPECT_EQ(prompts.texts(), c.outOfRange ? QStringList{message} : QStringList{});
        EXPECT_EQ(edit.LimitHigh, c.high);
    }
}

TEST_F(Model, StepTimeShownAsHoursAndMinutes) {
    use(kTypeK);
    const struct {
        int raw;
        const char *hours, *minutes;
        bool outOfRange;
    } cases[] = {
        {90, "1", "30", false},
        {5999, "99", "59", false},
        {6000, "99", "0", true},  // 100 hours cannot be shown: the limit instead
    };
    // 6000 minutes is 100 h 0 min: the hours part exceeds 0..99 and shows as 99 with one prompt,
    // while the minutes part 0 shows without one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        prompts.shown.clear();
        tables->StepTable[kUnit][0][2][1] = int16_t(c.raw);
        const HoursMinutes hm = splitMinutes(tables->StepTable[kUnit][0][2][1]);
        model.selectSetting(18, 2, 0);
        EXPECT_EQ(model.formatForDisplay(QString::number(hm.Hours)), QString::fromLatin1(c.hours));
        model.selectSetting(18, 2, 1);
        EXPECT_EQ(model.formatForDisplay(QString::number(hm.Minutes)), QString::fromLatin1(c.minutes));
        EXPECT_EQ(prompts.shown.size(), c.outOfRange ? 1 : 0);
        // Formatting for display leaves the stored step time as it was.
        EXPECT_EQ(tables->StepTable[kUnit][0][2][1], c.raw);
    }
}

TEST_F(Model, LinearSetValueShownWithItsTwoDecimals) {
    use(kLinear);
    tables->StepTable[kUnit][0][0][0] = 1234;
    ASSERT_TRUE(model.selectSetting(17, 0));
    EXPECT_EQ(model.formatForDisplay(QString::number(tables->StepTable[kUnit][0][0][0])), u"12.34"_s);
    tables->StepTable[kUnit][0][0][0] = 4001;
    // 4001 is above the set-value limit of 4000, so "4000" is shown as a raw integer with one
    // prompt, not as 40.00.
    EXPECT_EQ(model.formatForDisplay(u"4001"_s), u"4000"_s);
    EXPECT_EQ(prompts.shown.size(), 1);
}

TEST(CalScaleBand, SpanOfTheUnitsInputType) {
    SettingsTables tables;
    UnitSpecTable specs{};
    specs[3].InputRange = 28;
    tables.param(45, 3) = -1000;
    tables.param(44, 3) = 5000;
    specs[4].InputRange = 7;
    specs[5].InputRange = 34;
    // Type 28 takes its span from the unit's scaling, 5000 - (-1000) = 6000, while type 7 uses its
    // rated span of 6999; type 34 and unit 32 give no value.
    EXPECT_EQ(cal_scale_band(tables, specs, 3), 6000);
    EXPECT_EQ(cal_scale_band(tables, specs, 4), 6999);
    EXPECT_FALSE(cal_scale_band(tables, specs, 5));
    EXPECT_FALSE(cal_scale_band(tables, specs, 32));
}

}  // namespace
