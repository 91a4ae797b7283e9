#pragma once
// The main window's trend chart: placed under the monitor pages, fed by every monitor refresh,
// and given the settings restored at start-up.

#include "state/AppState.h"

namespace zr750 {

class AllMonitor;
class MainDisp;
class ZRChart;

// Creates ZRChart1 below the monitor pages and connects it to the refresh.
ZRChart *attachChart(AppState &state, Services &services, MainDisp &main, AllMonitor &monitor);
// Time base, period, scale and colours from the settings; a chart that was running starts again.
void applyChartSettings(ZRChart &chart, const ChartSettings &settings);

}  // namespace zr750
