#pragma once
// Every setting and operation value by its EditItemNo: where it lives, its caption, its range rule,
// its decimal rule and its list items. The screens, the numeric entry and the data files read it here.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

namespace zr750 {

constexpr int kEditItemCount = 105;  // EditItemNo 0–104

// ParamTable codes that other settings' rules read.
namespace ParamCode {
constexpr int FP = 2;
constexpr int Al3f = 15;
constexpr int Al4f = 16;
constexpr int FOlh = 28;
constexpr int FOll = 29;
constexpr int FOlhb = 34;
constexpr int FOllb = 35;
constexpr int Sh = 39;
constexpr int Sl = 40;
constexpr int Trselect = 41;
constexpr int Stlh = 44;
constexpr int Stll = 45;
constexpr int Dp = 46;
}  // namespace ParamCode

enum class SettingTable {
    Step,         // item = field 0–13 of a step
    Pattern,      // item = field 0–1 of a pattern
    PidBlock,     // item = field 0–4
    WaitBlock,    // item = 0
    AlarmBlock,   // item = field 0–3
    OutputBlock,  // item = field 0–4
    TsBlock,      // item = field 0–1, blocks 0–15
    Param,        // item = ParamTable code (settings and operation values alike)
};

enum class DecimalRule {
    T,  // input units: by input type, Dp for the linear types
    H,  // hysteresis-like: Dp for the linear types, else 1
    R,  // transmission limits: by Trselect
    One,
    Zero,
    Unchanged,  // Dp itself, and numbers outside the table
};

enum class RangeRule {
    Fixed,         // Low..High of the field
    PropBand,      // 0 or 1 (by the model field) .. 9999
    Time,          // hours 0–99 or minutes 0–59, by MinutesPart
    Wait,          // 0..1000 or 0..100 by input type
    SetValue,      // Sl..Sh
    SetHigh,       // Sl..rated high
    SetLow,        // rated low..Sh
    TransHigh,     // Trsl..rated high (9999 for linear inputs)
    TransLow,      // rated low (−1999 for linear inputs)..Trsh
    ScaleHigh,     // Stll..9999
    ScaleLow,      // −1999..Stlh
    OutputHigh,    // partner lower..105
    OutputLow,     // −5..partner upper
    DeadBand,      // ±(span × FP / 1000)
    Alarm,         // by the alarm type of alarm number Partner (1–4)
    ManualOutput,  // FOll..FOlh, in tenths
    Unchanged,
};

struct SettingField {
    int EditItemNo = -1;
    QString Name;
    SettingTable Table = SettingTable::Param;
    int Item = 0;
    QString Caption;  // empty for the operation values, which have no field on the settings screen
    RangeRule Range = RangeRule::Fixed;
    int Low = 0;
    int High = 0;
    // OutputHigh/OutputLow: the partner's item (blocks) or ParamTable code (fixed-value pair).
    // Alarm: the alarm number 1–4.
    int Partner = 0;
    DecimalRule Decimals = DecimalRule::Zero;
    QStringList ComboItems;  // list position = raw value
    bool Operation = false;  // written by the operation commands, not shown as a setting

    bool isCombo() const { return !ComboItems.isEmpty(); }
    bool isTime() const { return Range == RangeRule::Time; }
    // Step, block and time-signal fields take an index (step or block number).
    bool takesIndex() const;
    // Highest index such a field accepts: 9, or 15 for the time-signal blocks; −1 when none.
    int maxIndex() const;
};

const std::array<SettingField, kEditItemCount> &settingFields();
// nullptr outside 0–104 or for an unknown name.
const SettingField *fieldByEditItemNo(int editItemNo);
const SettingField *fieldByName(QStringView name);

// The alarm types, the same list for the specification's alarms and Al3f/Al4f.
const QStringList &alarmTypeNames();

// Stored minutes as the hours and minutes shown on the screen, and back.
struct HoursMinutes {
    int Hours;
    int Minutes;
};
inline HoursMinutes splitMinutes(int raw) { return {raw / 60, raw % 60}; }
inline int joinMinutes(int hours, int minutes) { return hours * 60 + minutes; }

}  // namespace zr750
