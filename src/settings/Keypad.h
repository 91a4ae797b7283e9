#pragma once
// The numeric entry's rules: typing, rendering, and what OK does with the entered value.

#include "settings/SettingsModel.h"
#include "state/AppState.h"

#include <QString>

namespace zr750 {

extern const QString kAutoTuningRefusedText;
extern const QString kEntryOutOfRangeText;

// The field the entry was opened for, fixed at the double-click: a redraw of the settings screen or a
// command that moves the shared selection cannot make OK store into another field.
struct EntryTarget {
    int unit = 0;
    int editItemNo = -1;
    int pattern = 0;
    int index = 0;        // step, block or time-signal block
    int minutesPart = 0;  // time fields: 0 hours, 1 minutes
    FieldFormat format;
};

// The entered value as the unit holds it: an integer text without a decimal point (lblInput).
class KeypadEntry {
public:
    static constexpr int kMaxDigits = 9;

    const QString &input() const { return input_; }
    bool empty() const { return input_.isEmpty(); }
    void setInput(const QString &raw) { input_ = raw; }

    // The digit goes to the end; digits beyond nine are ignored.
    void digit(int d);
    // "-" key: the sign changes without a range check.
    void negate();
    // "+/-": the sign changes; false (and the entry kept) when the result lies outside the limits.
    bool plusMinus(int low, int high);
    void clear() { input_.clear(); }
    // txtNewSet: the input with the field's decimal places.
    QString rendered(int decimals) const;
    double value() const;

private:
    QString input_;
};

// The current value as lblNow shows it: raw, P in tenths, time fields as hours or minutes.
QString currentValueText(int editItemNo, int minutesPart, int16_t raw);

enum class EntryOutcome {
    Empty,       // nothing entered: the window stays
    AutoTuning,  // refused while the unit tunes: the window closes
    OutOfRange,  // message; the entry is cleared and the window stays
    Busy,        // a transfer owns the line: nothing stored
    Stored,      // stored, and its write queued
    Unchanged,   // the same value: nothing written
    NotAField,   // an EditItemNo without a numeric slot: nothing stored
};

// OK: checks the entry against the target's limits, stores it (time fields combined with the part not
// edited, taken from the table) and queues its write.
EntryOutcome applyEntry(AppState &state, const EntryTarget &target, const KeypadEntry &entry);

// Whether OK may store into this EditItemNo at all.
bool entryStores(int editItemNo);

}  // namespace zr750
