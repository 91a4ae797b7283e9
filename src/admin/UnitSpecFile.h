#pragma once
// Specification records of the 32 units, kept in ZR7TYPE.DAT.

#include "state/UnitHardware.h"

#include <QString>
#include <optional>

namespace zr750 {

inline const QString kTypeFile = QStringLiteral("ZR7TYPE.DAT");
constexpr int kTypeRecordLength = 16;

bool specRecordValid(const UnitSpecRecord &r);

struct SpecLoadResult {
    UnitSpecTable specs;
    int badRecords = 0;  // records missing or outside their lists, taken as defaults
};

// nullopt when the file does not exist.
std::optional<SpecLoadResult> loadUnitSpecs(const QString &path = kTypeFile);
bool saveUnitSpecs(const UnitSpecTable &specs, const QString &path = kTypeFile);

}  // namespace zr750
