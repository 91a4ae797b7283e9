#pragma once
// What the settings screen shows: its value labels and lists, their texts, what is visible and enabled.

#include "settings/SettingsModel.h"
#include "state/AppState.h"

#include <QString>
#include <vector>

namespace zr750 {

enum class LabelKind { Step, Pattern, Block, TsBlock, Single };
enum class LabelGroup { Ptn, Blk, Otr, Fix };

// A value label: double-clicking it opens the numeric entry for its field.
struct ValueLabelSpec {
    QString name;  // control name; step and block labels are arrays name_index
    int editItemNo;
    LabelKind kind;
    LabelGroup group;
    int minutesPart;  // time fields: 0 hours, 1 minutes
    QString rangeText;
    int count() const;  // array length: 10 steps or blocks, 16 time-signal blocks, else 1
};

struct ComboSpec {
    QString name;
    int editItemNo;
};

// In drawing order.
const std::vector<ValueLabelSpec> &valueLabels();
// The other settings' lists in drawing order; cmbChain comes with the pattern.
const std::vector<ComboSpec> &comboFields();
const ValueLabelSpec *valueLabelByName(const QString &name);

extern const QString kSourceUnit, kSourceFile, kSourceDefaults;
// lblStatus: where the values on the screen came from.
// What the screen's values are: from a file, received from the unit (every item of it), or the
// start-up defaults (also where a read was stopped or a unit did not answer every item).
QString sourceText(int16_t fileValuesShown, uint32_t receivedMask, int unit);

// The text a value label shows; *outOfRange when the stored value lies outside the field's limits
// (the limit is shown then, and the table is left alone).
QString valueText(const AppState &state, const ValueLabelSpec &label, int unit, int pattern, int index,
                  bool *outOfRange = nullptr);
// The raw value behind a label; 0 where the field names no slot.
int16_t storedValue(const AppState &state, int editItemNo, int unit, int pattern, int index);

// Which parts of the screen the unit has.
struct ScreenSpec {
    bool scaling = false;       // lblStlh, lblStll, cmbDp
    bool alarm[4] = {};         // A1–A4 columns, hysteresis, delay, fixed-value alarm
    bool loopAlarm = false;     // lblLpt, lblLph
    bool out2 = false;          // the second control output's fields
    bool cycb = false;          // lblCycb (not for OUT2 type 2)
    bool transmission = false;  // frmOTtrs
    bool timeSignals = false;   // frmTsptn, frmTsbk, cmbTS1sel … cmbTS5sel
    bool model755 = false;      // frmOTout95A
    bool autoTuning = false;    // every input but the unit list disabled
    bool operator==(const ScreenSpec &) const = default;
};
ScreenSpec screenSpec(const AppState &state, int unit);
// An alarm type shows its fields unless it is none (0) or pattern end (13).
inline bool alarmShown(int type) { return type != 0 && type != 13; }

}  // namespace zr750
