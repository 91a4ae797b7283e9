#pragma once
// The texts the monitors show for a unit's values, and the bits and codes they come from. No window
// is needed for them, so the publisher shows a unit exactly as the monitor does.

#include "state/AppState.h"

#include <QString>
#include <cstdint>

namespace zr750 {

// Bits of the status word (0x88).
namespace status {
constexpr int16_t Program = 0x01;
constexpr int16_t Manual = 0x02;
constexpr int16_t AutoTune = 0x04;
constexpr int16_t Running = 0x08;
constexpr int16_t Hold = 0x10;
constexpr int16_t NoStepTime = 0x20;
}  // namespace status

// Data item codes the monitors read beside the monitored words.
namespace code {
constexpr int Pv = 0x80, Mv1 = 0x81, Mv2 = 0x82, Sv = 0x83, Time = 0x84, PtnStep = 0x85, Alarm = 0x86,
              TimeSignal = 0x87, Status = 0x88;
constexpr int ManualMv = 0x0C, Al3f = 0x0F, Al4f = 0x10, FOlh = 0x1C, FOll = 0x1D, FOllb = 0x23, Sh = 39, Sl = 40,
              Stsv = 50, PatternToRun = 0x3F;
}  // namespace code

// Pattern number shown: the running one while running, else the one selected to run.
int16_t shownPattern(int16_t status, int16_t ptnStepWord, int16_t patternToRun);
int16_t shownStep(int16_t ptnStepWord);
int16_t shownTime(int16_t status, int16_t time);

// Shared by the all-units and selected-unit layouts.
struct UnitTexts {
    QString pv, sv, time, ptn, stp;
};
UnitTexts unitTexts(const AppState &s, int unit);

}  // namespace zr750
