#pragma once
// Unit names and time-signal names, kept in ZR7NAME.DAT.

#include "state/UnitNames.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace zr750 {

inline const QString kNameFile = QStringLiteral("ZR7NAME.DAT");
constexpr int kNameRecordLength = 128;

struct NameLoadResult {
    UnitNameTable names;
    int badRecords = 0;  // records that could not be read and kept their defaults
};

std::optional<NameLoadResult> loadUnitNames(const QString &path = kNameFile);
// The record's bytes; nullopt when the texts do not fit in 128 bytes.
std::optional<QByteArray> encodeNameRecord(const UnitNameRecord &r);
// Writes all 32 records; false when one does not fit or the file cannot be written (nothing is changed then).
bool saveUnitNames(const UnitNameTable &names, const QString &path = kNameFile);

}  // namespace zr750
