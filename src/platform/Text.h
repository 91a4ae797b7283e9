#pragma once
// Shift-JIS (code page 932) text, as the data files and the history file hold it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zr750::text {

QByteArray toSjis(const QString &s);
// nullopt when a character has no Shift-JIS code (the lossy toSjis would store a substitute).
std::optional<QByteArray> toSjisStrict(const QString &s);
// nullopt when the bytes are not valid Shift-JIS.
std::optional<QString> fromSjis(const QByteArray &b);
// Lossy decode for display: invalid bytes become U+FFFD.
QString fromSjisLossy(const QByteArray &b);
int sjisLength(const QString &s);

// A line of quoted fields (a quote inside doubled), comma-separated, ended by CR LF, in Shift-JIS.
QByteArray quotedLine(const QStringList &fields);
// The fields of one such line (without its line end); nullopt when a field is not quoted or a quote
// is left open.
std::optional<QStringList> splitQuotedLine(QStringView line);

}  // namespace zr750::text
