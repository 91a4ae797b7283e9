/*
 * Stores each unit's specification as eight 16-bit values in a 16-byte record, with unit u at
 * record u+1. specRecordValid limits each field to its list: InputRange 0 to 31, the two alarm
 * types 0 to 13, cooling 0 to 2, and the four yes/no fields -1 or 0. Loading keeps a record only
 * when it passes this check; otherwise the default stays and badRecords grows.
 */
#include "admin/UnitSpecFile.h"

#include "platform/RecordFile.h"

namespace zr750 {

bool specRecordValid(const UnitSpecRecord &r) {
    // The yes/no fields hold -1 or 0; any other value, e.g. 1, makes the whole record invalid.
    const auto pair = [](int16_t v) { return v == -1 || v == 0; };
    return r.InputRange >= 0 && r.InputRange <= 31 && r.Alarm1Type >= 0 && r.Alarm1Type <= 13 && r.Alarm2Type >= 0 &&
           r.Alarm2Type <= 13 && pair(r.LoopAlarmNone) && r.CoolingOutput >= 0 && r.CoolingOutput <= 2 &&
           pair(r.TransmissionNone) && pair(r.TimeSignalNone) && pair(r.HardwareKind);
}

std::optional<SpecLoadResult> loadUnitSpecs(const QString &path) {
    RecordFile f(path, kTypeRecordLength);
    if (!f.exists()) return std::nullopt;
    // Value-initialised, so specs starts as default records and badRecords starts at 0.
    SpecLoadResult res{};
    for (int u = 0; u < 32; ++u) {
        const auto rec = f.read(u + 1);
        if (!rec) {
            ++res.badRecords;
            continue;
        }
        RecordReader r(*rec);
        UnitSpecRecord s;
        s.InputRange = *r.int16();
        s.Alarm1Type = *r.int16();
        s.Alarm2Type = *r.int16();
        s.LoopAlarmNone = *r.int16();
        s.CoolingOutput = *r.int16();
        s.TransmissionNone = *r.int16();
        s.TimeSignalNone = *r.int16();
        s.HardwareKind = *r.int16();
        if (specRecordValid(s)) res.specs[u] = s;
        else ++res.badRecords;
    }
    return res;
}

bool saveUnitSpecs(const UnitSpecTable &specs, const QString &path) {
    QByteArray all;
    for (const auto &s : specs) {
        RecordWriter w(kTypeRecordLength);
        // The field order here must match the read order in loadUnitSpecs.
        w.int16(s.InputRange).int16(s.Alarm1Type).int16(s.Alarm2Type).int16(s.LoopAlarmNone);
        w.int16(s.CoolingOutput).int16(s.TransmissionNone).int16(s.TimeSignalNone).int16(s.HardwareKind);
        all += w.bytes();
    }
    return RecordFile(path, kTypeRecordLength).writeAll(all);
}

}  // namespace zr750
