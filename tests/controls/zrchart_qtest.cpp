// The trend chart driven by its named controls: what ZR7CHART.DAT keeps and what is drawn.

#include "support/Files.h"
#include "support/FolderTest.h"
#include "controls/ChartSettingsFile.h"
#include "controls/UpDown.h"
#include "controls/ZRChart.h"
#include "platform/Choosers.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace zr750;
using namespace zr750::test;

namespace {
// Reads record n straight from the chart file in the current folder, so each check sees what the
// controls have written so far.
QByteArray rec(int n) { return fileBytes(QStringLiteral("ZR7CHART.DAT")).mid((n - 1) * 4, 4); }
// Builds the four little-endian bytes of v, the layout of every record.
QByteArray le(int v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}
}  // namespace

// Fixture that builds one chart per test inside FolderTest's folder. The scripted prompts, clock
// and colour choosers reach the chart through Services.
class ChartTest : public FolderTest {
    Q_OBJECT
    ScriptedChoosers choosers_;
    Services services{prompts_, clock_, choosers_};
    std::unique_ptr<ZRChart> chart;

    // Finds a control by object name. A missing name logs a warning and returns null, so a
    // misspelt name shows in the log before the test dereferences it.
    template <typename T = QWidget>
    T *w(const QString &name) {
        T *c = chart->findChild<T *>(name);
        if (!c) qWarning() << "no control" << name;
        return c;
    }
    QPushButton *button(const QString &name) { return w<QPushButton>(name); }
    // Clicks through one channel selection: open it, press one button per channel index, then end
    // it. The chart writes channel flags only when the selection ends.
    void select(std::initializer_list<int> channels) {
        button(QStringLiteral("cmdChartsel"))->click();
        for (int k : channels) button(QStringLiteral("cmdDev_%1").arg(k))->click();
        button(QStringLiteral("cmdSelend"))->click();
    }
    // Masks off alpha so pixels compare as plain 0xRRGGBB values.
    QRgb pixel(int x, int y) const { return chart->picCanbus->image().pixel(x, y) & 0xFFFFFF; }

private slots:
    void init() {
        QVERIFY(enterFolder());
        choosers_ = ScriptedChoosers{};
        // The file is saved from the state before the chart is built, so the record reads start
        // from known bytes.
        QVERIFY(saveChartFile(state_->chart, state_->logging));
        chart = std::make_unique<ZRChart>(state_->chart, state_->logging, state_->UnitNames, services);
        chart->setChartMaxCh(8);
        chart->resize(1200, 320);
        chart->show();
        // The canvas is fixed at 600 × 253 pixels, the sizes that chartColumn and chartRow are
        // given in the rules test.
        chart->picCanbus->setFixedSize(600, 253);
        QCoreApplication::processEvents();
    }
    void cleanup() {
        chart.reset();
        leaveFolder();
    }

    void settingsWrittenAsTheyChange() {
        w<QRadioButton>(QStringLiteral("optShort"))->click();
        w<UpDown>(QStringLiteral("updChartitv"))->stepUp();
        w<UpDown>(QStringLiteral("updSH"))->stepDown();
        // Short mode writes 0 to record 65, and the period steps from 5 to 6. The top steps down
        // by 50 to 350 (0x15E). Each change is written at once and raises no prompt.
        QCOMPARE(rec(65), le(0));
        QCOMPARE(rec(66), le(6));
        QCOMPARE(rec(67), QByteArray("\x5E\x01\x00\x00", 4));
        QCOMPARE(w<QLabel>(QStringLiteral("lblChartitv"))->text(), QStringLiteral("6"));
        QCOMPARE(w<QLabel>(QStringLiteral("lblSH"))->text(), QStringLiteral("350"));
        QVERIFY(prompts_.shown.isEmpty());
    }

