#pragma once
// What the monitor screens show for one unit, decided from the tables alone; the pages only apply it.

#include "monitor/UnitTexts.h"
#include "state/AppState.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zr750 {

constexpr int kPatternEndAlarm = 13;

// Colours as 0xBBGGRR.
struct Paint {
    uint32_t back;
    uint32_t fore;
    bool operator==(const Paint &) const = default;
};
Paint alarmPaint(bool on);
uint32_t lampBack(bool on);  // output and time-signal lamps

struct Lamp {
    QString caption;
    Paint paint;
    bool operator==(const Lamp &) const = default;
};

// The eight action lamps OUT1, OUT2, A1..A4, LP, SB for an alarm word.
std::array<Lamp, 8> actionLamps(int16_t alarmWord, const UnitSpecRecord &spec, int16_t al3f, int16_t al4f);

struct Bounds {
    int low;
    int high;
    bool operator==(const Bounds &) const = default;
};
// Manual-output up-down bounds in tenths of a percent.
Bounds manualBounds(const UnitSpecRecord &spec, const SettingsTables &settings, int unit);

struct CompactView {
    UnitTexts text;
    bool comErr;
    bool programParts;  // pattern, step, time and the RUN/STOP buttons
    uint32_t chBack;
    uint32_t runBack;
    uint32_t ptnBack;
    bool ptnEnabled;
    Paint stp;
    Paint pv;
    Paint alm;
};
CompactView compactView(const AppState &s, int unit);

// Everything the detailed frame and the single-channel screen decide for a unit.
struct UnitView {
    UnitTexts text;
    QString mv1, mv2, manualMv;
    int16_t mv1Raw, mv2Raw;
    bool comErr;
    std::array<Lamp, 8> act;
    std::array<uint32_t, 8> ts;
    bool out2, loopAlarm, alarm2;
    Bounds manual;
    bool manualMode;
    bool program;
    bool timeSignals;  // program mode and time signals fitted
    bool running;
    bool ptnEnabled;
    uint32_t atBack, holdBack;
    Paint stp;
    // Detailed frame
    QString muCaption, prgCaption, prgFix, runStop, runCaption;
    uint32_t muBack, prgBack, runBack;
    // Single-channel screen
    uint32_t selManuBack, selPrgBack, selRunBack;
    // The up-down follows the table only in manual mode with no manual write in flight.
    bool syncManual;
    int16_t manualRaw;
};
UnitView unitView(const AppState &s, int unit);

// The selected unit's step blocks; an entry without a value leaves its label as it was.
struct StepBlocksView {
    std::array<std::optional<QString>, 12> blk;  // Pbk, Abk, Obk, Wbk, Ts1..Ts8
    std::array<std::optional<QString>, 5> pid;
    std::array<std::optional<QString>, 4> alm;
    std::array<std::optional<QString>, 5> out;
    std::optional<QString> wait;
    std::array<std::optional<QString>, 8> tsOff, tsOn;
};
StepBlocksView stepBlocks(const AppState &s, int unit, int pattern, int step);

// The set-value profile of one pattern.
struct Profile {
    bool draw = false;
    std::array<int16_t, 11> sv{};  // start value, then the SV of steps 0..9
    int16_t sh = 0, sl = 0;
    int16_t current = -1;  // the step drawn as current
    bool mark = false;     // running in automatic: the current step is marked
    int16_t status = 0;
    bool operator==(const Profile &) const = default;
};
Profile profile(const AppState &s, int unit, int pattern, int step);
// Height in the picture of a set value; a zero span draws the profile halfway up.
double profileY(int16_t v, int16_t sh, int16_t sl, double height);

}  // namespace zr750
