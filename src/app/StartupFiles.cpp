/*
 * Reads and writes the connection record and builds the history file's name, header and lines. The
 * connection settings are four int16 fields in record 1 of a file of 8-byte records. Loading fails
 * when the record is absent or valid() rejects it. Each missing field falls back to a value
 * outside its range, so a short record fails too. History lines are quoted, comma-separated
 * Shift-JIS fields ended by CR LF.
 */
#include "app/StartupFiles.h"

#include "platform/BasicFormat.h"
#include "platform/RecordFile.h"
#include "platform/Text.h"

#include <QFile>
#include <QStringList>

namespace zr750 {

QString ConnectionSettings::speedText() const {
    // Any index outside 0..3 shows the first speed text.
    return SpeedIndex >= 0 && SpeedIndex <= 3 ? kSpeedTexts[SpeedIndex] : kSpeedTexts[0];
}

std::optional<ConnectionSettings> loadConnectionSettings(const QString &path) {
    RecordFile f(path, 8);
    const auto rec = f.read(1);
    if (!rec) return std::nullopt;
    RecordReader r(*rec);
    ConnectionSettings s;
    // Every fallback (UnitCount 0, and -1 for the other three) is outside its range, so a missing
    // field always makes valid() false.
    s.UnitCount = r.int16().value_or(0);
    s.PortIndex = r.int16().value_or(-1);
    s.SpeedIndex = r.int16().value_or(-1);
    s.StartupRead = r.int16().value_or(-1);
    if (!s.valid()) return std::nullopt;
    return s;
}

bool saveConnectionSettings(const ConnectionSettings &s, const QString &path) {
    RecordWriter w(8);
    w.int16(s.UnitCount).int16(s.PortIndex).int16(s.SpeedIndex).int16(s.StartupRead);
    // Four int16 fields fill the 8-byte record exactly.
    return RecordFile(path, 8).write(1, w.bytes());
}

QString historyFileName(const QDateTime &start) {
    const QDate d = start.date();
    const QTime t = start.time();
    // The numbers are not padded, so minute 5 gives "_5", not "_05".
    return QStringLiteral("His_%1_%2_%3_%4_%5.txt").arg(d.year()).arg(d.month()).arg(d.day()).arg(t.hour()).arg(t.minute());
}

QString shortDate(const QDate &d) { return fmt::dateTime(QDateTime(d, QTime(0, 0)), QStringLiteral("yyyy/mm/dd")); }

QByteArray quotedLine(const QStringList &fields) {
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += '"' + text::toSjis(fields[i]) + '"';
    }
    return out + "\r\n";
}

bool writeHistoryHeader(const QString &path, const QDateTime &start) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes =
        quotedLine({QStringLiteral("ZR-750 Alarm History"), QStringLiteral("    Data  : "), shortDate(start.date())}) +
        quotedLine({QStringLiteral("Time"), QStringLiteral("Channel"), QStringLiteral("Contain")});
    // Succeeds only when every byte was written and the flush worked.
    return f.write(bytes) == bytes.size() && f.flush();
}

bool appendLine(const QString &path, const QByteArray &line) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    // Appending also creates the file when it is missing. Success needs the whole line written and
    // flushed.
    return f.write(line) == line.size() && f.flush();
}

}  // namespace zr750
