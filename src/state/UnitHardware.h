#pragma once
// The hardware each unit is declared to have; the units cannot report it themselves.

#include <array>
#include <cstdint>

namespace zr750 {

struct UnitSpecRecord {
    int16_t InputRange = 0;
    int16_t Alarm1Type = 0;
    int16_t Alarm2Type = 0;
    int16_t LoopAlarmNone = -1;
    int16_t CoolingOutput = 0;
    int16_t TransmissionNone = -1;
    int16_t TimeSignalNone = -1;
    int16_t HardwareKind = -1;
    bool operator==(const UnitSpecRecord &) const = default;
};

using UnitSpecTable = std::array<UnitSpecRecord, 32>;

}  // namespace zr750
