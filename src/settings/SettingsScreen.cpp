/*
 * Describes every value label and list on the settings screen in one static table, and turns
 * stored settings into the texts and visibility flags the screen draws. buildLabels runs once, on
 * the first call to valueLabels, which then hands out the same vector, so pointers returned by
 * valueLabelByName stay valid for the program's run. valueText reads a raw value through
 * storedValue, splits time fields into hours or minutes, and formats it against the field's
 * limits. screenSpec derives which parts of the screen apply from the unit's specification record,
 * the two alarm-list settings and a monitor byte.
 */
#include "settings/SettingsScreen.h"

#include "settings/InputRange.h"
#include "settings/SettingFields.h"
#include "settings/WriteQueue.h"

namespace zr750 {

using namespace Qt::StringLiterals;

// The three status texts sourceText chooses from; they are declared extern in the header, so other
// code can compare a status against them.
const QString kSourceUnit = u"ZR-750の読取値"_s;
const QString kSourceFile = u"ファイルの読取値"_s;
const QString kSourceDefaults = u"起動時の初期値"_s;

// Steps and blocks are drawn as ten labels each and time-signal blocks as sixteen, while Pattern
// and Single labels have one, so makeRow builds this many widgets for each name.
int ValueLabelSpec::count() const {
    switch (kind) {
    case LabelKind::Step:
    case LabelKind::Block: return 10;
    case LabelKind::TsBlock: return 16;
    default: return 1;
    }
}

namespace {
using K = LabelKind;
using G = LabelGroup;

// The order of entries is the drawing order that draw walks. Each editItemNo ties a label to its
// field. The two time fields of a step and the two of a time-signal block each appear twice with
// the same item, minutesPart 0 for hours and 1 for minutes. Range texts are only shown in the
// numeric entry and are not checked here.
std::vector<ValueLabelSpec> buildLabels() {
    const QString rated = u" 定格下限～定格上限 "_s;
    const QString svLimit = u" 主設定リミット下限～主設定リミット上限 "_s;
    std::vector<ValueLabelSpec> v;
    // The minutes parameter defaults to 0, so every label that is not a time field ends up with
    // minutesPart 0.
    auto add = [&](const QString &name, int item, K kind, G group, const QString &range, int minutes = 0) {
        v.push_back({name, item, kind, group, minutes, range});
    };
    // Pattern page: the step table, then the pattern's repeat count.
    add(u"lblSV"_s, 17, K::Step, G::Ptn, svLimit);
    add(u"lblTmH"_s, 18, K::Step, G::Ptn, u"0～99 "_s, 0);
    add(u"lblTmM"_s, 18, K::Step, G::Ptn, u"0～59 "_s, 1);
    add(u"lblPbk"_s, 19, K::Step, G::Ptn, u" 0～9 "_s);
    // Eight time-signal rows, lblTs1 to lblTs8, take the consecutive items 20 to 27.
    for (int k = 0; k < 8; ++k) add(u"lblTs%1"_s.arg(k + 1), 20 + k, K::Step, G::Ptn, u" 0～15 "_s);
    add(u"lblWbk"_s, 28, K::Step, G::Ptn, u" 0～9 "_s);
    add(u"lblAbk"_s, 29, K::Step, G::Ptn, u" 0～9 "_s);
    add(u"lblObk"_s, 30, K::Step, G::Ptn, u" 0～9 "_s);
    // There is one repeat count per pattern, so this is a Pattern label with a single widget.
    add(u"lblRep"_s, 31, K::Pattern, G::Ptn, u" 0～9999 "_s);
    // Blocks.
    add(u"lblP"_s, 0, K::Block, G::Blk, u" 0.0～999.9 "_s);
    add(u"lblI"_s, 1, K::Block, G::Blk, u" 0～3600 "_s);
    add(u"lblD"_s, 2, K::Block, G::Blk, u" 0～1800 "_s);
    add(u"lblArw"_s, 3, K::Block, G::Blk, u" 0～100 "_s);
    add(u"lblPB"_s, 4, K::Block, G::Blk, u" 0.0～10.0 "_s);
    add(u"lblWait"_s, 16, K::Block, G::Blk, u" 0～100 "_s);
    // lblA1 to lblA4 take items 5 to 8. Their limits follow the unit's rating, so only a
    // descriptive range text is given.
    for (int a = 0; a < 4; ++a) add(u"lblA%1"_s.arg(a + 1), 5 + a, K::Block, G::Blk, rated);
    add(u"lblOlh"_s, 9, K::Block, G::Blk, u" -5～105 "_s);
    add(u"lblOll"_s, 10, K::Block, G::Blk, u" -5～105 "_s);
    add(u"lblOlhb"_s, 11, K::Block, G::Blk, u" -5～105 "_s);
    add(u"lblOllb"_s, 12, K::Block, G::Blk, u" -5～105 "_s);
    add(u"lblOrat"_s, 13, K::Block, G::Blk, u" 0.0～100.0 "_s);
    add(u"lblTsoffH"_s, 14, K::TsBlock, G::Blk, u" 0～99 "_s, 0);
    add(u"lblTsoffM"_s, 14, K::TsBlock, G::Blk, u" 0～59 "_s, 1);
    add(u"lblTsonH"_s, 15, K::TsBlock, G::Blk, u" 0～99 "_s, 0);
    add(u"lblTsonM"_s, 15, K::TsBlock, G::Blk, u" 0～59 "_s, 1);
    // Other settings.
    for (int a = 0; a < 4; ++a) add(u"lblA%1hy"_s.arg(a + 1), 50 + a, K::Single, G::Otr, u" 0.1～100.0 "_s);
    for (int a = 0; a < 4; ++a) add(u"lblA%1dy"_s.arg(a + 1), 54 + a, K::Single, G::Otr, u" 0～9999 "_s);
    add(u"lblLpt"_s, 58, K::Single, G::Otr, u" 0～200 "_s);
    add(u"lblLph"_s, 59, K::Single, G::Otr, u" 0～100.0 "_s);
    add(u"lblCyc"_s, 60, K::Single, G::Otr, u" 1～120 "_s);
    add(u"lblHys"_s, 61, K::Single, G::Otr, u" 0.1～100.0 "_s);
    add(u"lblCycb"_s, 62, K::Single, G::Otr, u" 1～120 "_s);
    add(u"lblHysb"_s, 63, K::Single, G::Otr, u" 0.1～100.0 "_s);
    add(u"lblDb"_s, 64, K::Single, G::Otr, u" -定置比例帯の換算値～定値比例帯換算値 "_s);
    add(u"lblSh"_s, 74, K::Single, G::Otr, rated);
    add(u"lblSl"_s, 75, K::Single, G::Otr, rated);
    add(u"lblStlh"_s, 69, K::Single, G::Otr, rated);
    add(u"lblStll"_s, 70, K::Single, G::Otr, rated);
    add(u"lblHosei"_s, 72, K::Single, G::Otr, u" -100.0～100.0 "_s);
    add(u"lblFilt"_s, 73, K::Single, G::Otr, u" 0.0～10.0 "_s);
    add(u"lblTrsh"_s, 77, K::Single, G::Otr, rated);
    add(u"lblTrsl"_s, 78, K::Single, G::Otr, rated);
    add(u"lblPdb"_s, 66, K::Single, G::Otr, u" 0.1～100.0 "_s);
    add(u"lblOtim"_s, 67, K::Single, G::Otr, u" 0.1～999.9 "_s);
    add(u"lblCtim"_s, 68, K::Single, G::Otr, u" 0.1～999.9 "_s);
    add(u"lblStsv"_s, 80, K::Single, G::Otr, rated);
    add(u"lblPetm"_s, 86, K::Single, G::Otr, u" 0～9999 "_s);
    // Fixed-value control.
    add(u"lblFSv"_s, 33, K::Single, G::Fix, svLimit);
    add(u"lblFP"_s, 34, K::Single, G::Fix, u" 0.0～999.9 "_s);
    add(u"lblFI"_s, 35, K::Single, G::Fix, u" 0～3600 "_s);
    add(u"lblFD"_s, 36, K::Single, G::Fix, u" 0～1800 "_s);
    add(u"lblFArw"_s, 37, K::Single, G::Fix, u" 0～100 "_s);
    add(u"lblFPb"_s, 38, K::Single, G::Fix, u" 0～10.0 "_s);
    for (int a = 0; a < 4; ++a) add(u"lblFalm%1"_s.arg(a + 1), 39 + a, K::Single, G::Fix, u" 0～100 "_s);
    add(u"lblFOlh"_s, 43, K::Single, G::Fix, u" -5～105 "_s);
    add(u"lblFOll"_s, 44, K::Single, G::Fix, u" -5～105 "_s);
    add(u"lblFOlhb"_s, 45, K::Single, G::Fix, u" -5～105 "_s);
    add(u"lblFOllb"_s, 46, K::Single, G::Fix, u" -5～105 "_s);
    add(u"lblFOrat"_s, 47, K::Single, G::Fix, u" 0～100 "_s);
    return v;
}
}  // namespace

// This is a function-local static: it is built on first use and never rebuilt, so references and
// element pointers taken from it stay valid.
const std::vector<ValueLabelSpec> &valueLabels() {
    static const std::vector<ValueLabelSpec> labels = buildLabels();
    return labels;
}

// Each list name is paired with the edit item whose stored value is its position. cmbChain is not
// here: buildPatternPage makes it directly, and drawCombos places it from PatternTable.
const std::vector<ComboSpec> &comboFields() {
    static const std::vector<ComboSpec> combos = {
        {u"cmbAl3f"_s, 48},     {u"cmbAl4f"_s, 49},   {u"cmbCact"_s, 65},    {u"cmbDp"_s, 71},
        {u"cmbTrselect"_s, 76}, {u"cmbATmd"_s, 93},   {u"cmbLock"_s, 79},    {u"cmbStsel"_s, 81},
        {u"cmbRtyst"_s, 82},    {u"cmbTmsel"_s, 83},  {u"cmbStptime"_s, 84}, {u"cmbStptemp"_s, 85},
        {u"cmbSvhold"_s, 87},   {u"cmbTS1sel"_s, 88}, {u"cmbTS2sel"_s, 89},  {u"cmbTS3sel"_s, 90},
        {u"cmbTS4sel"_s, 91},   {u"cmbTS5sel"_s, 92},
    };
    return combos;
}

// This is a linear search returning the first entry with that name, or null. Callers that
// dereference the result, such as makeRow, need the name to be in the table.
const ValueLabelSpec *valueLabelByName(const QString &name) {
    for (const auto &l : valueLabels())
        if (l.name == name) return &l;
    return nullptr;
}

// A value of -1 in fileValuesShown means the screen holds file values, and that wins over
// everything else. Otherwise the unit's bit in receivedMask decides, and an invalid unit number
// falls to the defaults text. For example, unit 3 with its bit set gives kSourceUnit, and unit 3
// with its bit clear gives kSourceDefaults.
QString sourceText(int16_t fileValuesShown, uint32_t receivedMask, int unit) {
    if (fileValuesShown == -1) return kSourceFile;
    return validUnit(unit) && (receivedMask & unitBit(unit)) ? kSourceUnit : kSourceDefaults;
}

// A write record with value 0 is built only to learn the table code for this item, unit, pattern
// and index. When no record results, or the settings have no slot for that code, the value is 0.
int16_t storedValue(const AppState &state, int editItemNo, int unit, int pattern, int index) {
    const auto rec = makeWrite(unit, editItemNo, pattern, index, 0);
    const int16_t *slot = rec ? state.settings.slot(unit, rec->Code) : nullptr;
    return slot ? *slot : int16_t(0);
}

QString valueText(const AppState &state, const ValueLabelSpec &label, int unit, int pattern, int index,
                  bool *outOfRange) {
    const int16_t raw = storedValue(state, label.editItemNo, unit, pattern, index);
    // Where a rule has no answer the value is shown as it is, without a range check.
    const FieldFormat open{0, -32768, 32767};
    // The limits -32768 and 32767 of the fallback span all of int16_t, so nothing is flagged
    // against them. fieldFormat otherwise takes decimals and limits from the settings and unit
    // spec for this item and, for time fields, the hours or minutes part.
    const FieldFormat f =
        fieldFormat(state.settings, state.UnitSpec, label.editItemNo, unit, index, label.minutesPart, open);
    const SettingField *field = fieldByEditItemNo(label.editItemNo);
    int shown = raw;
    // Time fields hold total minutes. A raw 125 shows as 2 on the hours label (125 / 60) and 5 on
    // the minutes label (125 % 60).
    if (field && field->isTime()) shown = label.minutesPart ? raw % 60 : raw / 60;
    return formatFieldText(QString::number(shown), f, outOfRange);
}

// For an invalid unit, every flag stays false: all optional parts are hidden and no auto-tuning
// lock applies.
ScreenSpec screenSpec(const AppState &state, int unit) {
    ScreenSpec s;
    if (!validUnit(unit)) return s;
    const UnitSpecRecord &spec = state.UnitSpec[unit];
    s.scaling = isLinearInput(spec.InputRange);
    s.alarm[0] = alarmShown(spec.Alarm1Type);
    s.alarm[1] = alarmShown(spec.Alarm2Type);
    // Alarms 3 and 4 follow the Al3f and Al4f settings rather than the spec record, so choosing in
    // those lists changes what is shown.
    s.alarm[2] = alarmShown(state.settings.param(ParamCode::Al3f, unit));
    s.alarm[3] = alarmShown(state.settings.param(ParamCode::Al4f, unit));
    // The spec's ...None fields are flags, where 0 means the option is fitted.
    s.loopAlarm = spec.LoopAlarmNone == 0;
    s.out2 = spec.CoolingOutput != 0;
    // Cooling output type 2 shows the second output's fields but not its cycle time.
    s.cycb = spec.CoolingOutput != 0 && spec.CoolingOutput != 2;
    s.transmission = spec.TransmissionNone == 0;
    s.timeSignals = spec.TimeSignalNone == 0;
    s.model755 = spec.HardwareKind == 0;
    // Auto-tuning is read from bit 0x04 of monitor entry 0x88 for this unit. When it is set,
    // SetDispSpec locks the inputs.
    s.autoTuning = (state.line.MonitorTable(0x88, unit) & 0x04) != 0;
    return s;
}

}  // namespace zr750
