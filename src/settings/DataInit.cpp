#include "settings/DataInit.h"

#include <array>

namespace zr750 {

namespace {
constexpr std::array<ScaleEnds, 32> kScale = {{
    {1370, -200}, {1000, -200}, {1760, 0},     {1820, 0}, {1390, 0},     {1300, 0},     {8500, -1999}, {5000, -1999},
    {1760, 0},    {1000, 0},    {4000, -1999}, {2315, 0}, {9999, -1999}, {9999, -1999}, {9999, -1999}, {850, -200},
    {2500, -320}, {1800, -320}, {3200, 0},     {3300, 0}, {2500, 0},     {2300, 0},     {9999, -1999}, {9000, -1999},
    {3200, 0},    {1800, 0},    {7500, -1999}, {4200, 0}, {9999, -1999}, {9999, -1999}, {9999, -1999}, {1560, -320},
}};
}  // namespace

ScaleEnds inputRangeScale(int inputRange) {
    return inputRange >= 0 && inputRange < int(kScale.size()) ? kScale[inputRange] : kScale[0];
}

void Datainitial(SettingsTables &s, const UnitSpecTable &specs) {
    // Only the listed defaults: steps and blocks already read from the units stay as they are, since
    // SettingsReadMask still marks those units as read and a later send writes them back.
    static constexpr std::pair<int, int16_t> kParamDefaults[] = {
        {0x02, 25}, {0x03, 200}, {0x04, 50}, {0x05, 50}, {0x06, 10}, {0x0F, 1},   {0x10, 3},
        {0x11, 10}, {0x12, 10},  {0x13, 10}, {0x14, 10}, {0x1B, 30}, {0x1C, 100}, {0x1E, 10},
        {0x20, 30}, {0x22, 100}, {0x24, 10}, {0x26, 30}, {0x46, 1},  {0x47, 1}};
    for (int u = 0; u < 32; ++u) {
        for (auto [code, v] : kParamDefaults) s.param(code, u) = v;
        const ScaleEnds e = inputRangeScale(specs[u].InputRange);
        for (int code : {0x27, 0x2A, 0x2C}) s.param(code, u) = e.top;
        for (int code : {0x28, 0x2B, 0x2D}) s.param(code, u) = e.bottom;
        for (int b = 0; b < kBlocks; ++b) {
            s.PidBlockTable[u][b] = {25, 200, 50, 50, 10};
            s.OutputBlockTable[u][b][0] = 100;
            s.OutputBlockTable[u][b][2] = 100;
        }
    }
}

}  // namespace zr750
