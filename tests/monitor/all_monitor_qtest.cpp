// The monitor pages on the named controls: what the operator sees for a given state of the tables.

#include "state/AppState.h"
#include "controls/Colors.h"
#include "controls/MV_BerGraph.h"
#include "controls/UpDown.h"
#include "monitor/AllMonitor.h"
#include "monitor/MainDisp.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace zr750;
using namespace Qt::StringLiterals;

namespace {

// Bits of the unit status word kept at code 0x88. Tests OR them together, e.g. kProgram | kRun |
// kHold is 0x19.
constexpr int16_t kProgram = 0x01, kManual = 0x02, kAT = 0x04, kRun = 0x08, kHold = 0x10, kNoTime = 0x20;

// Members are built in declaration order. services needs prompts and clock above it, and main and
// mon need the members before them, so reordering would hand out references to objects not yet
// built. Each test builds its own Screen, so no state carries over between tests or data rows.
struct Screen {
    AppState state;
    ScriptedPrompts prompts;
    FixedClock clock;
    Services services{prompts, clock};
    MainDisp main{state, services};
    AllMonitor mon{state, main};

    // The unit count is set before NameSet so the name list is built for eight units. Tests that
    // raise the count later call select or NameSet again.
    Screen() {
        state.line.UnitCount = 8;
        main.NameSet();
        main.resize(1280, 800);
    }
    // Returns a reference into the monitor table, so a test writes the value the next CRTAllMon
    // reads, e.g. mon_(0x88, 2) = kProgram.
    int16_t &mon_(int code, int u) { return state.line.MonitorTable(code, u); }
    // The group strip and main tab are switched with their signals blocked. Their change handlers
    // then do not refresh the pages, and only the test's own CRTAllMon call writes them. The
    // blockers last to the end of the function, while the SSTab2 change before them still signals.
    void showPage(int tab1, int tab2 = 0, int group = 0) {
        main.SSTab2->setCurrentIndex(tab2);
        const QSignalBlocker b1(main.TabStrip1);
        main.TabStrip1->setCurrentIndex(group);
        const QSignalBlocker b2(main.SSTab1);
        main.SSTab1->setCurrentIndex(tab1);
    }
    // NameSet is run again so the name list matches the present unit count. After a test raises
    // the count to 12, unit 9 can then be chosen.
    void select(int u) {
        main.NameSet();
        main.cmbName->setCurrentIndex(u);
    }
    // Looks the control up by object name anywhere under the main display. A missing one is logged
    // with its name and null is returned.
    template <typename T = QWidget>
    T *w(const QString &name) {
        T *c = main.findChild<T *>(name);
        if (!c) qWarning() << "no control" << name;
        return c;
    }
    // Labels are tried before buttons. A name that is neither logs a warning and gives an empty
    // string.
    QString text(const QString &name) {
        if (auto *l = main.findChild<QLabel *>(name)) return l->text();
        if (auto *b = main.findChild<QPushButton *>(name)) return b->text();
        qWarning() << "no text control" << name;
        return {};
    }
    // Buttons are read through the Button palette role and every other control through Window, the
    // role each kind fills its background with.
    QColor backOf(const QString &name) {
        if (auto *b = main.findChild<QPushButton *>(name)) return b->palette().color(QPalette::Button);
        return w(name)->palette().color(QPalette::Window);
    }
    QColor foreOf(const QString &name) { return w(name)->palette().color(QPalette::WindowText); }
    // Uses isHidden rather than isVisible because most tests never show the main window, so
    // isVisible would be false for every control. isHidden reflects only the control's own hide or
    // show.
    bool shown(const QString &name) { return !w(name)->isHidden(); }
};

// Eight units an operator might have on a furnace line.
void fillDemo(AppState &s) {
    auto &m = s.line.MonitorTable;
    auto &t = s.settings;
    // Twelve units put four on the second group tab (units 8 to 11) and none on the third and
    // fourth.
    s.line.UnitCount = 12;
    for (int u = 0; u < 12; ++u) {
        s.UnitSpec[u].InputRange = 6;  // Pt100, one decimal
        s.UnitSpec[u].Alarm1Type = 1;
        s.UnitSpec[u].Alarm2Type = 3;
        s.UnitSpec[u].LoopAlarmNone = 0;
        s.UnitSpec[u].TimeSignalNone = 0;
        // PV and SV grow with the unit so the cells differ. Unit 3, for example, gets 1234 + 111 =
        // 1345 at code 0x80.
        m(0x80, u) = int16_t(1234 + 37 * u);
        m(0x83, u) = int16_t(1250 + 40 * u);
        m(0x81, u) = int16_t(456 + 50 * u);
        m(0x82, u) = 0;
        m(0x84, u) = int16_t(75 + u);
        // The high nibble of code 0x85 is the step and the low one the pattern, as the tests read
        // 0x64 as step 6 of pattern 4. Here every unit is at step 2 of pattern u % 10, e.g. 0x25
        // for unit 5.
        m(0x85, u) = int16_t(0x20 + (u % 10));
        // Every unit starts as a stopped program unit. The lines after the loop change single
        // units from that.
        m(0x88, u) = kProgram;
        t.param(0x1C, u) = 100;
        t.param(0x1D, u) = 0;
        // Parameter 0x3F is the pattern chosen to run, which is shown while a unit is stopped, as
        // patternShown checks.
        t.param(0x3F, u) = int16_t(u % 10);
        t.param(39, u) = 8000;
        t.param(40, u) = 0;
        t.param(50, u) = 250;
        // Step SVs in tenths. Step 4 ends at 6000, i.e. 600.0, the point
        // profileMarksCurrentStepInBlue finds three quarters of the way up the picture.
        const int16_t profileSv[10] = {1000, 1000, 3000, 3000, 6000, 6000, 2000, 500, 500, 250};
        // All ten patterns get the same ten steps, so whichever pattern the status word names
        // draws the same profile.
        for (int p = 0; p < 10; ++p)
            for (int st = 0; st < 10; ++st) {
                auto &f = t.StepTable[u][p][st];
                f[0] = profileSv[st];
                // Step times rise by 15 per step, from 30 for step 0 to 165 for step 9. As
                // stepBlocks labels them, f[2] is the PID block, f[11] to f[13] the wait, alarm
                // and output blocks, and f[3] to f[10] time-signal blocks 0 to 7.
                f[1] = int16_t(30 + st * 15);
                f[2] = int16_t(st % 10);
                f[11] = 1;
                f[12] = 2;
                f[13] = 3;
                for (int k = 0; k < 8; ++k) f[3 + k] = int16_t(k);
            }
        for (int b = 0; b < 10; ++b) {
            // The first PID value is shown with one decimal (stepBlocks shows 125 as 12.5), so
            // block b reads from 3.0 for block 0 up to 3.9 for block 9.
            t.PidBlockTable[u][b] = {int16_t(30 + b), 240, 60, 100, 25};
            t.AlarmBlockTable[u][b] = {50, -50, 100, -100};
            t.OutputBlockTable[u][b] = {100, 0, 100, 0, 50};
            t.WaitBlockTable[u][b] = 50;
        }
        // Sixteen time-signal blocks, where the other tables have ten. Each pair is shown as hours
        // and minutes, so block b is off at 10·b minutes and on at 90 + b, e.g. block 1 off at
        // 00:10 and on at 01:31.
        for (int b = 0; b < 16; ++b) t.TsBlockTable[u][b] = {int16_t(10 * b), int16_t(90 + b)};
    }
    // 0: running in automatic, step 2 of pattern 3, alarm 1 on, time signals 1 and 3.
    m(0x88, 0) = kProgram | kRun;
    // 0x23 is step 2 of pattern 3.
    m(0x85, 0) = 0x23;
    // 0x0005 sets bits 0 and 2 of the alarm word, which alarmLamps reads as output 1 and alarm 1.
    m(0x86, 0) = 0x0005;
    m(0x87, 0) = 0x0005;
    // 1: fixed-value control in manual mode with a second output.
    s.UnitSpec[1].CoolingOutput = 1;
    // Manual without kProgram is fixed-value control, as the modeVisibility rows show.
    m(0x88, 1) = kManual;
    m(0x82, 1) = 150;
    // Parameter 0x0C is the manual output in tenths of a percent, so 375 shows as 37.5. 0x23 is
    // FOllb, which sets the up-down's lower bound when a second output is fitted.
    t.param(0x0C, 1) = 375;
    t.param(0x23, 1) = 100;
    // 2: stopped, pattern 5 chosen to run.
    t.param(0x3F, 2) = 5;
    // 3: no answer.
    s.line.CommError[3] = 1;
    // 4: auto-tuning and hold while running.
    m(0x88, 4) = kProgram | kRun | kAT | kHold;
    // 5: input over-scale.
    m(0x86, 5) = 0x0080;
    // The over-scale bit 0x0080 of the alarm word lights the SB lamp, and the PV is set high to
    // match.
    m(0x80, 5) = 9999;
    // 6: step time not shown; pattern end output as alarm 1.
    m(0x88, 6) = kProgram | kRun | kNoTime;
    // Alarm 1 type 13 retitles the alarm 1 lamp PE, and bit 2 of the alarm word below lights it.
    s.UnitSpec[6].Alarm1Type = 13;
    m(0x86, 6) = 0x0004;
    // 7: no time signals, no loop alarm, no alarm 2.
    s.UnitSpec[7].TimeSignalNone = -1;
    s.UnitSpec[7].LoopAlarmNone = -1;
    s.UnitSpec[7].Alarm2Type = 0;
}

// Casts to QPushButton whenever the control is not a label, so it must only be given labels and
// buttons. Those are all that pagesLegibleAt1280x800 collects.
QString describe(QWidget *c) {
    const QString t =
        qobject_cast<QLabel *>(c) ? static_cast<QLabel *>(c)->text() : static_cast<QPushButton *>(c)->text();
    return u"%1 \"%2\""_s.arg(c->objectName(), t);
}

// Bounds are inclusive, since QRect's bottom and right are the last row and column. A pixel counts
// only on an exact colour match, so blended edge pixels are not counted.
int countPixels(const QImage &img, const QRect &r, QColor c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c) ++n;
    return n;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot with a _data twin is run once per row that the
// twin adds.
class AllMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void unitCountAcrossTabs_data();
    void unitCountAcrossTabs();
    void patternShown_data();
    void patternShown();
    void hiddenStepTime();
    void alarmLamps_data();
    void alarmLamps();
    void modeVisibility_data();
    void modeVisibility();
    void secondOutputBounds_data();
    void secondOutputBounds();
    void manualValueFollowsTableOnlyWhenSynced();
    void onlyShownLayoutsAreWritten();
    void chartCaptionsGetRawStatus();
    void groupTabRetitlesAndRefreshes();
    void stepBlocks();
    void profileFixedValueDrawsNothing();
    void profileMarksCurrentStepInBlue();
    void pagesLegibleAt1280x800();
};

