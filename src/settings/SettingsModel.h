#pragma once
// What a setting is while it is shown or edited: its data item code, decimal places and limits.

#include "state/UnitHardware.h"
#include "settings/InputRange.h"
#include "settings/SettingFields.h"
#include "state/EditState.h"
#include "state/SettingsTables.h"

#include <QString>

namespace zr750 {

class Prompts;

// Data item code that the pending write sends for an EditItemNo; −1 outside 0–104.
// The pattern and block are used only by the fields that live in the step, pattern and block tables.
int editItemCode(int editItemNo, int selectedPattern, int selectedBlock);

// The fixed-value output limits need the service sequence before their write.
bool editItemNeedsServiceSequence(int editItemNo);

extern const QString kOutOfRangeDisplayText;

// How a field is shown and what it accepts.
struct FieldFormat {
    int16_t DecimalPlaces = 0;
    int16_t LimitLow = 0;
    int16_t LimitHigh = 0;
    bool operator==(const FieldFormat &) const = default;
};

// The decimal and limit rules of one field of one unit (index: block or step). Where a rule has no answer
// (unknown input type, Dp outside 0–3, an unknown alarm type) the value in `out` is kept.
class FieldRules {
public:
    FieldRules(const SettingsTables &tables, const UnitSpecTable &specs, int unit, int index, int minutesPart)
        : tables_(tables), specs_(specs), unit_(unit), block_(index), minutes_(minutesPart) {}
    void decimals(int editItemNo, FieldFormat &out) const;
    void limits(int editItemNo, FieldFormat &out) const;

private:
    int inputType() const;
    int16_t param(int code) const { return tables_.param(code, unit_); }
    void decimalsByInput(bool hysteresis, FieldFormat &out) const;
    void decimalsFromDp(FieldFormat &out) const;
    void alarmLimits(int alarmNo, FieldFormat &out) const;

    const SettingsTables &tables_;
    const UnitSpecTable &specs_;
    int unit_, block_, minutes_;
};

// Decimals and limits of a field for drawing: nothing shared is read or changed, so drawing can never
// move what an edit or a queued write refers to.
FieldFormat fieldFormat(const SettingsTables &tables, const UnitSpecTable &specs, int editItemNo, int unit, int index,
                        int minutesPart = 0, FieldFormat kept = {});

// A raw value's text with the field's decimals; outside the limits the crossed limit is shown instead and
// *outOfRange is set. Raises no message.
QString formatFieldText(const QString &rawText, const FieldFormat &format, bool *outOfRange = nullptr);

class SettingsModel {
public:
    SettingsModel(SettingsTables &tables, EditState &edit, const UnitSpecTable &specs, Prompts &prompts)
        : tables_(tables), edit_(edit), specs_(specs), prompts_(prompts) {}

    // Makes a field current for SelectedUnit: EditItemNo, and for step, block and time-signal fields
    // SelectedBlock = index; MinutesPart for the time fields; then DecimalPlaces and the limits.
    // An index outside the field's table is refused: false, nothing changed.
    bool selectSetting(int editItemNo, int index = 0, int minutesFlag = 0);

    // The two halves of selectSetting for the current EditItemNo. Where a rule has no answer (unknown
    // input type, Dp outside 0–3, an unknown alarm type) the value keeps what it was.
    void setdecimalpoint();
    void set_lim();

    // A raw value's text as the screen shows it; a value outside the limits raises the range message
    // and shows the crossed limit instead. The table is never changed here.
    QString formatForDisplay(const QString &rawText);

    // The SelectedUnit's declared input type, −1 when the unit is out of range.
    int inputType() const;

private:
    bool unitValid() const { return edit_.SelectedUnit >= 0 && edit_.SelectedUnit < 32; }
    FieldFormat current() const;
    void apply(const FieldFormat &f);

    SettingsTables &tables_;
    EditState &edit_;
    const UnitSpecTable &specs_;
    Prompts &prompts_;
};

}  // namespace zr750
