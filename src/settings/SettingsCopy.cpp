/*
 * Copies settings between units in the shared tables by table group, and runs a
 * controller-to-controller copy as a coroutine: receive, copy, redraw, then send.
 */
#include "settings/SettingsCopy.h"

#include "state/LineState.h"

namespace zr750 {

void FilecopyallPRG(SettingsTables &t, int s, int d, int ps, int pd) {
    // Any invalid unit or pattern makes the call do nothing, with no error reported.
    if (!validUnit(s) || !validUnit(d) || ps < 0 || ps >= kPatterns || pd < 0 || pd >= kPatterns) return;
    t.StepTable[d][pd] = t.StepTable[s][ps];
}

void FilecopyallBLK(SettingsTables &t, int s, int d) {
    if (!validUnit(s) || !validUnit(d)) return;
    t.PidBlockTable[d] = t.PidBlockTable[s];
    t.WaitBlockTable[d] = t.WaitBlockTable[s];
    t.AlarmBlockTable[d] = t.AlarmBlockTable[s];
    t.OutputBlockTable[d] = t.OutputBlockTable[s];
    t.PatternTable[d] = t.PatternTable[s];
    t.TsBlockTable[d] = t.TsBlockTable[s];
}

void FilecopyallOTR(SettingsTables &t, int s, int d) {
    if (!validUnit(s) || !validUnit(d)) return;
    // ParamTable is indexed by code first and unit second.
    for (int code = 0; code <= 62; ++code) t.ParamTable[code][d] = t.ParamTable[code][s];
    for (int code : {70, 71}) t.ParamTable[code][d] = t.ParamTable[code][s];
}

void copyWholeUnit(SettingsTables &t, int s, int d) {
    FilecopyallOTR(t, s, d);
    for (int p = 0; p < kPatterns; ++p) FilecopyallPRG(t, s, d, p, p);
    FilecopyallBLK(t, s, d);
}

Task<UnitCopyResult> copyBetweenUnits(AppState &state, SettingsTransfer &transfer, int s, int d,
                                      std::function<void()> redraw) {
    UnitCopyResult r;
    r.received = co_await transfer.receive(s);
    // An aborted receive or a shutdown request returns before the destination is even checked.
    if (r.received.aborted || state.line.ShutdownRequested == -1) co_return r;
    // The destination is checked only after the receive, so a range error comes back together with
    // the received result.
    if (!validUnit(d)) {
        r.rangeError = true;
        co_return r;
    }
    // Values that did not all come from the source unit must never be written into another furnace.
    if (r.received.failed > 0 || !state.line.LinkOpen) co_return r;
    // The tables are overwritten before the send, and the redraw shows them before the send
    // starts.
    copyWholeUnit(state.settings, s, d);
    if (redraw) redraw();
    r.sent = co_await transfer.send(d);
    // sentAny means a send was attempted, whatever its result.
    r.sentAny = true;
    co_return r;
}

}  // namespace zr750