void AllMonitorTest::unitCountAcrossTabs_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("framesShown");
    // With 12 units the first group tab shows all eight frames, the second the four units 8 to 11,
    // and the third and fourth none.
    QTest::newRow("0 ～ 7") << 0 << 8;
    QTest::newRow("8 ～ 15") << 1 << 4;
    QTest::newRow("16 ～ 23") << 2 << 0;
    QTest::newRow("24 ～ 31") << 3 << 0;
}

void AllMonitorTest::unitCountAcrossTabs() {
    QFETCH(int, group);
    QFETCH(int, framesShown);
    Screen sc;
    // Unit 9's error shows on the compact page under its own number. On the second group tab it
    // shows on detailed frame 1, since 9 - 8 = 1.
    sc.state.line.UnitCount = 12;
    sc.state.line.CommError[9] = 1;
    sc.showPage(0, 1, group);
    sc.mon.CRTAllMon();
    for (int k = 0; k < 8; ++k) QCOMPARE(sc.shown(u"frmAllMon_%1"_s.arg(k)), k < framesShown);
    // The compact page has one frame per unit up to the unit count, whichever group tab is chosen.
    for (int n = 0; n < 32; ++n) QCOMPARE(sc.shown(u"frmAM32_%1"_s.arg(n)), n < 12);
    QCOMPARE(sc.shown(u"lblComerr_9"_s), true);
    QCOMPARE(sc.shown(u"lblComerr_8"_s), false);
    if (group == 1) {
        QCOMPARE(sc.shown(u"lblComerr2_1"_s), true);
        QCOMPARE(sc.shown(u"lblComerr2_0"_s), false);
    }
}

