/*
 * Builds the alarm history file's name from the run's start time, writes its two quoted header
 * lines and appends further lines. Writes go through the record-file helpers.
 */
#include "monitor/HistoryFile.h"

#include "platform/BasicFormat.h"
#include "platform/RecordFile.h"
#include "platform/Text.h"

#include <QFile>

namespace zr750 {

QString historyFileName(const QDateTime &start) {
    const QDate d = start.date();
    const QTime t = start.time();
    // The numbers are not padded. For example, 2024-03-07 09:05 gives His_2024_3_7_9_5.txt.
    return QStringLiteral("His_%1_%2_%3_%4_%5.txt")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute());
}

QString shortDate(const QDate &d) { return fmt::dateTime(QDateTime(d, QTime(0, 0)), QStringLiteral("yyyy/mm/dd")); }

bool writeHistoryHeader(const QString &path, const QDateTime &start) {
    const QByteArray bytes =
        quotedLine({QStringLiteral("ZR-750 Alarm History"), QStringLiteral("    Data  : "), shortDate(start.date())}) +
        quotedLine({QStringLiteral("Time"), QStringLiteral("Channel"), QStringLiteral("Contain")});
    QFile f(path);
    // The file is opened read-write and truncated, so an existing file is replaced. After a short
    // write or a failed flush it is truncated again and false is returned.
    if (!openRegularFile(f, QIODevice::ReadWrite) || !f.resize(0)) return false;
    if (f.write(bytes) == bytes.size() && f.flush()) return true;
    f.resize(0);
    return false;
}

bool appendLine(const QString &path, const QByteArray &line) { return appendWhole(path, line); }

}  // namespace zr750
