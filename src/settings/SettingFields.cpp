/*
 * Builds the single table of editable settings, indexed by EditItemNo, and answers lookups into
 * it. Three helpers fill a SettingField: field sets every column, combo derives a Fixed 0..n−1
 * range from its choices, and operation marks a captionless Param entry as an operation. build
 * places each entry at its own number; settingFields makes that array once, on first use, and
 * fieldByEditItemNo and fieldByName read from it. maxIndex tells which tables need a step or block
 * number and how high it may go.
 */
#include "settings/SettingFields.h"

namespace zr750 {

using namespace Qt::StringLiterals;

namespace {

using T = SettingTable;
using R = RangeRule;
using D = DecimalRule;

// Partner is 0 when not given; Operation and ComboItems keep their defaults here.
SettingField field(int no, const QString &name, T table, int item, const QString &caption, R range, int low, int high,
                   D dec, int partner = 0) {
    SettingField f;
    f.EditItemNo = no;
    f.Name = name;
    f.Table = table;
    f.Item = item;
    f.Caption = caption;
    f.Range = range;
    f.Low = low;
    f.High = high;
    f.Partner = partner;
    f.Decimals = dec;
    return f;
}

// A combo's range is its choice positions: two choices give Low 0 and High 1, so the stored value
// is the index of the choice shown.
SettingField combo(int no, const QString &name, T table, int item, const QString &caption, const QStringList &items) {
    SettingField f = field(no, name, table, item, caption, R::Fixed, 0, int(items.size()) - 1, D::Zero);
    f.ComboItems = items;
    return f;
}

// Operations sit in the Param table under their code with an empty caption, which is what makes
// entryStores refuse them apart from its two exceptions.
SettingField operation(int no, const QString &name, int code, R range, int low, int high, D dec) {
    SettingField f = field(no, name, T::Param, code, QString(), range, low, high, dec);
    f.Operation = true;
    return f;
}

std::array<SettingField, kEditItemCount> build() {
    std::array<SettingField, kEditItemCount> t;
    // at() checks the number against kEditItemCount and throws if it lies outside; a later put
    // with the same number replaces the earlier entry.
    auto put = [&t](SettingField f) { t.at(size_t(f.EditItemNo)) = std::move(f); };
    // Full-width digits for the alarm-gap and delay captions below: wide[a] is the digit for alarm
    // a+1.
    const QString wide = QStringLiteral("１２３４");

    // PID blocks
    put(field(0, "P", T::PidBlock, 0, u"制御出力(OUT1)比例帯[%]"_s, R::PropBand, 1, 9999, D::One));
    // PID-block fields are items of one block, chosen by an index of 0–9 (see maxIndex).
    put(field(1, "I", T::PidBlock, 1, u"積分時間[秒]"_s, R::Fixed, 0, 3600, D::Zero));
    put(field(2, "D", T::PidBlock, 2, u"微分時間[秒]"_s, R::Fixed, 0, 1800, D::Zero));
    put(field(3, "Arw", T::PidBlock, 3, u"ｱﾝﾁﾘｾｯﾄﾜｲﾝﾄﾞｱｯﾌﾟ[%]"_s, R::Fixed, 0, 100, D::Zero));
    put(field(4, "PB", T::PidBlock, 4, u"制御出力(OUT2)比例帯[%]"_s, R::Fixed, 0, 100, D::One));
    // Alarm blocks
    for (int a = 0; a < 4; ++a)
        put(field(5 + a, QStringLiteral("A%1").arg(a + 1), T::AlarmBlock, a, u"警報%1(A%1)動作点"_s.arg(a + 1),
                  R::Alarm, 0, 0, D::T, a + 1));
    // Output blocks: each limit's partner is the other end of its pair in the same block.
    put(field(9, "Olh", T::OutputBlock, 0, u"制御出力(OUT1)上限[%]"_s, R::OutputHigh, 0, 105, D::Zero, 1));
    // Partners are item numbers within the same block. Oll (item 1) names item 0, Olh, and Ollb
    // (item 3) names item 2, Olhb. Lows run −5..0 and highs 0..105.
    put(field(10, "Oll", T::OutputBlock, 1, u"制御出力(OUT1)下限[%]"_s, R::OutputLow, -5, 0, D::Zero, 0));
    put(field(11, "Olhb", T::OutputBlock, 2, u"制御出力(OUT2)上限[%]"_s, R::OutputHigh, 0, 105, D::Zero, 3));
    put(field(12, "Ollb", T::OutputBlock, 3, u"制御出力(OUT2)下限[%]"_s, R::OutputLow, -5, 0, D::Zero, 2));
    put(field(13, "Orat", T::OutputBlock, 4, u"制御出力(OUT1)変化率ﾘﾐｯﾄ[%]"_s, R::Fixed, 0, 100, D::Zero));
    // Time-signal blocks
    put(field(14, "Tsoff", T::TsBlock, 0, u"ﾀｲﾑｼｸﾞﾅﾙ出力OFF時間"_s, R::Time, 0, 99, D::Zero));
    // Both time-signal times use the Time rule; the keypad edits them as the hours and minutes of
    // one stored value. Their index reaches 15 because TsBlock allows sixteen blocks.
    put(field(15, "Tson", T::TsBlock, 1, u"ﾀｲﾑｼｸﾞﾅﾙ出力ON時間"_s, R::Time, 0, 99, D::Zero));
    // Wait blocks
    put(field(16, "Wait", T::WaitBlock, 0, u"ｳｴｲﾄ設定値"_s, R::Wait, 0, 100, D::T));

    // Steps and patterns
    put(field(17, "SV", T::Step, 0, u"温度"_s, R::SetValue, 0, 0, D::T));
    put(field(18, "Tm", T::Step, 1, u"時間"_s, R::Time, 0, 99, D::Zero));
    put(field(19, "Pbk", T::Step, 2, u"PIDﾌﾞﾛｯｸ番号"_s, R::Fixed, 0, 9, D::Zero));
    // Ts1–Ts8 take numbers 20–27 and step items 3–10, each naming a time-signal block 0–15, which
    // is why Wbk follows at item 11.
    for (int k = 0; k < 8; ++k)
        put(field(20 + k, QStringLiteral("Ts%1").arg(k + 1), T::Step, 3 + k, u"TS%1ﾌﾞﾛｯｸ番号"_s.arg(k + 1), R::Fixed, 0,
                  15, D::Zero));
    put(field(28, "Wbk", T::Step, 11, u"ｳｴｲﾄﾌﾞﾛｯｸ番号"_s, R::Fixed, 0, 9, D::Zero));
    put(field(29, "Abk", T::Step, 12, u"ｱﾗｰﾑﾌﾞﾛｯｸ番号"_s, R::Fixed, 0, 9, D::Zero));
    put(field(30, "Obk", T::Step, 13, u"出力ﾌﾞﾛｯｸ番号"_s, R::Fixed, 0, 9, D::Zero));
    put(field(31, "Rep", T::Pattern, 0, u"ﾘﾋﾟｰﾄ回数"_s, R::Fixed, 0, 9999, D::Zero));
    put(combo(32, "Chain", T::Pattern, 1, u"ﾊﾟﾀｰﾝ連結"_s, {u"無し"_s, u"有り"_s}));

    // Fixed-value settings
    put(field(33, "FSv", T::Param, 1, u"主設定値"_s, R::SetValue, 0, 0, D::T));
    // Fixed-value fields live in the Param table, where Item is the parameter code itself.
    put(field(34, "FP", T::Param, 2, u"制御出力(OUT1)比例帯[%]"_s, R::PropBand, 1, 9999, D::One));
    put(field(35, "FI", T::Param, 3, u"積分時間[秒]"_s, R::Fixed, 0, 3600, D::Zero));
    put(field(36, "FD", T::Param, 4, u"微分時間[秒]"_s, R::Fixed, 0, 1800, D::Zero));
    put(field(37, "FArw", T::Param, 5, u"ｱﾝﾁﾘｾｯﾄﾜｲﾝﾄﾞｱｯﾌﾟ[%]"_s, R::Fixed, 0, 100, D::Zero));
    put(field(38, "FPb", T::Param, 6, u"制御出力(OUT2)比例帯[%]"_s, R::Fixed, 0, 100, D::One));
    // Falm1–Falm4 take numbers 39–42 and codes 7–10. As with the block alarms, Partner holds the
    // alarm number 1–4.
    for (int a = 0; a < 4; ++a)
        put(field(39 + a, QStringLiteral("Falm%1").arg(a + 1), T::Param, 7 + a, u"警報%1(A%1)動作点"_s.arg(a + 1),
                  R::Alarm, 0, 0, D::T, a + 1));
    // Here Partner is the paired limit's parameter code, not an item inside a block.
    put(field(43, "FOlh", T::Param, ParamCode::FOlh, u"制御出力(OUT1)上限[%]"_s, R::OutputHigh, 0, 105, D::Zero,
              ParamCode::FOll));
    put(field(44, "FOll", T::Param, ParamCode::FOll, u"制御出力(OUT1)下限[%]"_s, R::OutputLow, -5, 0, D::Zero,
              ParamCode::FOlh));
    put(field(45, "FOlhb", T::Param, ParamCode::FOlhb, u"制御出力(OUT2)上限[%]"_s, R::OutputHigh, 0, 105, D::Zero,
              ParamCode::FOllb));
    put(field(46, "FOllb", T::Param, ParamCode::FOllb, u"制御出力(OUT2)下限[%]"_s, R::OutputLow, -5, 0, D::Zero,
              ParamCode::FOlhb));
    put(field(47, "FOrat", T::Param, 31, u"制御出力(OUT1)変化率ﾘﾐｯﾄ[%]"_s, R::Fixed, 0, 100, D::Zero));

    // Other settings
    put(combo(48, "Al3f", T::Param, ParamCode::Al3f, u"警報3(A3)動作方式"_s, alarmTypeNames()));
    // Both alarm-mode combos share the fourteen names of alarmTypeNames, so they accept 0–13.
    put(combo(49, "Al4f", T::Param, ParamCode::Al4f, u"警報4(A4)動作方式"_s, alarmTypeNames()));
    for (int a = 0; a < 4; ++a) {
        // A1hy–A4hy take numbers 50–53 and codes 17–20; A1dy–A4dy take numbers 54–57 and codes
        // 21–24.
        put(field(50 + a, QStringLiteral("A%1hy").arg(a + 1), T::Param, 17 + a, u"警報%1動作すきま"_s.arg(wide[a]),
                  R::Fixed, 1, 1000, D::H));
        put(field(54 + a, QStringLiteral("A%1dy").arg(a + 1), T::Param, 21 + a, u"警報%1遅延ﾀｲﾏ[秒]"_s.arg(wide[a]),
                  R::Fixed, 0, 9999, D::Zero));
    }
    put(field(58, "Lpt", T::Param, 25, u"ﾙｰﾌﾟ異常警報時間[分]"_s, R::Fixed, 0, 200, D::Zero));
    put(field(59, "Lph", T::Param, 26, u"ﾙｰﾌﾟ異常警報動作巾"_s, R::Wait, 0, 100, D::T));
    put(field(60, "Cyc", T::Param, 27, u"制御出力(OUT1)比例周期[秒]"_s, R::Fixed, 1, 120, D::Zero));
    put(field(61, "Hys", T::Param, 30, u"制御出力(OUT1)ON/OFF動作すきま"_s, R::Fixed, 1, 1000, D::H));
    put(field(62, "Cycb", T::Param, 32, u"制御出力(OUT2)比例周期[秒]"_s, R::Fixed, 1, 120, D::Zero));
    put(field(63, "Hysb", T::Param, 36, u"制御出力(OUT2)ON/OFF動作すきま"_s, R::Fixed, 1, 1000, D::H));
    // Db passes 0 and 0 with the DeadBand rule. cal_scale_band in InputRange gives the span that
    // its header names as this band's base.
    put(field(64, "Db", T::Param, 37, u"ｵｰﾊﾞﾗｯﾌﾟ/ﾃﾞｯﾄﾞﾊﾞﾝﾄﾞ"_s, R::DeadBand, 0, 0, D::H));
    put(combo(65, "Cact", T::Param, 33, u"制御出力(OUT2)動作選択"_s,
              {u"空冷(ﾘﾆｱ特性)"_s, u"油冷(1.5乗特性)"_s, u"水冷(2乗特性)"_s}));
    put(field(66, "Pdb", T::Param, 38, u"ｵｰﾌﾟﾝ/ｸﾛｰｽﾞ出力ﾃﾞｯﾄﾞﾊﾞﾝﾄﾞ[%]"_s, R::Fixed, 1, 1000, D::One));
    put(field(67, "Otim", T::Param, 70, u"ｵｰﾌﾟﾝ(開方向)出力時間[秒]"_s, R::Fixed, 1, 9999, D::One));
    put(field(68, "Ctim", T::Param, 71, u"ｸﾛｰｽﾞ(閉方向)出力時間[秒]"_s, R::Fixed, 1, 9999, D::One));
    // Stlh and Stll bound the linear inputs: ratedRange uses them as the range of every type
    // marked Linear.
    put(field(69, "Stlh", T::Param, ParamCode::Stlh, u"ｽｹｰﾘﾝｸﾞ上限"_s, R::ScaleHigh, 0, 9999, D::T));
    put(field(70, "Stll", T::Param, ParamCode::Stll, u"ｽｹｰﾘﾝｸﾞ下限"_s, R::ScaleLow, -1999, 0, D::T));
    {
        // combo sets Decimals to Zero; Dp replaces it with Unchanged before the entry is placed.
        SettingField dp =
            combo(71, "Dp", T::Param, ParamCode::Dp, u"小数点位置"_s, {u"xxxx"_s, u"xxx.x"_s, u"xx.xx"_s, u"x.xxx"_s});
        dp.Decimals = D::Unchanged;
        put(dp);
    }
    put(field(72, "Hosei", T::Param, 47, u"ｾﾝｻ補正"_s, R::Fixed, -1000, 1000, D::H));
    put(field(73, "Filt", T::Param, 48, u"PV ﾌｨﾙﾀ[秒]"_s, R::Fixed, 0, 100, D::One));
    put(field(74, "Sh", T::Param, ParamCode::Sh, u"主設定値上限"_s, R::SetHigh, 0, 0, D::T));
    put(field(75, "Sl", T::Param, ParamCode::Sl, u"主設定値下限"_s, R::SetLow, 0, 0, D::T));
    put(combo(76, "Trselect", T::Param, ParamCode::Trselect, u"伝送出力選択"_s,
              {u"入力値伝送"_s, u"出力設定値伝送"_s, u"制御出力(OUT1)伝送"_s}));
    put(field(77, "Trsh", T::Param, 42, u"伝送出力上限"_s, R::TransHigh, 0, 0, D::R));
    put(field(78, "Trsl", T::Param, 43, u"伝送出力下限"_s, R::TransLow, 0, 0, D::R));
    put(combo(79, "Lock", T::Param, 49, u"設定値ﾛｯｸ"_s, {u"設定値ﾛｯｸ無し"_s, u"設定値ﾛｯｸ"_s}));
    put(field(80, "Stsv", T::Param, 50, u"ﾌﾟﾛｸﾞﾗﾑ制御開始時のｽﾃｯﾌﾟ温度設定値"_s, R::SetValue, 0, 0, D::T));
    put(combo(81, "Stsel", T::Param, 51, u"ﾌﾟﾛｸﾞﾗﾑ制御ｽﾀｰﾄ方式選択"_s, {u"PV ｽﾀｰﾄ"_s, u"PVR ｽﾀｰﾄ"_s, u"SV ｽﾀｰﾄ"_s}));
    put(combo(82, "Rtyst", T::Param, 52, u"停電復帰後状態選択"_s,
              {u"停電復帰停止"_s, u"停電復帰継続"_s, u"停電復帰保持"_s}));
    put(combo(83, "Tmsel", T::Param, 53, u"ｽﾃｯﾌﾟ時間単位選択"_s, {u"時：分"_s, u"分：秒"_s}));
    put(combo(84, "Stptime", T::Param, 54, u"ｽﾃｯﾌﾟ時間表示方法選択"_s, {u"残り時間表示"_s, u"ｽﾃｯﾌﾟ時間設定値表示"_s}));
    put(combo(85, "Stptemp", T::Param, 55, u"ｽﾃｯﾌﾟ温度表示方法選択"_s,
              {u"ｽﾃｯﾌﾟ時間進行に対応した設定値表示"_s, u"ｽﾃｯﾌﾟ温度設定値表示"_s}));
    put(field(86, "Petm", T::Param, 56, u"ﾊﾟﾀｰﾝｴﾝﾄﾞ出力時間"_s, R::Fixed, 0, 9999, D::Zero));
    put(combo(87, "Svhold", T::Param, 57, u"ﾌﾟﾛｸﾞﾗﾑ制御終了時ｽﾃｯﾌﾟ温度設定値(SV)のﾎｰﾙﾄﾞ機能選択"_s,
              {u"ﾎｰﾙﾄﾞ機能無し"_s, u"ﾎｰﾙﾄﾞ機能有り"_s}));
    // Five combos, numbers 88–92 on codes 58–62. Each offers the time-signal output or one status
    // output, and its caption carries the status kind.
    const QString statusKinds[5] = {u"RUN"_s, u"HOLD"_s, u"WAIT"_s, u"FAST"_s, u"STOP"_s};
    for (int k = 0; k < 5; ++k) {
        // TS1's status item reads without "選択", unlike the others.
        const QString status = k == 0 ? u"ｽﾃｰﾀｽ出力(RUN)"_s : u"ｽﾃｰﾀｽ出力(%1)選択"_s.arg(statusKinds[k]);
        put(combo(88 + k, QStringLiteral("TS%1sel").arg(k + 1), T::Param, 58 + k,
                  u"TS%1：ﾀｲﾑｼｸﾞﾅﾙ出力/ｽﾃｰﾀｽ出力(%2)選択"_s.arg(k + 1).arg(statusKinds[k]),
                  {u"ﾀｲﾑｼｸﾞﾅﾙ出力"_s, status}));
    }
    // ATmd is code 13; starting auto-tuning is the operation on code 14 below.
    put(combo(93, "ATmd", T::Param, 13, u"PIDｵｰﾄﾁｭｰﾆﾝｸﾞ動作選択"_s, {u"ﾉｰﾏﾙﾓｰﾄﾞ"_s, u"ﾏﾙﾁﾓｰﾄﾞ"_s}));

    // Operation values, written by the monitor's commands through the same pending write.
    put(operation(94, "AtStart", 14, R::Fixed, 0, 1, D::Zero));
    // PatternRun and ManualOutput (103) are the only two operations that entryStores lets the
    // keypad store into.
    put(operation(95, "PatternRun", 63, R::Fixed, 0, 9, D::Zero));
    put(operation(96, "Advance", 68, R::Fixed, 1, 1, D::Zero));
    put(operation(97, "ProgFix", 65, R::Fixed, 0, 1, D::Zero));
    put(operation(98, "RunStop", 66, R::Fixed, 0, 1, D::Zero));
    put(operation(99, "Hold", 67, R::Fixed, 1, 1, D::Zero));
    put(operation(100, "StepBack", 69, R::Fixed, 1, 1, D::Zero));
    // AutoTune writes the same code, 14, as AtStart.
    put(operation(101, "AutoTune", 14, R::Fixed, 0, 1, D::Zero));
    put(operation(102, "AutoManual", 11, R::Fixed, 0, 1, D::Zero));
    put(operation(103, "ManualOutput", 12, R::ManualOutput, 0, 0, D::One));
    put(operation(104, "Op104", 64, R::Unchanged, 0, 0, D::Unchanged));
    return t;
}

}  // namespace

bool SettingField::takesIndex() const { return maxIndex() >= 0; }

// Returns the highest index a field accepts. It is 9 for steps and the PID, wait, alarm and output
// blocks, and 15 for time-signal blocks. Param, Pattern and any other table get −1, which makes
// takesIndex false.
int SettingField::maxIndex() const {
    switch (Table) {
    case SettingTable::Step:
    case SettingTable::PidBlock:
    case SettingTable::WaitBlock:
    case SettingTable::AlarmBlock:
    case SettingTable::OutputBlock: return 9;
    case SettingTable::TsBlock: return 15;
    default: return -1;
    }
}

// Built once, on the first call; a name's position is the value stored for it, 0 to 13.
const QStringList &alarmTypeNames() {
    static const QStringList names = {u"無動作"_s,
                                      u"上限警報"_s,
                                      u"待機付上限警報"_s,
                                      u"下限警報"_s,
                                      u"待機付下限警報"_s,
                                      u"上下限警報"_s,
                                      u"待機付上下限警報"_s,
                                      u"上下限範囲内警報"_s,
                                      u"待機付上下限範囲内警報"_s,
                                      u"絶対値警報"_s,
                                      u"待機付絶対値警報"_s,
                                      u"逆絶対値警報"_s,
                                      u"待機付逆絶対値警報"_s,
                                      u"パターンエンド出力"_s};
    return names;
}

const std::array<SettingField, kEditItemCount> &settingFields() {
    // A function-local static: build runs once, on the first call, and every later call returns
    // the same array.
    static const std::array<SettingField, kEditItemCount> table = build();
    return table;
}

const SettingField *fieldByEditItemNo(int editItemNo) {
    // Negative or too-large numbers give nullptr instead of throwing.
    if (editItemNo < 0 || editItemNo >= kEditItemCount) return nullptr;
    return &settingFields()[size_t(editItemNo)];
}

// Searches in EditItemNo order with a case-sensitive comparison; the first entry with that Name
// wins.
const SettingField *fieldByName(QStringView name) {
    for (const SettingField &f : settingFields())
        if (f.Name == name) return &f;
    return nullptr;
}

}  // namespace zr750