void AllMonitorTest::patternShown_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("choosable");
    // A running unit shows the pattern from its status (the low nibble 4 of 0x64). A stopped one
    // shows parameter 0x3F (7), and only in automatic lets it be chosen.
    QTest::newRow("running: running pattern") << int(kProgram | kRun) << u" 4"_s << false;
    QTest::newRow("stopped: pattern to run") << int(kProgram) << u" 7"_s << true;
    QTest::newRow("stopped in manual") << int(kProgram | kManual) << u" 7"_s << false;
}

void AllMonitorTest::patternShown() {
    QFETCH(int, status);
    QFETCH(QString, pattern);
    QFETCH(bool, choosable);
    Screen sc;
    const int u = 2;
    sc.mon_(0x88, u) = int16_t(status);
    sc.mon_(0x85, u) = 0x64;  // step 6 of pattern 4
    sc.state.settings.param(0x3F, u) = 7;
    sc.showPage(0, 0);
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblAM32ptn_2"_s), pattern);
    QCOMPARE(sc.text(u"lblAM32stp_2"_s), u" 6"_s);
    // The detailed page's cell shows the same pattern as the compact page's.
    QCOMPARE(sc.text(u"lblAMrptn_2"_s), pattern);
    QCOMPARE(sc.w(u"lblAM32ptn_2"_s)->isEnabled(), choosable);
    QCOMPARE(sc.w(u"lblAMrptn_2"_s)->isEnabled(), choosable);
    // The single-unit page shows whichever unit the name list selects.
    sc.select(u);
    sc.showPage(1);
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblSelptn"_s), pattern);
    QCOMPARE(sc.text(u"lblSelstp"_s), u" 6"_s);
    QCOMPARE(sc.w(u"lblSelptn"_s)->isEnabled(), choosable);
}

void AllMonitorTest::hiddenStepTime() {
    Screen sc;
    // 135 shows as 02:15: the quotient by 60 goes before the colon and the remainder after it.
    sc.mon_(0x84, 0) = 135;
    sc.mon_(0x88, 0) = kProgram | kRun;
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblAM32time_0"_s), u"02:15"_s);
    // While the step time is shown, the step cell keeps a white background. bgr takes the blue
    // byte highest, so 0xFFFFFF is white and 0x0000FF red.
    QCOMPARE(sc.backOf(u"lblAM32stp_0"_s), bgr(0xFFFFFF));
    // With kNoTime every time cell reads 00:00 and the step cells turn white on black, on the
    // compact, detailed and single pages alike.
    sc.mon_(0x88, 0) = kProgram | kRun | kNoTime;
    sc.mon.CRTAllMon();
    for (const QString &name : {u"lblAM32time_0"_s, u"lblAMrtime_0"_s}) QCOMPARE(sc.text(name), u"00:00"_s);
    for (const QString &name : {u"lblAM32stp_0"_s, u"lblAMrstp_0"_s}) {
        QCOMPARE(sc.backOf(name), bgr(0x000000));
        QCOMPARE(sc.foreOf(name), bgr(0xFFFFFF));
    }
    sc.select(0);
    sc.showPage(1);
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblSeltime"_s), u"00:00"_s);
    QCOMPARE(sc.backOf(u"lblSelstp"_s), bgr(0x000000));
}

