/*
 * Builds the texts the screen shows for a unit from the monitor table. The pattern, step and time
 * follow the status bits.
 */
#include "monitor/UnitTexts.h"

#include "link/FormatValue.h"
#include "platform/BasicFormat.h"

namespace zr750 {

namespace {
bool bit(int16_t word, int16_t mask) { return (word & mask) != 0; }
QString fv(const AppState &s, int kind, int16_t v, int unit) {
    return FormatValue(kind, v, unit, s.UnitSpec, s.settings);
}
}  // namespace

int16_t shownPattern(int16_t st, int16_t ptnStepWord, int16_t patternToRun) {
    // While running, the pattern is the low nibble of the pattern/step word; otherwise it is the
    // PatternToRun setting. A word of 0x23 gives pattern 3 and step 2.
    return bit(st, status::Running) ? int16_t(ptnStepWord & 0x0F) : patternToRun;
}
int16_t shownStep(int16_t ptnStepWord) { return int16_t((ptnStepWord >> 4) & 0x0F); }
// The time shows as 0 while the NoStepTime bit is set.
int16_t shownTime(int16_t st, int16_t time) { return bit(st, status::NoStepTime) ? int16_t(0) : time; }

UnitTexts unitTexts(const AppState &s, int j) {
    const auto &m = s.line.MonitorTable;
    const int16_t st = m(code::Status, j);
    const int16_t ps = m(code::PtnStep, j);
    return {fv(s, 4, m(code::Pv, j), j), fv(s, 4, m(code::Sv, j), j), fv(s, 5, shownTime(st, m(code::Time, j)), j),
            fmt::Str(shownPattern(st, ps, s.settings.param(code::PatternToRun, j))), fmt::Str(shownStep(ps))};
}

}  // namespace zr750
