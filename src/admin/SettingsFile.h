#pragma once
// Settings data files: the settings of one unit, or of all units, as text, one value a line.

#include "state/SettingsTables.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace zr750 {

constexpr int kUnitFileValues = 1843;           // sections A 1600, B 182, C 46, D 15
constexpr int kAllUnitsFixedStart = 32 * 1828;  // sections A to C of all 32 units come first
constexpr qint64 kKindBoundary = 100000;        // bytes: one-unit files are at most this, all-units files at least
constexpr qint64 kLargestFile = 8 * 1024 * 1024;

extern const QString kOneUnitKindText, kAllUnitsKindText, kFormatText, kOverwriteText;
// Our own wording, as for a log target: a save that would destroy one of the program's own files.
QString saveTargetRefusedText(const QString &path);

// The file's bytes: "-200 " or " 0 " and CR LF per value.
QByteArray unitFileBytes(const SettingsTables &tables, int unit);
QByteArray allUnitsFileBytes(const SettingsTables &tables, int unitCount);

// Every line an integer in 16 bits, with blanks or tabs around it and an optional sign; lines end in
// CR LF, LF or CR, the last one may lack its end. Anything else: nullopt.
std::optional<std::vector<int16_t>> parseValues(const QByteArray &bytes);

// How many units' fixed-value settings an all-units file of this many values holds; nullopt when the
// count fits no all-units file.
std::optional<int> allUnitsFixedCount(size_t values);

// Stores a whole file's values; false (and nothing changed) when their count is not that of the kind.
bool applyUnitFile(SettingsTables &tables, int unit, const std::vector<int16_t> &values);
bool applyAllUnitsFile(SettingsTables &tables, const std::vector<int16_t> &values);

// Reads a regular file of at most kLargestFile bytes; nullopt for anything else (a folder, a FIFO, a
// device, a file that cannot be read).
std::optional<QByteArray> readRegularFile(const QString &path);
// Replaces the file only once the new one is complete; false leaves the old one as it was.
bool writeWholeFile(const QString &path, const QByteArray &bytes);

}  // namespace zr750