void AllMonitorTest::alarmLamps_data() {
    QTest::addColumn<int>("alarmWord");
    QTest::addColumn<int>("alarm1Type");
    QTest::addColumn<int>("al3f");
    QTest::addColumn<QString>("a1Caption");
    QTest::addColumn<QString>("a3Caption");
    QTest::addColumn<bool>("a1On");
    QTest::addColumn<bool>("sbOn");
    QTest::addColumn<bool>("almOn");
    // Bits 0 and 1 of the alarm word light the output lamps only. Bit 2 lights alarm 1, and 0x080
    // or 0x100 the SB lamp; each of these also lights the compact page's summary lamp. al3f of 13
    // retitles alarm 3 PE, as type 13 does for alarm 1.
    QTest::newRow("outputs only") << 0x003 << 1 << 0 << u"A1"_s << u"A3"_s << false << false << false;
    QTest::newRow("alarm 1") << 0x004 << 1 << 0 << u"A1"_s << u"A3"_s << true << false << true;
    QTest::newRow("pattern end as alarm 1") << 0x004 << 13 << 0 << u"PE"_s << u"A3"_s << true << false << true;
    QTest::newRow("pattern end, off") << 0x000 << 13 << 13 << u"PE"_s << u"PE"_s << false << false << false;
    QTest::newRow("over-scale") << 0x080 << 1 << 0 << u"A1"_s << u"A3"_s << false << true << true;
    QTest::newRow("under-scale") << 0x100 << 1 << 0 << u"A1"_s << u"A3"_s << false << true << true;
    QTest::newRow("bit 9 is nothing") << 0x200 << 1 << 0 << u"A1"_s << u"A3"_s << false << false << false;
}

void AllMonitorTest::alarmLamps() {
    QFETCH(int, alarmWord);
    QFETCH(int, alarm1Type);
    QFETCH(int, al3f);
    QFETCH(QString, a1Caption);
    QFETCH(QString, a3Caption);
    QFETCH(bool, a1On);
    QFETCH(bool, sbOn);
    QFETCH(bool, almOn);
    Screen sc;
    const int u = 3;
    sc.mon_(0x86, u) = int16_t(alarmWord);
    sc.state.UnitSpec[u].Alarm1Type = int16_t(alarm1Type);
    sc.state.settings.param(0x0F, u) = int16_t(al3f);
    const QColor red = bgr(0x0000FF), white = bgr(0xFFFFFF), green = bgr(0x00FF00);
    // An alarm lamp that is on is red with white text; one that is off is white with black text.
    auto alarm = [&](const QString &name, bool on) {
        QCOMPARE(sc.backOf(name), on ? red : white);
        QCOMPARE(sc.foreOf(name), on ? white : bgr(0));
    };
    sc.mon.CRTAllMon();
    alarm(u"lblAM32a1_3"_s, almOn);
    QCOMPARE(sc.text(u"lblAMa1_3"_s), a1Caption);
    QCOMPARE(sc.text(u"lblAMa3_3"_s), a3Caption);
    alarm(u"lblAMa1_3"_s, a1On);
    alarm(u"lblAMsb_3"_s, sbOn);
    // Output lamps turn green, not red, and only their background is compared.
    QCOMPARE(sc.backOf(u"lblAMc1_3"_s), alarmWord & 1 ? green : white);
    QCOMPARE(sc.backOf(u"lblAMc2_3"_s), alarmWord & 2 ? green : white);
    sc.select(u);
    sc.showPage(1);
    sc.mon.CRTAllMon();
    // The single page numbers its lamps: 0 is output 1, 2 is alarm 1, 4 is alarm 3 and 7 is the SB
    // lamp.
    QCOMPARE(sc.text(u"lblSelact_2"_s), a1Caption);
    QCOMPARE(sc.text(u"lblSelact_4"_s), a3Caption);
    alarm(u"lblSelact_2"_s, a1On);
    alarm(u"lblSelact_7"_s, sbOn);
    QCOMPARE(sc.backOf(u"lblSelact_0"_s), alarmWord & 1 ? green : white);
}

void AllMonitorTest::modeVisibility_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("timeSignalNone");
    QTest::addColumn<QString>("mu");
    QTest::addColumn<QString>("prg");
    QTest::addColumn<QString>("prgfix");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("runstp");
    QTest::addColumn<bool>("manualShown");
    QTest::addColumn<bool>("programShown");
    QTest::addColumn<bool>("tsShown");
    const QString prog = u"ﾌﾟﾛｸﾞﾗﾑﾓｰﾄﾞ"_s, fix = u"定値制御ﾓｰﾄﾞ"_s;
    // Each button offers the opposite of the present state: MANU in automatic and AUTO in manual,
    // FIX in program mode and PROG in fixed-value mode, RUN when stopped and STOP when running.
    QTest::newRow("program, stopped") << int(kProgram) << 0 << u"MANU"_s << u"FIX"_s << prog << u"RUN"_s << u"停止中"_s
                                      << false << true << true;
    QTest::newRow("program, running") << int(kProgram | kRun) << 0 << u"MANU"_s << u"FIX"_s << prog << u"STOP"_s
                                      << u"運転中"_s << false << true << true;
    QTest::newRow("program, no time signals")
        << int(kProgram) << -1 << u"MANU"_s << u"FIX"_s << prog << u"RUN"_s << u"停止中"_s << false << true << false;
    QTest::newRow("program, manual") << int(kProgram | kManual) << 0 << u"AUTO"_s << u"FIX"_s << prog << u"RUN"_s
                                     << u"停止中"_s << true << true << true;
    QTest::newRow("fixed value, manual") << int(kManual) << 0 << u"AUTO"_s << u"PROG"_s << fix << u"RUN"_s
                                         << u"停止中"_s << true << false << false;
    QTest::newRow("fixed value, automatic")
        << 0 << 0 << u"MANU"_s << u"PROG"_s << fix << u"RUN"_s << u"停止中"_s << false << false << false;
}

