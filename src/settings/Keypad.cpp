/*
 * Implements the numeric entry: KeypadEntry keeps the typed value as an integer text, and
 * applyEntry turns OK into a stored setting. It checks the unit, auto-tuning, an empty entry, the
 * target's limits, whether the field takes entries and whether a transfer holds the line, in that
 * order. It then joins the time parts and hands the value to storeEdit.
 */
#include "settings/Keypad.h"

#include "platform/BasicFormat.h"
#include "settings/SettingFields.h"
#include "settings/WriteQueue.h"

#include <cmath>

namespace zr750 {

using namespace Qt::StringLiterals;

const QString kAutoTuningRefusedText = u"AT中です､設定できません。設定操作を終了します。"_s;
const QString kEntryOutOfRangeText = u"設定範囲を外れた値です。"_s;

namespace {
int digitCount(const QString &s) {
    int n = 0;
    for (QChar c : s) n += c.isDigit();
    return n;
}

bool isTimeItem(int editItemNo) { return editItemNo == 14 || editItemNo == 15 || editItemNo == 18; }
}  // namespace

void KeypadEntry::digit(int d) {
    // The minus sign is not counted, so a negative entry can still hold nine digits.
    if (d < 0 || d > 9 || digitCount(input_) >= kMaxDigits) return;
    // As a number: leading zeros vanish ("0" then 5 is 5), a negative entry stays negative.
    const qlonglong v = (input_ + QString::number(d)).toLongLong();
    input_ = QString::number(v);
}

void KeypadEntry::negate() {
    if (input_.isEmpty()) return;
    input_ = QString::number(-input_.toLongLong());
}

bool KeypadEntry::plusMinus(int low, int high) {
    if (input_.isEmpty()) return true;
    const qlonglong v = -input_.toLongLong();
    // On failure input_ is left as it was, so the sign shown does not change.
    if (v > high || v < low) return false;
    input_ = QString::number(v);
    return true;
}

double KeypadEntry::value() const { return double(input_.toLongLong()); }

QString KeypadEntry::rendered(int decimals) const {
    // Only one to three decimal places are rendered. For example, input 1234 with 2 shows 12.34;
    // any other count shows the raw text.
    if (input_.isEmpty() || decimals < 1 || decimals > 3) return input_;
    static const QString patterns[] = {u"###0.0"_s, u"###0.00"_s, u"###0.000"_s};
    return fmt::number(value() / std::pow(10.0, decimals), patterns[decimals - 1]);
}

QString currentValueText(int editItemNo, int minutesPart, int16_t raw) {
    // Time fields hold hours and minutes in one value: raw 150 shows 2 for the hours part and 30
    // for the minutes part.
    if (isTimeItem(editItemNo)) return QString::number(minutesPart ? raw % 60 : raw / 60);
    if (editItemNo == 0) return QString::number(raw / 10.0);  // P, shown in tenths
    return QString::number(raw);
}

bool entryStores(int editItemNo) {
    const SettingField *f = fieldByEditItemNo(editItemNo);
    if (!f) return false;
    // Both numbers are operations, yet the keypad may store into them.
    if (editItemNo == 95 || editItemNo == 103) return true;
    return !f->Operation && !f->isCombo() && !f->Caption.isEmpty();
}

EntryOutcome applyEntry(AppState &state, const EntryTarget &t, const KeypadEntry &entry) {
    if (!validUnit(t.unit)) return EntryOutcome::NotAField;
    // This is checked before emptiness, so tuning refuses even an empty OK.
    if (state.line.MonitorTable(0x88, t.unit) & 0x04) return EntryOutcome::AutoTuning;
    if (entry.empty()) return EntryOutcome::Empty;
    const double v = entry.value();
    if (v > t.format.LimitHigh || v < t.format.LimitLow) return EntryOutcome::OutOfRange;
    if (!entryStores(t.editItemNo)) return EntryOutcome::NotAField;
    if (bulkTransferRunning(state.line)) return EntryOutcome::Busy;

    int value = int(v);
    // For example, a slot of 150 (2:30) with 45 entered as minutes gives 2*60+45 = 165. With 4
    // entered as hours it gives 4*60+30 = 270.
    if (isTimeItem(t.editItemNo)) {
        const auto rec = makeWrite(t.unit, t.editItemNo, t.pattern, t.index, 0);
        const int16_t *slot = rec ? state.settings.slot(t.unit, rec->Code) : nullptr;
        if (!slot) return EntryOutcome::NotAField;
        // The part not edited comes from the table, not from a label that may show a clamped limit.
        value = t.minutesPart ? (*slot / 60) * 60 + value : value * 60 + *slot % 60;
    }
    // Clamped to the int16 range so that a combined time or a wide limit cannot wrap when
    // narrowed.
    const auto r = storeEdit(state.settings, state.edit, state.line, t.unit, t.editItemNo, t.pattern, t.index,
                             int16_t(std::clamp(value, -32768, 32767)));
    switch (r) {
    case StoreResult::Queued: return EntryOutcome::Stored;
    case StoreResult::Unchanged: return EntryOutcome::Unchanged;
    // A refused store is reported the same way as a field without a slot.
    case StoreResult::Refused: break;
    }
    return EntryOutcome::NotAField;
}

}  // namespace zr750
