#pragma once
// The one way a screen queues a write to a unit: the target is fixed in the record when it is queued.

#include "state/EditState.h"
#include "state/LineState.h"
#include "state/SettingsTables.h"

#include <optional>

namespace zr750 {

// The record for a write of `value` to a field (EditItemNo) of a unit, with the pattern and the block or
// step index the field needs; nullopt when the unit or the field names nothing on the line.
std::optional<PendingWrite> makeWrite(int unit, int editItemNo, int pattern, int block, int16_t value);

// Queues the record in place of any unsent one, whose table slots go back to what the unit holds.
// Refused (false) while a bulk transfer or copy owns the line. A manual-output record (103) holds the
// poll off its unit's value until it is answered.
bool queueWrite(SettingsTables &tables, EditState &edit, LineState &line, const PendingWrite &rec);

// Drops the queued write, if any (a refused operation command); its table slots go back too.
void dropWrite(SettingsTables &tables, EditState &edit, LineState &line);

enum class StoreResult { Queued, Unchanged, Refused };

// An edited value: stored into its table slot, with Sh or Sl following a changed scale limit, and its
// write queued when the value changed. Refused while a transfer runs or when the field has no slot;
// nothing is changed then.
StoreResult storeEdit(SettingsTables &tables, EditState &edit, LineState &line, int unit, int editItemNo, int pattern,
                      int block, int16_t value);

}  // namespace zr750
