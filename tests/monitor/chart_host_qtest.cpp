// The main window's chart as the host feeds it: a run's first point waits for measured values.

#include "support/FolderTest.h"
#include "controls/ChartSettingsFile.h"
#include "controls/ZRChart.h"
#include "monitor/AllMonitor.h"
#include "monitor/ChartHost.h"
#include "monitor/MainDisp.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace zr750;
using namespace zr750::test;

class ChartHostTest : public FolderTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(enterFolder()); }
    void cleanup() { leaveFolder(); }

    // Start-up read off: the tables hold zeros until the poll has been round every unit.
    void firstPointWaitsUntilEveryUnitIsPolled() {
        QVERIFY(saveChartFile(state_->chart, state_->logging));
        MainDisp main(*state_, services_);
        AllMonitor monitor(*state_, main);
        ZRChart *chart = attachChart(*state_, services_, main, monitor);
        state_->line.UnitCount = 2;
        state_->chart.ChartChannelOn[1] = 1;
        chart->setXScaleShort(true);
        chart->cmdRUN_Click();
        QVERIFY(chart->timChart->isActive());

        monitor.CRTAllMon();  // the zeros of the tables
        chart->timChart_Timer();
        state_->line.PolledMask = 0b01;
        chart->timChart_Timer();
        QCOMPARE(chart->x(), 0);
        QCOMPARE(chart->samples().count(), 0);

        state_->line.PolledMask = 0b11;
        state_->line.MonitorTable(0x80, 1) = 250;
        monitor.CRTAllMon();
        chart->timChart_Timer();
        QCOMPARE(chart->x(), 15);
        QCOMPARE(chart->samples().count(), 1);
        QCOMPARE(chart->lblPv[1]->text(), QStringLiteral("250"));
        // Once running, a unit added later does not hold the chart up.
        state_->line.UnitCount = 3;
        chart->timChart_Timer();
        QCOMPARE(chart->x(), 30);
        QVERIFY(prompts_.shown.isEmpty());
    }
};

QTEST_MAIN(ChartHostTest)
#include "chart_host_qtest.moc"
