/*
 * Puts the trend chart in a vertical splitter under the monitor pages and links the monitor's
 * refresh callbacks to it. attachChart sets the monitor's chartMaxCh and chartCaption, so captions
 * reach the chart only after this call. applyChartSettings then loads the restored time base,
 * scale and colours.
 */
#include "monitor/ChartHost.h"

#include "controls/ZRChart.h"
#include "monitor/AllMonitor.h"
#include "monitor/MainDisp.h"

#include <QLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>

namespace zr750 {

ZRChart *attachChart(AppState &state, Services &services, MainDisp &main, AllMonitor &monitor) {
    // A splitter lets the operator give the pages or the chart more room.
    auto *split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("splitChart"));
    split->setChildrenCollapsible(false);
    // replaceWidget hands back the layout item that held SSTab1, and deleting it frees only that
    // item. SSTab1 itself is moved into the scroll area below.
    if (QLayout *lay = main.centralWidget()->layout()) delete lay->replaceWidget(main.SSTab1, split);
    // The pages scroll when the chart takes their room on a small screen.
    auto *pages = new QScrollArea;
    pages->setObjectName(QStringLiteral("scrollPages"));
    pages->setWidgetResizable(true);
    pages->setFrameShape(QFrame::NoFrame);
    pages->setWidget(main.SSTab1);
    split->addWidget(pages);
    auto *chart = new ZRChart(state.chart, state.logging, state.UnitNames, services, split);
    split->addWidget(chart);
    // With equal stretch factors, the pages and the chart share any change in height; 430 and 300
    // are only the starting sizes.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    chart->setMinimumHeight(260);
    split->setSizes({430, 300});

    // The lambda keeps a reference to state.line, so allUnitsPolled reads the current line state
    // at each call.
    chart->valuesMeasured = [&line = state.line] { return allUnitsPolled(line); };
    monitor.chartMaxCh = [chart](int n) { chart->setChartMaxCh(n); };
    monitor.chartCaption = [chart](int unit, const QString &pv, const QString &sv, int16_t status) {
        chart->setPvCaption(unit, pv);
        chart->setSvCaption(unit, sv);
        chart->setStatCaption(unit, status);
    };
    return chart;
}

void applyChartSettings(ZRChart &chart, const ChartSettings &c) {
    // Any nonzero ChartLongMode selects the long time base, and zero selects the short one.
    if (c.ChartLongMode != 0) chart.setXScaleLong(true);
    else chart.setXScaleShort(true);
    chart.setXScaleTime(QString::number(c.ChartPeriod));
    chart.setYScaleHigh(QString::number(c.ChartHigh));
    chart.setYScaleLow(QString::number(c.ChartLow));
    // Colours and scale labels come after the period and the limits, so the labels are drawn from
    // the new scale.
    chart.color_set();
    chart.scaleLabels();
    if (c.ChartRunning != 0) chart.auto_run();
}

}  // namespace zr750
