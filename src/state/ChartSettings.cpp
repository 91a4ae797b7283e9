/*
 * Builds the default ChartSettings, taking its 64 channel colours from a 32-entry table.
 */
#include "state/ChartSettings.h"

namespace zr750 {

namespace {
constexpr std::array<int32_t, 32> kDefaultColors = {
    0x808080, 0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x0000C0, 0x0040C0, 0x00C0C0,
    0x00C000, 0xC0C000, 0xC00000, 0xC000C0, 0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,
    0x000000, 0x000040, 0x404080, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040, 0xFF80FF, 0xFF8080};

}  // namespace

ChartSettings defaultChartSettings() {
    ChartSettings c;
    // Channel i and channel 32+i get the same colour, so channels 0 and 32 both take entry 0. The
    // other fields keep their member defaults.
    for (int i = 0; i < 32; ++i) c.ChartColor[i] = c.ChartColor[32 + i] = kDefaultColors[i];
    return c;
}

}  // namespace zr750