void AllMonitorTest::modeVisibility() {
    QFETCH(int, status);
    QFETCH(int, timeSignalNone);
    QFETCH(QString, mu);
    QFETCH(QString, prg);
    QFETCH(QString, prgfix);
    QFETCH(QString, run);
    QFETCH(QString, runstp);
    QFETCH(bool, manualShown);
    QFETCH(bool, programShown);
    QFETCH(bool, tsShown);
    Screen sc;
    const int u = 5;
    sc.mon_(0x88, u) = int16_t(status);
    sc.state.UnitSpec[u].TimeSignalNone = int16_t(timeSignalNone);
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"cmdAMmu_5"_s), mu);
    QCOMPARE(sc.text(u"cmdAMprg_5"_s), prg);
    QCOMPARE(sc.text(u"lblAMprgfix_5"_s), prgfix);
    QCOMPARE(sc.text(u"cmdAMrun_5"_s), run);
    QCOMPARE(sc.text(u"lblAMrunstp_5"_s), runstp);
    // The mode button is grey in manual and light green in automatic.
    QCOMPARE(sc.backOf(u"cmdAMmu_5"_s), bgr(manualShown ? 0xC0C0C0 : 0x80FF80));
    QCOMPARE(sc.shown(u"frmAllmanu_5"_s), manualShown);
    // Program-only controls are hidden for a fixed-value unit and shown for a program unit,
    // whether it runs or not.
    for (const char *name : {"lblAMtime", "lblAMrtime", "lblAMrunstp", "lblAMrptn", "lblAMrstp", "lblAMptn", "lblAMstp",
                             "cmdAMrun", "cmdAMadv", "cmdAMbadv", "cmdAMhold"})
        QVERIFY2(sc.shown(u"%1_5"_s.arg(QLatin1String(name))) == programShown, name);
    // The eight time-signal lamps are shown only for a program unit whose TimeSignalNone is not
    // -1.
    for (int i = 1; i <= 8; ++i) QCOMPARE(sc.shown(u"lblAMts%1_5"_s.arg(i)), tsShown);
    for (const char *name : {"lblAM32ptn_5", "lblAM32stp_5", "lblAM32time_5", "cmdAM32run_5", "cmdAM32stop_5"})
        QVERIFY2(sc.shown(QLatin1String(name)) == programShown, name);
    // The cell is white only for the status exactly kProgram. kProgram | kRun, kProgram | kManual
    // and both fixed-value rows give green.
    QCOMPARE(sc.backOf(u"lblAM32ch_5"_s), bgr(status == kProgram ? 0xFFFFFF : 0x00FF00));

    sc.select(u);
    sc.showPage(1);
    sc.mon.CRTAllMon();
    QCOMPARE(sc.shown(u"frmSelmanu"_s), manualShown);
    // On the single page the manual button turns 0x0080FF in manual, where the detailed page's
    // mode button turns grey.
    QCOMPARE(sc.backOf(u"cmdSelmanu"_s), bgr(manualShown ? 0x0080FF : 0xC0C0C0));
    QCOMPARE(sc.backOf(u"cmdSelprg"_s), bgr(programShown ? 0x80FF80 : 0xC0C0C0));
    for (const char *name : {"lblSelptn", "lblSelstp", "lblSeltime", "lblSwait", "lblSelblk_0", "lblSelblk_11",
                             "lblStpNo", "Label43_0", "cmdSelrun", "cmdSelhold", "cmdSeladv", "cmdSelbadv"})
        QVERIFY2(sc.shown(QLatin1String(name)) == programShown, name);
    QCOMPARE(sc.shown(u"frmSelts"_s), tsShown);
}

void AllMonitorTest::secondOutputBounds_data() {
    QTest::addColumn<int>("cooling");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // With FOlh 100 the top bound is 1000, ten times the parameter. FOll -5 gives a bottom of -50,
    // and with any second output FOllb 3 gives -30, the sign turned.
    QTest::newRow("no second output: FOll") << 0 << -50 << 1000;
    QTest::newRow("second output: FOllb") << 1 << -30 << 1000;
    QTest::newRow("second output DA") << 2 << -30 << 1000;
}

void AllMonitorTest::secondOutputBounds() {
    QFETCH(int, cooling);
    QFETCH(int, low);
    QFETCH(int, high);
    Screen sc;
    const int u = 1;
    sc.state.UnitSpec[u].CoolingOutput = int16_t(cooling);
    sc.state.settings.param(0x1C, u) = 100;  // FOlh
    sc.state.settings.param(0x1D, u) = -5;   // FOll
    sc.state.settings.param(0x23, u) = 3;    // FOllb
    sc.mon.CRTAllMon();
    auto *upd = sc.w<UpDown>(u"updAMman_1"_s);
    QCOMPARE(upd->minimum(), low);
    QCOMPARE(upd->maximum(), high);
    for (const char *name : {"lblAMmv2_1", "lblAMrmv2_1", "lblAMc2_1"})
        QVERIFY2(sc.shown(QLatin1String(name)) == (cooling != 0), name);
    sc.select(u);
    sc.showPage(1);
    sc.mon.CRTAllMon();
    auto *sel = sc.w<UpDown>(u"updSelman"_s);
    QCOMPARE(sel->minimum(), low);
    QCOMPARE(sel->maximum(), high);
    for (const char *name : {"frmSelC2", "Label43_10", "lblSout_2", "lblSout_3", "Label43_16", "lblSelpid_4"})
        QVERIFY2(sc.shown(QLatin1String(name)) == (cooling != 0), name);
}

