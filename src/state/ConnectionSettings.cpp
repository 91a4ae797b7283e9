/*
 * Loads and saves the connection settings as record 1 of a file of 8-byte records, holding four
 * 16-bit fields in a fixed order.
 */
#include "state/ConnectionSettings.h"

#include "platform/RecordFile.h"

namespace zr750 {

std::optional<ConnectionSettings> loadConnectionSettings(const QString &path) {
    RecordFile f(path, 8);
    const auto rec = f.read(1);
    if (!rec) return std::nullopt;
    RecordReader r(*rec);
    ConnectionSettings s;
    // A field missing from a short record gets a value outside its range (0 or -1), so valid()
    // fails and nullopt is returned.
    s.UnitCount = r.int16().value_or(0);
    s.PortIndex = r.int16().value_or(-1);
    s.SpeedIndex = r.int16().value_or(-1);
    s.StartupRead = r.int16().value_or(-1);
    if (!s.valid()) return std::nullopt;
    return s;
}

bool saveConnectionSettings(const ConnectionSettings &s, const QString &path) {
    RecordWriter w(8);
    // The field order must match the order loadConnectionSettings reads.
    w.int16(s.UnitCount).int16(s.PortIndex).int16(s.SpeedIndex).int16(s.StartupRead);
    return RecordFile(path, 8).write(1, w.bytes());
}

}  // namespace zr750
