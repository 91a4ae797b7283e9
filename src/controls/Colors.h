#pragma once
// Screen colours are kept as the units' documentation writes them: 0xBBGGRR, red in the low byte.

#include <QColor>
#include <cstdint>

namespace zr750 {

inline QColor bgr(uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

namespace colors {
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t LightGreen = 0x80FF80;
constexpr uint32_t Yellow = 0x00FFFF;
constexpr uint32_t Orange = 0x0080FF;
constexpr uint32_t Grey = 0xC0C0C0;
constexpr uint32_t Purple = 0xC000C0;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;
constexpr uint32_t Blue = 0xFF0000;
}  // namespace colors

}  // namespace zr750