void AllMonitorTest::manualValueFollowsTableOnlyWhenSynced() {
    Screen sc;
    const int u = 0;
    sc.mon_(0x88, u) = kManual;
    sc.state.settings.param(0x1C, u) = 100;
    sc.state.settings.param(0x0C, u) = 300;
    // The spy is attached before the refresh, so any valueChanged the refresh emitted would be
    // counted.
    auto *upd = sc.w<UpDown>(u"updAMman_0"_s);
    QSignalSpy turned(upd, &UpDown::valueChanged);
    sc.mon.CRTAllMon();
    // 300 in the table shows as 30.0 and sets the up-down to the raw 300.
    QCOMPARE(upd->value(), 300);
    QCOMPARE(sc.text(u"lblAMmanu_0"_s), u"30.0"_s);
    QCOMPARE(turned.count(), 0);  // the refresh is not an operator's turn

    // The operator turned it to 50.0 %; the write is in flight and the poll still reads 30.0 %.
    upd->setValue(500);
    // ManualMvSync 0 means the operator's value is not yet confirmed. The refresh therefore leaves
    // 500 in place although the table still holds 300.
    sc.state.line.ManualMvSync[u] = 0;
    sc.mon.CRTAllMon();
    QCOMPARE(upd->value(), 500);

    // Synced again (-1) with the table now at 500, the value stays where the operator put it.
    sc.state.line.ManualMvSync[u] = -1;
    sc.state.settings.param(0x0C, u) = 500;
    sc.mon.CRTAllMon();
    QCOMPARE(upd->value(), 500);

    // Automatic mode: the unit's value does not move the up-down.
    sc.mon_(0x88, u) = 0;
    sc.state.settings.param(0x0C, u) = 200;
    sc.mon.CRTAllMon();
    QCOMPARE(upd->value(), 500);
}

void AllMonitorTest::onlyShownLayoutsAreWritten() {
    Screen sc;
    sc.mon_(0x80, 9) = 55;
    sc.state.line.UnitCount = 12;
    // The single page is chosen before unit 9 is selected, so the refresh writes only the single
    // page and the group-page labels stay empty.
    sc.showPage(1);
    sc.select(9);
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblSelpv"_s), u"55"_s);
    QCOMPARE(sc.text(u"lblAM32pv_9"_s), QString());
    QCOMPARE(sc.text(u"lblAMrpv_1"_s), QString());
    // Back on the first main tab, one refresh fills both the compact cells and the detailed cells
    // of group 0.
    sc.showPage(0, 0, 0);
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblAM32pv_9"_s), u"55"_s);
    QCOMPARE(sc.text(u"lblAMrpv_1"_s), u"0"_s);  // unit 1: unit 9 is on the second group tab
}

void AllMonitorTest::chartCaptionsGetRawStatus() {
    Screen sc;
    sc.state.line.UnitCount = 3;
    sc.state.UnitSpec[1].InputRange = 6;  // one decimal
    sc.mon_(0x80, 1) = 1234;
    sc.mon_(0x83, 1) = 1250;
    sc.mon_(0x88, 1) = kProgram | kRun | kHold;
    struct Caption {
        int unit;
        QString pv, sv;
        int16_t status;
    };
    QList<Caption> got;
    int maxCh = 0;
    // Both hooks are replaced before the refresh so every call is recorded. The caption hook is
    // called once per unit up to UnitCount, with PV and SV formatted by input range and the status
    // word passed unchanged.
    sc.mon.chartCaption = [&](int u, const QString &pv, const QString &sv, int16_t st) { got.append({u, pv, sv, st}); };
    sc.mon.chartMaxCh = [&](int n) { maxCh = n; };
    sc.showPage(1);  // the chart captions are written whatever page is shown
    sc.mon.CRTAllMon();
    // The channel count given to the chart equals the unit count.
    QCOMPARE(maxCh, 3);
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[1].unit, 1);
    QCOMPARE(got[1].pv, u"123.4"_s);
    QCOMPARE(got[1].sv, u"125.0"_s);
    QCOMPARE(got[1].status, int16_t(kProgram | kRun | kHold));
}

void AllMonitorTest::groupTabRetitlesAndRefreshes() {
    Screen sc;
    sc.state.line.UnitCount = 16;
    sc.state.UnitNames[8].Name = u"焼成炉A"_s;
    sc.mon_(0x80, 8) = 777;
    sc.showPage(0, 1, 0);
    sc.mon.CRTAllMon();
    // This group change is not blocked, so the handler itself retitles frame 0 with unit 8's name
    // and refreshes the page; no CRTAllMon follows.
    sc.main.TabStrip1->setCurrentIndex(1);
    QCOMPARE(sc.w<QGroupBox>(u"frmAllMon_0"_s)->title(), u"焼成炉A"_s);
    QCOMPARE(sc.text(u"lblAMrpv_0"_s), u"777"_s);

    sc.mon_(0x80, 8) = 778;
    sc.select(8);
    // Changing the main tab also refreshes: the new value 778 appears without a CRTAllMon call.
    sc.main.SSTab1->setCurrentIndex(1);
    QCOMPARE(sc.text(u"lblSelpv"_s), u"778"_s);
}

