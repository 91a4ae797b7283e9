#pragma once
// Unit names and time-signal names.

#include <QString>
#include <array>

namespace zr750 {

struct UnitNameRecord {
    QString Name;
    std::array<QString, 8> TsName;  // Ts1Name … Ts8Name
};

using UnitNameTable = std::array<UnitNameRecord, 32>;

constexpr int kNameMaxChars = 12;

UnitNameTable defaultUnitNames();

}  // namespace zr750