    void topMovedOntoTheBottomGoesBack() {
        chart->setYScaleLow(QStringLiteral("350"));  // as restored at start-up
        // With the bottom at 350, stepping the top down to 350 would leave no height. The top
        // therefore returns to 400, and 400 is written.
        w<UpDown>(QStringLiteral("updSH"))->stepDown();
        QCOMPARE(w<QLabel>(QStringLiteral("lblSH"))->text(), QStringLiteral("400"));
        QCOMPARE(rec(67), le(400));
        // Stepping the bottom up from 350 would meet the top at 400, so it stays at 350, and 350
        // is written.
        w<UpDown>(QStringLiteral("updSL"))->stepUp();
        QCOMPARE(w<QLabel>(QStringLiteral("lblSL"))->text(), QStringLiteral("350"));
        QCOMPARE(rec(68), le(350));
        w<UpDown>(QStringLiteral("updSH"))->stepUp();
        w<UpDown>(QStringLiteral("updSL"))->stepUp();  // 400 now lies below 450
        QCOMPARE(w<QLabel>(QStringLiteral("lblSL"))->text(), QStringLiteral("400"));
        QCOMPARE(rec(68), le(400));
    }

    void channelsAndColour() {
        button(QStringLiteral("cmdChartsel"))->click();
        QVERIFY(!button(QStringLiteral("cmdRUN"))->isEnabled());
        QVERIFY(!button(QStringLiteral("cmdStop"))->isEnabled());
        QVERIFY(!button(QStringLiteral("cmdColor"))->isEnabled());
        // Channel 35 is the SV trace matching channel 3, so the two flags are records 69 + 3 = 72
        // and 69 + 35 = 104.
        button(QStringLiteral("cmdDev_35"))->click();
        button(QStringLiteral("cmdDev_3"))->click();
        QVERIFY(button(QStringLiteral("cmdColor"))->isEnabled());
        choosers_.colors = {QColor(0x12, 0x34, 0x56)};
        button(QStringLiteral("cmdColor"))->click();
        // The colour is written at once to record 4, channel 3's record, with red in the low byte.
        QCOMPARE(rec(4), QByteArray("\x12\x34\x56\x00", 4));
        QCOMPARE(rec(72), le(0));  // flags wait for the end of the selection
        // A cancelled chooser leaves the colour unchanged.
        choosers_.colors = {std::nullopt};
        button(QStringLiteral("cmdColor"))->click();
        QCOMPARE(state_->chart.ChartColor[3], 0x563412);
        button(QStringLiteral("cmdSelend"))->click();
        QCOMPARE(rec(72), le(1));
        QCOMPARE(rec(104), le(1));
        QVERIFY(button(QStringLiteral("cmdRUN"))->isEnabled());
        QCOMPARE(w<QLabel>(QStringLiteral("lblPv_3"))->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    }

    void startWithoutAChannel() {
        button(QStringLiteral("cmdRUN"))->click();
        // Starting with no channel selected only shows a prompt: the running flag stays 0 and no
        // timer starts.
        QCOMPARE(prompts_.texts(), QStringList{msg::kChartNoChannel});
        QCOMPARE(rec(133), le(0));
        QVERIFY(!chart->timChart->isActive());
        QCOMPARE(state_->chart.ChartRunning, int16_t(0));
    }

    void startAndStop() {
        select({0});
        button(QStringLiteral("cmdRUN"))->click();
        QCOMPARE(rec(133), le(1));
        QCOMPARE(w<QLabel>(QStringLiteral("lblMsg"))->text(), QStringLiteral("ﾁｬｰﾄ 実行中"));
        QVERIFY(chart->timChart->isActive());
        // The timer interval is the period × 1000 ms, so the default 5 s gives 5000.
        QCOMPARE(chart->timChart->interval(), 5000);
        QVERIFY(!button(QStringLiteral("cmdRUN"))->isEnabled());
        QVERIFY(!button(QStringLiteral("cmdChartsel"))->isEnabled());
        QVERIFY(!w(QStringLiteral("frmXScale"))->isEnabled());
        QVERIFY(!w(QStringLiteral("frmYScale"))->isEnabled());
        // The default file is in long mode, so the tenth X label is 5 × 15 × 10 = 750.
        QCOMPARE(w<QLabel>(QStringLiteral("lblXscal_10"))->text(), QStringLiteral("750"));
        button(QStringLiteral("cmdStop"))->click();
        QCOMPARE(rec(133), le(0));
        QCOMPARE(w<QLabel>(QStringLiteral("lblMsg"))->text(), QStringLiteral("ﾁｬｰﾄ 待機中"));
        QVERIFY(!chart->timChart->isActive());
        QVERIFY(button(QStringLiteral("cmdRUN"))->isEnabled());
    }

    void fullChart_data() {
        QTest::addColumn<bool>("longMode");
        QTest::addColumn<int>("ticks");
        QTest::newRow("short") << false << 600;
        QTest::newRow("long") << true << 9000;
    }
    void fullChart() {
        QFETCH(bool, longMode);
        QFETCH(int, ticks);
        w<QRadioButton>(longMode ? QStringLiteral("optLong") : QStringLiteral("optShort"))->click();
        select({0});
        button(QStringLiteral("cmdRUN"))->click();
        // The tick slot is called directly rather than waiting on the timer. The capacity is 599
        // samples short and 8999 long, so the ticks-th call is the first to find no room.
        for (int t = 1; t < ticks; ++t) chart->timChart_Timer();
        QVERIFY(prompts_.shown.isEmpty());
        QVERIFY(chart->timChart->isActive());
        chart->timChart_Timer();
        // A full chart shows a prompt and stops its timer but stays running: the running record
        // keeps 1 and Stop stays enabled.
        QCOMPARE(prompts_.texts(), QStringList{msg::kChartFull});
        QVERIFY(!chart->timChart->isActive());
        QVERIFY(button(QStringLiteral("cmdStop"))->isEnabled());
        QCOMPARE(rec(133), le(1));
        QCOMPARE(chart->samples().count(), ticks - 1);
    }

    void pointsDrawn() {
        w<QRadioButton>(QStringLiteral("optShort"))->click();
        // Channels 3 and 5 are PV traces, and 35 and 37 are their SV traces.
        select({3, 35, 5, 37});
        // Four units are drawn, so unit 5 is selected but left out of the drawing.
        chart->setChartMaxCh(4);
        chart->setPvCaption(3, QStringLiteral("250"));  // row 94
        chart->setSvCaption(3, QStringLiteral("50"));   // row 221
        chart->setStatCaption(3, 0x20);                 // SV not drawn
        chart->setPvCaption(5, QStringLiteral("250"));
        button(QStringLiteral("cmdRUN"))->click();
        chart->timChart_Timer();
        // One short-mode tick moves x by 15, which chartColumn places in column 1 of 600. A PV of
        // 250 on the 400..0 scale is chartY 150 × 9.5 = 1425, which falls in row 94 of 253.
        QCOMPARE(chart->x(), 15);
        const QRgb yellow = 0xFFFF00;  // 0x00FFFF red in the low byte
        QCOMPARE(pixel(1, 94), yellow);
        // The SV is not drawn here, so row 221 stays white. Column 2 has no point yet after only
        // one tick.
        QCOMPARE(pixel(1, 221), QRgb(0xFFFFFF));
        QCOMPARE(pixel(1, 63), QRgb(0xC0C0C0));  // grid line at 950
        QCOMPARE(pixel(2, 94), QRgb(0xFFFFFF));
        // Unit 5 lies beyond ChartMaxCh: nothing of it, in its own colour.
        const QRgb blue = 0x0000FF;
        for (int y = 0; y < 253; ++y) QVERIFY(pixel(1, y) != blue);

        chart->setStatCaption(3, 0);
        chart->setPvCaption(3, QStringLiteral("500"));  // above the top: row 1 → pixel row 0
        chart->setSvCaption(3, QStringLiteral("-5"));   // below the bottom: last row
        chart->timChart_Timer();
        // The second tick moves x to 30, which is column 2.
        QCOMPARE(chart->x(), 30);
        QCOMPARE(pixel(2, 0), yellow);
        QCOMPARE(pixel(2, 252), yellow);

        // A resize draws everything again from the samples.
        chart->picCanbus->setFixedSize(300, 253);
        QCoreApplication::processEvents();
        // At 300 columns, x 15 falls in column 0 and x 30 in column 1. Both earlier points
        // reappear one column to the left, redrawn from the stored samples.
        QCOMPARE(pixel(0, 94), yellow);
        QCOMPARE(pixel(1, 252), yellow);
    }
};

QTEST_MAIN(ChartTest)
#include "zrchart_qtest.moc"