void AllMonitorTest::stepBlocks() {
    Screen sc;
    AppState &s = sc.state;
    const int u = 0;
    sc.mon_(0x88, u) = kProgram | kRun;
    // Step 4 of pattern 2 selects StepTable[u][2][4] below.
    sc.mon_(0x85, u) = 0x42;  // pattern 2, step 4
    auto &f = s.settings.StepTable[u][2][4];
    f[2] = 3;   // Pbk
    f[12] = 1;  // Abk
    f[13] = 2;  // Obk
    f[11] = 4;  // Wbk
    f[3] = 15;  // Ts1 uses the last of 16 blocks
    // In PID block 3, 125 shows as 12.5 and the fifth value 35 as 3.5, while 240 shows unchanged.
    s.settings.PidBlockTable[u][3] = {125, 240, 60, 100, 35};
    // Output block 2 is chosen by f[13]; its second value, -5, is what lblSout_1 shows.
    s.settings.OutputBlockTable[u][2] = {95, -5, 80, 0, 20};
    // Block 15 is chosen by f[3]; its 90 and 605 minutes show as 01:30 and 10:05.
    s.settings.TsBlockTable[u][15] = {90, 605};
    sc.select(u);
    sc.showPage(1);
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblSelblk_0"_s), u"3"_s);
    QCOMPARE(sc.text(u"lblSelblk_4"_s), u"15"_s);
    QCOMPARE(sc.text(u"lblSelpid_0"_s), u"12.5"_s);
    QCOMPARE(sc.text(u"lblSelpid_1"_s), u"240"_s);
    QCOMPARE(sc.text(u"lblSelpid_4"_s), u"3.5"_s);
    QCOMPARE(sc.text(u"lblSout_1"_s), u"-5"_s);
    QCOMPARE(sc.text(u"lblStsoff_0"_s), u"01:30"_s);
    QCOMPARE(sc.text(u"lblStson_0"_s), u"10:05"_s);

    // Block numbers outside their ranges are not shown: the labels keep what they had.
    f[2] = 10;
    f[3] = 16;
    s.settings.PidBlockTable[u][3][0] = 999;
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblSelblk_0"_s), u"3"_s);
    QCOMPARE(sc.text(u"lblSelpid_0"_s), u"12.5"_s);
    QCOMPARE(sc.text(u"lblSelblk_4"_s), u"15"_s);
    QCOMPARE(sc.text(u"lblStsoff_0"_s), u"01:30"_s);
    // A step beyond 9 leaves every block label as it was.
    f[2] = 3;
    // 0xC2 is step 12 of pattern 2. The step number still shows, but CurrentStep falls to -1.
    sc.mon_(0x85, u) = 0xC2;
    sc.mon.CRTAllMon();
    QCOMPARE(sc.text(u"lblSelpid_0"_s), u"12.5"_s);
    QCOMPARE(sc.text(u"lblSelstp"_s), u" 12"_s);
    QCOMPARE(sc.mon.CurrentStep, int16_t(-1));
}

void AllMonitorTest::profileFixedValueDrawsNothing() {
    Screen sc;
    fillDemo(sc.state);
    // kManual without kProgram makes unit 1 a fixed-value unit.
    sc.mon_(0x88, 1) = kManual;
    sc.select(1);
    sc.showPage(1);
    // The window is shown so the picture has a size before it is grabbed.
    sc.main.show();
    sc.mon.CRTAllMon();
    QCOMPARE(sc.mon.CurrentStep, int16_t(-1));
    // grab renders the widget into a pixmap, and RGB32 makes pixelColor compare exact colours.
    // Neither black lines nor blue fill may appear.
    const QImage img = sc.mon.single().pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(countPixels(img, img.rect(), bgr(0)), 0);
    QCOMPARE(countPixels(img, img.rect(), bgr(0xFF0000)), 0);
}

