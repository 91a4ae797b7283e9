/*
 * Turns the shared AppState tables into plain view values (texts, colors, paints, enable flags and
 * bounds) for the monitor frames, without touching widgets. Most choices follow bits of a unit's
 * status word from MonitorTable. compactView serves the 32-unit frames, and unitView the detailed
 * and single-unit ones, with actionLamps for the output and alarm lamps. stepBlocks follows the
 * block numbers stored in one step of a pattern into the block tables. profile gathers the values
 * for drawing a pattern, and profileY maps a value to a height on that drawing.
 */
#include "monitor/MonitorRules.h"

#include "controls/Colors.h"
#include "link/FormatValue.h"
#include "platform/BasicFormat.h"

namespace zr750 {

using namespace colors;

namespace {
// True when any bit of mask is set in word.
bool bit(int16_t word, int16_t mask) { return (word & mask) != 0; }
// Program mode, automatic and stopped: the only state in which the pattern to run may be chosen.
bool patternChoosable(int16_t st) { return !bit(st, status::Manual) && !bit(st, status::Running); }
QString fv(const AppState &s, int kind, int16_t v, int unit) {
    return FormatValue(kind, v, unit, s.UnitSpec, s.settings);
}
// Alarm types equal to kPatternEndAlarm show "PE", others show "A1" to "A4" by position.
QString alarmCaption(int16_t type, int n) {
    return type == kPatternEndAlarm ? QStringLiteral("PE") : QStringLiteral("A%1").arg(n);
}
}  // namespace

Paint alarmPaint(bool on) { return on ? Paint{Red, White} : Paint{White, Black}; }
uint32_t lampBack(bool on) { return on ? Green : White; }

// One lamp per bit of the action word. The last lamp uses a two-bit mask, so either bit lights it.
// Alarm 3 and 4 captions come from the Al3f and Al4f settings, not from the unit spec.
std::array<Lamp, 8> actionLamps(int16_t a, const UnitSpecRecord &spec, int16_t al3f, int16_t al4f) {
    return {{
        {QStringLiteral("OUT1"), {lampBack(bit(a, 0x01)), Black}},
        {QStringLiteral("OUT2"), {lampBack(bit(a, 0x02)), Black}},
        {alarmCaption(spec.Alarm1Type, 1), alarmPaint(bit(a, 0x04))},
        {alarmCaption(spec.Alarm2Type, 2), alarmPaint(bit(a, 0x08))},
        {alarmCaption(al3f, 3), alarmPaint(bit(a, 0x10))},
        {alarmCaption(al4f, 4), alarmPaint(bit(a, 0x20))},
        {QStringLiteral("LP"), alarmPaint(bit(a, 0x40))},
        {QStringLiteral("SB"), alarmPaint(bit(a, 0x180))},
    }};
}

// Settings are scaled by 10, and the second value always comes from FOlh. With FOlh 100 and FOll 0
// the bounds are {0, 1000}. With a cooling output and FOllb 100 they become {-1000, 1000}.
Bounds manualBounds(const UnitSpecRecord &spec, const SettingsTables &t, int unit) {
    const int high = 10 * t.param(code::FOlh, unit);
    if (spec.CoolingOutput != 0) return {-10 * t.param(code::FOllb, unit), high};
    return {10 * t.param(code::FOll, unit), high};
}

CompactView compactView(const AppState &s, int j) {
    const int16_t st = s.line.MonitorTable(code::Status, j);
    const int16_t alarm = s.line.MonitorTable(code::Alarm, j);
    const bool program = bit(st, status::Program);
    CompactView v;
    v.text = unitTexts(s, j);
    v.comErr = s.line.CommError[j] == 1;
    v.programParts = program;
    // White only when the unit is in program mode and a pattern may be chosen; green in every
    // other case.
    v.chBack = program && patternChoosable(st) ? White : Green;
    v.runBack = bit(st, status::Running) ? LightGreen : Grey;
    v.ptnBack = bit(st, status::Hold) ? Yellow : White;
    v.ptnEnabled = patternChoosable(st);
    v.stp = bit(st, status::NoStepTime) ? Paint{Black, White} : Paint{White, Black};
    v.pv = bit(st, status::AutoTune) ? Paint{Red, White} : Paint{White, Purple};
    // Any set bit of the mask in the alarm word paints the alarm red.
    v.alm = alarmPaint(bit(alarm, 0x1FC));
    return v;
}

UnitView unitView(const AppState &s, int j) {
    const auto &m = s.line.MonitorTable;
    const auto &spec = s.UnitSpec[j];
    const int16_t st = m(code::Status, j);
    const bool manual = bit(st, status::Manual);
    const bool program = bit(st, status::Program);
    const bool running = bit(st, status::Running);
    UnitView v;
    v.text = unitTexts(s, j);
    v.mv1Raw = m(code::Mv1, j);
    v.mv2Raw = m(code::Mv2, j);
    v.mv1 = fv(s, 1, v.mv1Raw, j);
    v.mv2 = fv(s, 1, v.mv2Raw, j);
    v.manualRaw = s.settings.param(code::ManualMv, j);
    v.manualMv = fv(s, 1, v.manualRaw, j);
    v.comErr = s.line.CommError[j] == 1;
    v.act = actionLamps(m(code::Alarm, j), spec, s.settings.param(code::Al3f, j), s.settings.param(code::Al4f, j));
    const int16_t tsWord = m(code::TimeSignal, j);
    // Bit i of the time-signal word lights lamp i, for bits 0 to 7.
    for (int i = 0; i < 8; ++i) v.ts[i] = lampBack(bit(tsWord, int16_t(1 << i)));
    v.out2 = spec.CoolingOutput != 0;
    v.loopAlarm = spec.LoopAlarmNone != -1;
    v.alarm2 = spec.Alarm2Type != 0;
    v.manual = manualBounds(spec, s.settings, j);
    v.manualMode = manual;
    v.program = program;
    v.timeSignals = program && spec.TimeSignalNone != -1;
    v.running = running;
    v.ptnEnabled = patternChoosable(st);
    v.atBack = bit(st, status::AutoTune) ? Yellow : Grey;
    v.holdBack = bit(st, status::Hold) ? Yellow : Grey;
    v.stp = bit(st, status::NoStepTime) ? Paint{Black, White} : Paint{White, Black};
    // Button captions name the action a press performs.
    v.muCaption = manual ? QStringLiteral("AUTO") : QStringLiteral("MANU");
    v.muBack = manual ? Grey : LightGreen;
    v.prgFix = program ? QStringLiteral("ﾌﾟﾛｸﾞﾗﾑﾓｰﾄﾞ") : QStringLiteral("定値制御ﾓｰﾄﾞ");
    v.prgCaption = program ? QStringLiteral("FIX") : QStringLiteral("PROG");
    v.prgBack = program ? LightGreen : Grey;
    v.runStop = running ? QStringLiteral("運転中") : QStringLiteral("停止中");
    v.runCaption = running ? QStringLiteral("STOP") : QStringLiteral("RUN");
    v.runBack = running ? LightGreen : Grey;
    v.selManuBack = manual ? Orange : Grey;
    v.selPrgBack = program ? LightGreen : Grey;
    v.selRunBack = running ? LightGreen : Grey;
    // True in manual mode while ManualMvSync[j] still holds -1, the value Form_Load puts in every
    // entry.
    v.syncManual = manual && s.line.ManualMvSync[j] == -1;
    return v;
}

StepBlocksView stepBlocks(const AppState &s, int j, int p, int st) {
    StepBlocksView v;
    // A pattern or step index out of range returns a view with every field left empty.
    if (p < 0 || p >= kPatterns || st < 0 || st >= kSteps) return v;
    const auto &t = s.settings;
    const auto &f = t.StepTable[j][p][st];
    // Field positions in a step: SV, Tm, Pbk, Ts1..Ts8, Wbk, Abk, Obk.
    const std::array<int16_t, 12> blocks = {f[2], f[12], f[13], f[11], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]};
    for (int i = 0; i < 12; ++i) {
        const int limit = i < 4 ? kBlocks : kTsBlocks;
        // A block number outside 0..limit-1, negative ones included, leaves its field empty. The
        // lookups below then skip it, so no table is indexed with such a number.
        if (blocks[i] >= 0 && blocks[i] < limit) v.blk[i] = QString::number(blocks[i]);
    }
    auto valid = [&](int i) { return v.blk[i].has_value(); };
    if (valid(0)) {
        const auto &pid = t.PidBlockTable[j][blocks[0]];
        // The first and last PID fields are formatted as values; the middle three are plain
        // numbers.
        v.pid = {fv(s, 1, pid[0], j), QString::number(pid[1]), QString::number(pid[2]), QString::number(pid[3]),
                 fv(s, 1, pid[4], j)};
    }
    if (valid(1))
        for (int i = 0; i < 4; ++i) v.alm[i] = fv(s, 4, t.AlarmBlockTable[j][blocks[1]][i], j);
    if (valid(2))
        for (int i = 0; i < 5; ++i) v.out[i] = QString::number(t.OutputBlockTable[j][blocks[2]][i]);
    if (valid(3)) v.wait = fv(s, 4, t.WaitBlockTable[j][blocks[3]], j);
    for (int i = 0; i < 8; ++i) {
        if (!valid(4 + i)) continue;
        const auto &ts = t.TsBlockTable[j][blocks[4 + i]];
        v.tsOff[i] = fv(s, 5, ts[0], j);
        v.tsOn[i] = fv(s, 5, ts[1], j);
    }
    return v;
}

