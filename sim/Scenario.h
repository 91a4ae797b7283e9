#pragma once
// The demonstration line: eight units with different inputs and options, programs loaded in
// several patterns, some running, so that a monitor shows life at once.

#include <array>
#include <cstdint>

#include "Unit.h"

namespace zr750::sim {

HardwareSpec demoHardware(int device);               // device 0..31; repeats every 8 units
std::array<int16_t, 8> demoDeclaration(int device);  // InputRange .. HardwareKind, as ZR7TYPE.DAT holds them
void setupDemoUnit(Unit& unit, int device);          // programs, blocks and start state

}  // namespace zr750::sim
