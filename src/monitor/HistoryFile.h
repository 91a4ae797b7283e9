#pragma once
// The run's alarm history file, and the quoted CSV lines it and the logging files are made of.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/Text.h"

namespace zr750 {

// "His_2024_3_7_9_5.txt"
QString historyFileName(const QDateTime &start);
// The date as the files write it (the short date form).
QString shortDate(const QDate &d);
using text::quotedLine;
// Creates (or replaces) the history file with its two header lines.
bool writeHistoryHeader(const QString &path, const QDateTime &start);
bool appendLine(const QString &path, const QByteArray &line);

}  // namespace zr750
