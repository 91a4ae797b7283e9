#pragma once
// The number and date patterns the screens and files use, in one place.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace zr750::fmt {

// Value of the leading number in a text: blanks ignored, stops at the first other character,
// "&H" for hexadecimal (read as a 16-bit value when it has at most 4 digits). "" gives 0.
double Val(const QString &text);

// Number with a leading blank when not negative, as the files and labels expect.
QString Str(double v);

// Pattern of '#' and '0' digits with an optional '.', e.g. "###0.0", "##0.00", "#00".
// Rounds half away from zero at the last decimal.
QString number(double v, const QString &pattern);

// "###0.0", "###0.00", "###0.000" for 1..3 decimal places, the plain integer for 0.
QString decimals(double v, int places);

// Nearest 16-bit integer, ties to even; nullopt when out of range.
std::optional<int16_t> toInt16(double v);

// Date and time patterns: yyyy yy mm m dd d (date), hh h nn n ss s, "mm"/"m" right after an hour
// token mean minutes, AM/PM switches to a 12-hour clock.
QString dateTime(const QDateTime &t, const QString &pattern);

}  // namespace zr750::fmt
