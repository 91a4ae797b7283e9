/*
 * Builds write records for edited settings and keeps at most one of them queued in
 * EditState.Pending. storeEdit gets a record from makeWrite and writes the value into the working
 * tables. It logs each slot it changes in the record's Restores and then hands the record to
 * queueWrite. queueWrite first runs release on any earlier unsent record, which puts that record's
 * slots back. dropWrite does the same release and then clears the queue.
 */
#include "settings/WriteQueue.h"

#include "settings/SettingFields.h"
#include "settings/SettingsModel.h"

namespace zr750 {

namespace {
constexpr int kManualOutputItem = 103;

// The unsent record goes: the poll may show its unit's manual output again, and the tables show what the
// unit still holds rather than a value that will never reach it.
void release(SettingsTables &tables, const EditState &edit, LineState &line) {
    if (!edit.Pending) return;
    // -1 is the value LineState gives ManualMvSync at construction, so this undoes the 0 that
    // queueWrite set for this unit.
    if (edit.Pending->EditItemNo == kManualOutputItem && validUnit(edit.Pending->Unit))
        line.ManualMvSync[edit.Pending->Unit] = -1;
    tables.restoreRefused(*edit.Pending);
}
}  // namespace

std::optional<PendingWrite> makeWrite(int unit, int editItemNo, int pattern, int block, int16_t value) {
    if (!validUnit(unit) || pattern < 0 || pattern >= kPatterns) return std::nullopt;
    const SettingField *f = fieldByEditItemNo(editItemNo);
    if (!f) return std::nullopt;
    // Indexed fields need a block from 0 to maxIndex. Other fields always store block 0, whatever
    // the caller passed.
    if (f->takesIndex() && (block < 0 || block > f->maxIndex())) return std::nullopt;
    if (!f->takesIndex()) block = 0;
    const int code = editItemCode(editItemNo, pattern, block);
    if (code < 0) return std::nullopt;
    PendingWrite rec;
    rec.Unit = int16_t(unit);
    rec.EditItemNo = int16_t(editItemNo);
    rec.Pattern = int16_t(pattern);
    rec.Block = int16_t(block);
    rec.Code = uint16_t(code);
    rec.NeedsService = editItemNeedsServiceSequence(editItemNo);
    rec.Value = value;
    return rec;
}

bool queueWrite(SettingsTables &tables, EditState &edit, LineState &line, const PendingWrite &rec) {
    // It returns before release runs, so a refused call leaves the earlier record and its table
    // values in place.
    if (bulkTransferRunning(line) || !validUnit(rec.Unit)) return false;
    release(tables, edit, line);
    edit.Pending = rec;
    edit.PendingValue = rec.Value;
    if (rec.EditItemNo == kManualOutputItem) line.ManualMvSync[rec.Unit] = 0;
    return true;
}

void dropWrite(SettingsTables &tables, EditState &edit, LineState &line) {
    release(tables, edit, line);
    edit.Pending.reset();
}

StoreResult storeEdit(SettingsTables &tables, EditState &edit, LineState &line, int unit, int editItemNo, int pattern,
                      int block, int16_t value) {
    if (bulkTransferRunning(line)) return StoreResult::Refused;
    auto rec = makeWrite(unit, editItemNo, pattern, block, value);
    if (!rec) return StoreResult::Refused;
    // A code without a slot is refused before any table or edit state changes.
    int16_t *slot = tables.slot(unit, rec->Code);
    if (!slot) return StoreResult::Refused;
    // PendingValue is set even when the value turns out unchanged and nothing is queued.
    edit.PendingValue = value;
    if (*slot == value) return StoreResult::Unchanged;

    auto remember = [&](uint16_t code, int16_t old, int16_t now) {
        // A slot the unsent record changed still holds that record's value, not the unit's.
        if (edit.Pending && edit.Pending->Unit == unit)
            for (int i = 0; i < edit.Pending->RestoreCount; ++i) {
                const auto &r = edit.Pending->Restores[size_t(i)];
                // Example: the unit holds 30 and an unsent edit made the slot 35. When 40 is
                // typed, the slot's 35 matches that record's New, so Old becomes 30, and a later
                // refusal restores 30, not 35.
                if (r.Code == code && r.New == old) old = r.Old;
            }
        rec->Restores[size_t(rec->RestoreCount++)] = {code, old, now};
    };
    remember(rec->Code, *slot, value);
    *slot = value;
    // The set-value limits may not lie outside the scale: they follow it in the table only.
    const int code = rec->Code;
    // Stlh below Sh pulls Sh down: with Sh at 400 and a new Stlh of 300, Sh becomes 300. The
    // remembered slot lets a refusal put 400 back. Only Stlh's write is queued.
    if (code == ParamCode::Stlh && value < tables.param(ParamCode::Sh, unit)) {
        remember(ParamCode::Sh, tables.param(ParamCode::Sh, unit), value);
        tables.param(ParamCode::Sh, unit) = value;
        edit.RefreshAfterWrite = true;
    } else if (code == ParamCode::Stll && tables.param(ParamCode::Sl, unit) < value) {
        remember(ParamCode::Sl, tables.param(ParamCode::Sl, unit), value);
        tables.param(ParamCode::Sl, unit) = value;
        edit.RefreshAfterWrite = true;
    }
    // queueWrite cannot refuse here, because the transfer check and makeWrite's unit check have
    // already passed.
    queueWrite(tables, edit, line, *rec);
    return StoreResult::Queued;
}

}  // namespace zr750
