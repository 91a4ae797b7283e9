/*
 * Converts the 32-entry unit-name table to and from fixed 128-byte records: a counted unit name
 * followed by eight counted time-signal names. Loading reads record u+1 for unit u and keeps the
 * default for any record that is missing or fails to parse, counting it. Saving encodes every
 * record first and writes only when all of them fit.
 */
#include "admin/UnitNameFile.h"

#include "platform/RecordFile.h"

namespace zr750 {

std::optional<QByteArray> encodeNameRecord(const UnitNameRecord &r) {
    RecordWriter w(kNameRecordLength);
    if (!w.countedText(r.Name)) return std::nullopt;
    for (const auto &ts : r.TsName)
        if (!w.countedText(ts)) return std::nullopt;
    return w.bytes();
}

std::optional<NameLoadResult> loadUnitNames(const QString &path) {
    RecordFile f(path, kNameRecordLength);
    if (!f.exists()) return std::nullopt;
    // Starting from defaults lets every bad record fall back to them.
    NameLoadResult res{defaultUnitNames(), 0};
    for (int u = 0; u < 32; ++u) {
        const auto rec = f.read(u + 1);
        if (!rec) {
            ++res.badRecords;
            continue;
        }
        RecordReader r(*rec);
        UnitNameRecord n;
        bool ok = true;
        if (auto s = r.countedText()) n.Name = *s;
        else ok = false;
        // Reading stops at the first text that fails, and a half-read record is not kept.
        for (int k = 0; ok && k < 8; ++k) {
            if (auto s = r.countedText()) n.TsName[k] = *s;
            else ok = false;
        }
        if (ok) res.names[u] = n;
        else ++res.badRecords;
    }
    return res;
}

bool saveUnitNames(const UnitNameTable &names, const QString &path) {
    QByteArray all;
    for (const auto &n : names) {
        const auto rec = encodeNameRecord(n);
        // One record that does not fit ends the save before anything is written.
        if (!rec) return false;
        all += *rec;
    }
    return RecordFile(path, kNameRecordLength).writeAll(all);
}

}  // namespace zr750