void AllMonitorTest::profileMarksCurrentStepInBlue() {
    Screen sc;
    fillDemo(sc.state);
    const int u = 0;
    sc.mon_(0x88, u) = kProgram | kRun;
    // 0x43 is step 4 of pattern 3; fillDemo gave every pattern the same steps.
    sc.mon_(0x85, u) = 0x43;  // pattern 3, step 4
    sc.select(u);
    sc.showPage(1);
    sc.main.show();
    sc.mon.CRTAllMon();
    QCOMPARE(sc.mon.CurrentStep, int16_t(4));
    ProfilePicture *pic = sc.mon.single().pic;
    const QImage img = pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor blue = bgr(0xFF0000), black = bgr(0);
    const int w = img.width() - 1, h = img.height() - 1;
    // Column t covers step t's tenth of the width, inset 3 px from each side so neighbouring
    // steps' edges are not counted. For example, at w = 999 column 4 starts at x = 402 and is 93
    // px wide.
    auto column = [&](int t) { return QRect(t * w / 10 + 3, 0, w / 10 - 6, h); };
    // The current step is filled in blue, and no later step is.
    QVERIFY(countPixels(img, column(4), blue) > 20);
    for (int t = 5; t < 10; ++t) QCOMPARE(countPixels(img, column(t), blue), 0);
    // Steps already done are solid.
    const QPoint inDone(int(1.5 * w / 10), h - 3);
    QCOMPARE(img.pixelColor(inDone), blue);
    // Sl is the bottom edge and Sh the top: step 4 ends at 600.0 of 0..800.0.
    const QPointF end = pic->stepEnd(4);
    // With the span 0 to 8000 and the bottom edge at h, 6000 lies a quarter of h below the top.
    // For example, h = 399 gives 399 - 299.25 = 99.75, rounded to 100.
    QCOMPARE(qRound(end.y()), qRound(h - h * 6000.0 / 8000.0));
    // The black profile line passes within 2 px of the step's end point.
    QVERIFY(countPixels(img, QRect(end.toPoint() - QPoint(2, 2), QSize(5, 5)), black) > 0);

    // Manual mode: the profile stays, the marking goes.
    sc.mon_(0x88, u) = kProgram | kRun | kManual;
    sc.mon.CRTAllMon();
    const QImage manual = pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(countPixels(manual, manual.rect(), blue), 0);
    QVERIFY(countPixels(manual, manual.rect(), black) > 0);
}

// Every value and lamp of a page fits its text and no two of them overlap; with ZR750_SHOT_DIR set the
// pages are saved there for a look.
void AllMonitorTest::pagesLegibleAt1280x800() {
    // A fixed font makes the measured text widths the same on every run where that font is
    // installed.
    QApplication::setFont(QFont(u"IPAGothic"_s, 9));
    Screen sc;
    fillDemo(sc.state);
    // -1 everywhere marks every manual value as synced, so the up-downs follow the table.
    sc.state.line.ManualMvSync.fill(-1);
    sc.main.resize(1280, 800);
    sc.main.show();
    const QString shotDir = qEnvironmentVariable("ZR750_SHOT_DIR");
    struct Page {
        const char *name;
        int tab1, tab2, group, unit;
        QWidget *area;
    } pages[] = {{"compact", 0, 0, 0, 0, sc.main.pageAM32},
                 {"detailed", 0, 1, 0, 0, sc.main.pageAllMon},
                 {"single", 1, 0, 0, 0, sc.main.pageSingle},
                 {"single_manual", 1, 0, 0, 1, sc.main.pageSingle}};
    for (const Page &p : pages) {
        sc.select(p.unit);
        sc.showPage(p.tab1, p.tab2, p.group);
        sc.main.NameSet();
        sc.mon.CRTAllMon();
        // processEvents lets the layouts resize for the new texts before any size is read.
        QApplication::processEvents();
        // Screenshots are saved only when the variable names a folder.
        if (!shotDir.isEmpty()) sc.main.grab().save(u"%1/mon_%2.png"_s.arg(shotDir, QLatin1String(p.name)));
        QList<QWidget *> cells;
        // Only visible labels and buttons inside the page's own area are checked. More than 20
        // must be found, so an empty page cannot pass.
        for (QWidget *c : p.area->findChildren<QWidget *>()) {
            if (!c->isVisible()) continue;
            if (qobject_cast<QLabel *>(c) || qobject_cast<QPushButton *>(c)) cells.append(c);
        }
        QVERIFY(cells.size() > 20);
        for (QWidget *c : cells) {
            const QString t =
                qobject_cast<QLabel *>(c) ? static_cast<QLabel *>(c)->text() : static_cast<QPushButton *>(c)->text();
            const bool isButton = qobject_cast<QPushButton *>(c);
            // Buttons need 4 px more than their text and are measured by full width; labels are
            // measured by their contents rectangle inside any frame.
            const int need = c->fontMetrics().horizontalAdvance(t) + (isButton ? 4 : 0);
            const int has = isButton ? c->width() : c->contentsRect().width();
            QVERIFY2(
                need <= has,
                qPrintable(u"%1 %2 needs %3 px, has %4"_s.arg(QLatin1String(p.name), describe(c)).arg(need).arg(has)));
            QVERIFY2(c->fontMetrics().height() <= c->height(),
                     qPrintable(u"%1 %2 too low"_s.arg(QLatin1String(p.name), describe(c))));
        }
        for (int a = 0; a < cells.size(); ++a)
            for (int b = a + 1; b < cells.size(); ++b) {
                // Rectangles are mapped into main-window coordinates so cells under different
                // parents compare. A control inside another is skipped, as it always lies within
                // it.
                const QRect ra(cells[a]->mapTo(&sc.main, QPoint()), cells[a]->size());
                const QRect rb(cells[b]->mapTo(&sc.main, QPoint()), cells[b]->size());
                if (cells[a]->isAncestorOf(cells[b]) || cells[b]->isAncestorOf(cells[a])) continue;
                QVERIFY2(!ra.intersects(rb), qPrintable(u"%1: %2 overlaps %3"_s.arg(
                                                 QLatin1String(p.name), describe(cells[a]), describe(cells[b]))));
            }
    }
}

// Creates the QApplication the widget tests need and runs every slot of AllMonitorTest.
QTEST_MAIN(AllMonitorTest)
#include "all_monitor_qtest.moc"