Profile profile(const AppState &s, int j, int p, int st) {
    Profile r;
    r.status = s.line.MonitorTable(code::Status, j);
    // Draws only in program mode with a valid pattern. Otherwise only the status word is filled.
    if (!bit(r.status, status::Program) || p < 0 || p >= kPatterns) return r;
    r.draw = true;
    r.sh = s.settings.param(code::Sh, j);
    r.sl = s.settings.param(code::Sl, j);
    // sv[0] is the start SV; sv[1..kSteps] are the SVs of each step of pattern p.
    r.sv[0] = s.settings.param(code::Stsv, j);
    for (int t = 0; t < kSteps; ++t) r.sv[t + 1] = s.settings.StepTable[j][p][t][0];
    if (st >= 0 && st < kSteps) {
        r.current = int16_t(st);
        // The current step is marked only while the unit runs in automatic.
        r.mark = bit(r.status, status::Running) && !bit(r.status, status::Manual);
    }
    return r;
}

double profileY(int16_t v, int16_t sh, int16_t sl, double height) {
    // Settings not read yet leave Sh = Sl = 0.
    if (sh == sl) return height / 2;
    // Sh maps to y = 0 and Sl to the full height. For example, with Sl 0, Sh 1000, height 200 and
    // v 250: 200 - 200 × 0.25 = 150.
    return height - height * (double(v) - sl) / (double(sh) - sl);
}

}  // namespace zr750
