// The settings screen, the numeric entry and the transfer window, driven through their controls.

#include "admin/SubDisp_File.h"
#include "admin/SubDisp_LoadSave.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "settings/SettingFields.h"
#include "settings/SettingsModel.h"
#include "settings/SubDisp_Set.h"
#include "monitor/LineEngine.h"
#include "settings/SubDisp_TRS.h"
#include "settings/SubDisp_Tenkey.h"
#include "settings/Transfer.h"
#include "settings/WriteQueue.h"
#include "state/AppState.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace zr750;
using namespace Qt::StringLiterals;

// Each test gets a fresh AppState, settings model, numeric entry pad and settings screen from
// init(). It then drives the screen and the pad through their widgets and checks three things: the
// shared tables, the queued write in state_->edit.Pending, and the texts the scripted prompts
// recorded.
class SettingsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppState> state_;
    // Records every message the code under test shows in `shown`. As a member it outlives each
    // test, so init() and several tests clear it before the step whose messages they compare
    // through texts().
    ScriptedPrompts prompts_;
    FixedClock clock_;
    // Binds references to prompts_ and clock_, which is why those two members must be declared
    // above it: members are initialised in declaration order.
    Services services_{prompts_, clock_};
    std::unique_ptr<SettingsModel> model_;
    std::unique_ptr<SubDisp_Tenkey> tenkey_;
    // Built in init() with references to *model_ and *tenkey_, so it must be destroyed before the
    // pad, as cleanup() does.
    std::unique_ptr<SubDisp_Set> screen_;
    // Units the screen asked to read through its readUnit hook, but only those whose bit in
    // SettingsReadMask was still clear when asked.
    QList<int> reads_;

    // QVERIFY2 inside a helper records the failure but returns only from this helper, so the
    // caller goes on; the label's name appears in the failure text.
    void doubleClick(const QString &name, int index = 0) {
        ValueLabel *l = screen_->label(name, index);
        QVERIFY2(l, qPrintable(name));
        QTest::mouseDClick(l, Qt::LeftButton);
    }
    // Expects digits only: each character minus '0' is the index of the pad button to click, so
    // "90" clicks Ten_key[9] and then Ten_key[0].
    void keys(const QString &digits) {
        for (QChar c : digits) tenkey_->Ten_key[size_t(c.unicode() - u'0')]->click();
    }
    // Vertical centre of a widget in the screen's coordinates.
    int yCentre(const QWidget *w) const { return w->mapTo(screen_.get(), w->rect().center()).y(); }

private slots:
    // Runs before every test function. The state comes first because the model, pad and screen all
    // bind to its members. The line is given four units, an open link and polling mode, so entries
    // and reads are not blocked by a closed line.
    void init() {
        state_ = std::make_unique<AppState>();
        state_->line.UnitCount = 4;
        state_->line.LinkOpen = true;
        state_->line.Mode = LineMode::Polling;
        prompts_.shown.clear();
        reads_.clear();
        // The old model, still bound to the state replaced just above, is destroyed here when the
        // pointer is reassigned.
        model_ = std::make_unique<SettingsModel>(state_->settings, state_->edit, state_->UnitSpec, prompts_);
        tenkey_ = std::make_unique<SubDisp_Tenkey>(*state_, services_);
        screen_ = std::make_unique<SubDisp_Set>(*state_, services_, *model_, *tenkey_);
        // As the owner does: a unit whose settings are held already is not read.
        screen_->readUnit = [this](int u) {
            if (!(state_->line.SettingsReadMask & unitBit(u))) reads_ << u;
        };
        // Fills the unit list from UnitCount, four here, so tests can pick units 0 to 3 in
        // cmbName.
        screen_->refillUnits();
    }
    // The screen goes before the pad it holds a reference to. Deleting the screen also deletes,
    // through Qt parent ownership, the windows tests create with `new` and screen_ as parent.
    void cleanup() {
        screen_.reset();
        tenkey_.reset();
    }

    void doubleClickOpensTheEntryForThatField() {
        // Unit 0, pattern 2, step 3, first slot: the value lblSV #3 shows once pattern 2 is
        // selected, as the target check below confirms.
        state_->settings.StepTable[0][2][3][0] = 1234;
        screen_->show();
        screen_->selectPattern(2);
        doubleClick(u"lblSV"_s, 3);
        QVERIFY(tenkey_->isVisible());
        QCOMPARE(tenkey_->lblNow->text(), u"1234"_s);
        QCOMPARE(tenkey_->lblLimit->text(), u" 主設定リミット下限～主設定リミット上限 "_s);
        const EntryTarget &t = tenkey_->target();
        // 17 is the entry number of the SV field; write_queue_test stores SV edits through the
        // same number.
        QCOMPARE(t.editItemNo, 17);
        QCOMPARE(t.pattern, 2);
        QCOMPARE(t.index, 3);

        // The first double-click opens P of block 4 with its table value 0. Setting the table to
        // 25 and double-clicking again shows that the pad reads the current value each time it
        // opens.
        doubleClick(u"lblP"_s, 4);
        state_->settings.PidBlockTable[0][4][0] = 25;
        doubleClick(u"lblP"_s, 4);
        // The stored integer has one implied decimal place: 25 is shown as 2.5, within the 0.0 to
        // 999.9 range.
        QCOMPARE(tenkey_->lblNow->text(), u"2.5"_s);
        QCOMPARE(tenkey_->lblLimit->text(), u" 0.0～999.9 "_s);
    }

    // The entry keeps its field whatever a redraw does to the shared selection.
    void redrawUnderTheOpenEntryKeepsItsField() {
        // 150 minutes is the 2:30 shown as hours 2 in lblTmH and minutes 30 in lblTmM.
        state_->settings.StepTable[0][0][3][1] = 150;  // 2:30
        screen_->show();
        screen_->selectPattern(0);
        doubleClick(u"lblTmH"_s, 3);
        screen_->SetDispUpDate();  // leaves EditItemNo at the last field drawn
        // Typing 5 into the hours field and pressing OK gives 5 * 60 + 30 = 330 minutes. The
        // minutes come from the stored value, not from the redraw's last field.
        keys(u"5"_s);
        tenkey_->cmdOK->click();
        QCOMPARE(state_->settings.StepTable[0][0][3][1], int16_t(330));
        QVERIFY(state_->edit.Pending);
        QCOMPARE(state_->edit.Pending->Code, uint16_t(0x1031));
        QCOMPARE(state_->edit.Pending->Value, int16_t(330));
        QVERIFY(!tenkey_->isVisible());
        QCOMPARE(screen_->label(u"lblTmH"_s, 3)->text(), u"5"_s);
        QCOMPARE(screen_->label(u"lblTmM"_s, 3)->text(), u"30"_s);
    }

    void entryMessagesAndTheAutoTuningRefusal() {
        screen_->show();
        prompts_.shown.clear();  // the empty tables' own range message
        // The first open shows 0; the table is then set to 80 and the field reopened, so the pad
        // starts from 80.
        doubleClick(u"lblOll"_s, 2);
        state_->settings.OutputBlockTable[0][2][0] = 80;
        doubleClick(u"lblOll"_s, 2);
        keys(u"90"_s);
        tenkey_->cmdOK->click();
        // 90 is outside this field's range here. The pad stays open with its input cleared, so the
        // user can type again without reopening.
        QCOMPARE(prompts_.texts(), QStringList{kEntryOutOfRangeText});
        QVERIFY(tenkey_->isVisible());
        QCOMPARE(tenkey_->txtNewSet->text(), QString());

        prompts_.shown.clear();
        // With this monitor entry set, the next OK on the still-open pad is refused with the
        // auto-tuning text. The pad then closes and nothing is queued, so the check is made at OK,
        // not only when the entry opens.
        state_->line.MonitorTable(0x88, 0) = 0x04;
        keys(u"1"_s);
        tenkey_->cmdOK->click();
        QCOMPARE(prompts_.texts(), QStringList{kAutoTuningRefusedText});
        QVERIFY(!tenkey_->isVisible());
        QVERIFY(!state_->edit.Pending);
    }

    // Up to 410 fields may be out of range: one message per redraw, none while hidden.
    void oneRangeMessagePerRedrawAndNoneWhileHidden() {
        // Slot 2 of each step holds the PID block number; 20 lies outside the blocks the field
        // allows.
        for (int s = 0; s < 10; ++s) state_->settings.StepTable[0][0][s][2] = 20;  // PID block 20
        for (int b = 0; b < 10; ++b) state_->settings.WaitBlockTable[0][b] = 5000;
        // A redraw while the screen is hidden raises no message even though eleven or more values
        // are out of range.
        screen_->SetDispUpDate();
        QVERIFY(prompts_.shown.isEmpty());
        screen_->show();
        QCOMPARE(prompts_.texts(), QStringList{kOutOfRangeDisplayText});
        // A second redraw adds exactly one more message, not one per field.
        screen_->SetDispUpDate();
        QCOMPARE(prompts_.shown.size(), 2);
        // The label shows the limit 9 while the table keeps 20: the display clamps but does not
        // rewrite the stored value.
        QCOMPARE(screen_->label(u"lblPbk"_s, 0)->text(), u"9"_s);  // the limit shows
        QCOMPARE(state_->settings.StepTable[0][0][0][2], int16_t(20));
    }

    void listsShowNoChoiceForValuesOutsideThemAndQueueOnlyOnChoice() {
        // Both the chain entry and Dp get values the lists have no entry for, so showing the
        // screen leaves them with no selection (-1) and must not queue anything.
        state_->settings.PatternTable[0][0][1] = 2;
        state_->settings.param(ParamCode::Dp, 0) = 7;
        state_->UnitSpec[0].InputRange = 29;
        screen_->show();
        QCOMPARE(screen_->cmbChain->currentIndex(), -1);
        QCOMPARE(screen_->combo(u"cmbDp"_s)->currentIndex(), -1);
        QVERIFY(!state_->edit.Pending);

        // Emitting activated directly stands in for a user's pick: the screen takes the index from
        // the signal, queues it as the value and asks for a refresh after the write.
        emit screen_->combo(u"cmbDp"_s)->activated(1);
        QVERIFY(state_->edit.Pending);
        QCOMPARE(state_->edit.Pending->Code, uint16_t(0x2E));
        QCOMPARE(state_->edit.Pending->Value, int16_t(1));
        QVERIFY(state_->edit.RefreshAfterWrite);
        QVERIFY(!screen_->combo(u"cmbDp"_s)->isEditable());
    }

    void autoTuningLocksEveryInputButTheUnitList() {
        screen_->show();
        prompts_.shown.clear();
        // This monitor entry puts unit 0 under auto-tuning; monitorRefreshed makes the screen
        // re-evaluate which inputs are locked.
        state_->line.MonitorTable(0x88, 0) = 0x04;
        screen_->monitorRefreshed();
        QVERIFY(!screen_->label(u"lblSV"_s, 0)->isEnabled());
        QVERIFY(!screen_->label(u"lblTsonM"_s, 15)->isEnabled());
        QVERIFY(!screen_->combo(u"cmbLock"_s)->isEnabled());
        QVERIFY(!screen_->cmbSelptn->isEnabled());
        QVERIFY(screen_->cmbName->isEnabled());
        // A list reached anyway refuses and puts its stored position back.
        screen_->combo(u"cmbLock"_s)->setCurrentIndex(1);
        // setCurrentIndex(1) first mimics the widget having moved before the signal arrives. That
        // lets the test see the screen put the stored position 0 back after refusing.
        emit screen_->combo(u"cmbLock"_s)->activated(1);
        QCOMPARE(prompts_.texts(), QStringList{kAutoTuningRefusedText});
        QCOMPARE(screen_->combo(u"cmbLock"_s)->currentIndex(), 0);
        QVERIFY(!state_->edit.Pending);
        state_->line.MonitorTable(0x88, 0) = 0;
        // Clearing the entry and refreshing again re-enables the fields, so the lock follows the
        // monitor both ways.
        screen_->monitorRefreshed();
        QVERIFY(screen_->label(u"lblSV"_s, 0)->isEnabled());
    }

    void fieldsTheUnitDoesNotHaveAreHidden() {
        // Unit 0's spec and its Al3f/Al3f-of-unit-1 values decide which alarm and output fields
        // exist. The expectations below are checked per unit, and selectUnit(1) re-evaluates them
        // from unit 1's values.
        state_->UnitSpec[0].Alarm1Type = 13;
        state_->UnitSpec[0].CoolingOutput = 2;
        state_->settings.param(ParamCode::Al3f, 0) = 2;
        state_->settings.param(ParamCode::Al3f, 1) = 13;
        screen_->show();
        QVERIFY(screen_->label(u"lblA1"_s, 0)->isHidden());
        QVERIFY(screen_->label(u"lblFalm1"_s)->isHidden());
        QVERIFY(!screen_->label(u"lblOlhb"_s, 0)->isHidden());
        QVERIFY(screen_->label(u"lblCycb"_s)->isHidden());
        QVERIFY(!screen_->label(u"lblA3"_s, 0)->isHidden());
        screen_->selectUnit(1);  // the other unit's Al3f is pattern end
        QVERIFY(screen_->label(u"lblA3"_s, 0)->isHidden());
        QVERIFY(screen_->label(u"lblA3hy"_s)->isHidden());
    }

    void unitChoiceReadsOnceAndNotOverFileValues() {
        screen_->show();
        // Setting the index before emitting mirrors what a real pick does to the combo, so the
        // screen sees a consistent current unit.
        screen_->cmbName->setCurrentIndex(2);
        emit screen_->cmbName->activated(2);
        QCOMPARE(reads_, QList<int>{2});
        QCOMPARE(state_->edit.SelectedUnit, int16_t(2));
        // Marks the values on the screen as coming from a file. A later unit choice then shows the
        // file source in the status line instead of reading over them, so reads_ stays at {2}.
        state_->edit.FileValuesShown = -1;
        emit screen_->cmbName->activated(3);
        QCOMPARE(reads_, QList<int>{2});
        QCOMPARE(screen_->lblStatus->text(), kSourceFile);
    }

    // The entry after OK shows its own field; values elsewhere that lie outside their limits were not
    // touched and raise nothing.
    void okSetsTheEditedLabelWithoutARangeMessage() {
        for (int b = 0; b < 10; ++b) state_->settings.WaitBlockTable[0][b] = 5000;  // another page
        state_->settings.param(ParamCode::Sh, 0) = 2000;
        screen_->show();
        QCOMPARE(prompts_.texts(), QStringList{kOutOfRangeDisplayText});
        prompts_.shown.clear();
        // The OK stores into the table, queues the write and redraws only its own label, so the
        // out-of-range wait blocks on another page raise no second message here.
        doubleClick(u"lblSV"_s, 4);
        keys(u"300"_s);
        tenkey_->cmdOK->click();
        QCOMPARE(state_->settings.StepTable[0][0][4][0], int16_t(300));
        QVERIFY(state_->edit.Pending);
        QCOMPARE(screen_->label(u"lblSV"_s, 4)->text(), u"300"_s);
        QVERIFY(prompts_.shown.isEmpty());
        // The screen's own redraw still tells.
        screen_->SetDispUpDate();
        QCOMPARE(prompts_.texts(), QStringList{kOutOfRangeDisplayText});
    }

    // Every window of the screen, and an entry opened from it, ends with it; an entry opened elsewhere
    // (the main window's pattern choice) stays and still stores.
    void endingTheScreenClosesItsWindows_data() {
        // Runs the test twice: once ending through the menu action, once through the window's
        // close box.
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("設定画面の終了") << true;
        QTest::newRow("close box") << false;
    }
    void endingTheScreenClosesItsWindows() {
        QFETCH(bool, byMenu);
        // These windows are parented to the screen, so cleanup() deletes them with it; the test
        // never deletes them.
        auto *copy = new SubDisp_File(*state_, services_, screen_.get());
        auto *one = new SubDisp_LoadSave(*state_, services_, screen_.get());
        auto *all = new SubDisp_AllLoadSave(*state_, services_, screen_.get());
        state_->settings.param(ParamCode::Sh, 0) = 2000;
        screen_->show();
        prompts_.shown.clear();  // the empty tables' own range message
        copy->openFor(0, 0);
        one->openFor(0);
        all->show();
        // Opens the pad from the screen and types 300 without pressing OK, so ending the screen
        // has an unsaved entry to discard.
        doubleClick(u"lblSV"_s, 0);
        keys(u"300"_s);
        // void(...) makes both branches of the conditional void, since close() returns bool and
        // trigger() returns nothing.
        const auto end = [&] { byMenu ? screen_->mnuEnd->trigger() : void(screen_->close()); };
        end();
        // objectName names which window is still visible if the check fails.
        for (QWidget *w : std::initializer_list<QWidget *>{screen_.get(), copy, one, all, tenkey_.get()})
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        // Nothing left can store: not the entry's OK, not Enter.
        keys(u"300"_s);
        tenkey_->cmdOK->click();
        // Return in the pad's text field is the second way to store; both must find the pad closed
        // and do nothing.
        QTest::keyClick(tenkey_->txtNewSet, Qt::Key_Return);
        QVERIFY(!state_->edit.Pending);
        QCOMPARE(state_->settings.StepTable[0][0][0][0], int16_t(0));
        QVERIFY(prompts_.shown.isEmpty());

        // An entry opened directly on the pad, not from the screen: unit 1, entry 95, range 0 to
        // 9. Ending the screen must leave this one open and working.
        EntryTarget pattern;
        pattern.unit = 1;
        pattern.editItemNo = 95;
        pattern.format = {0, 0, 9};
        tenkey_->open(pattern, u"0"_s, u" 0～9 "_s);
        screen_->show();
        end();
        QVERIFY(tenkey_->isVisible());
        tenkey_->cmdCE->click();  // what was pressed above on the closed window
        keys(u"3"_s);
        tenkey_->cmdOK->click();
        // The store for entry 95 lands in unit 1's parameter with code 0x3F.
        QCOMPARE(state_->settings.param(0x3F, 1), int16_t(3));
    }

    void aRunningTransferKeepsTheScreen() {
        auto *copy = new SubDisp_File(*state_, services_, screen_.get());
        screen_->show();
        copy->openFor(0, 0);
        // While a transfer runs, closing is refused: both the screen and its copy window stay
        // visible until the flag is cleared.
        screen_->setTransferRunning(true);
        screen_->close();
        QVERIFY(screen_->isVisible());
        QVERIFY(copy->isVisible());
        screen_->setTransferRunning(false);
        screen_->close();
        QVERIFY(!copy->isVisible());
    }

    // While a transfer or copy runs the windows' actions are off, not silently ignored.
    void aTransferTurnsTheWindowsActionsOff() {
        auto *copy = new SubDisp_File(*state_, services_, screen_.get());
        auto *one = new SubDisp_LoadSave(*state_, services_, screen_.get());
        // The test wires the screen's busy signal to each window itself, so these checks cover
        // each window's setLineBusy, not just the screen's own state.
        connect(screen_.get(), &SubDisp_Set::lineBusyChanged, tenkey_.get(), &SubDisp_Tenkey::setLineBusy);
        connect(screen_.get(), &SubDisp_Set::lineBusyChanged, copy, &SubDisp_File::setLineBusy);
        connect(screen_.get(), &SubDisp_Set::lineBusyChanged, one, &LoadSaveWindow::setLineBusy);
        // The buttons that store or start a copy or load/save; each must be disabled while busy
        // and enabled again after.
        const QList<QPushButton *> actions{tenkey_->cmdOK, copy->cmdFileallrun[0], copy->cmdFileselrun[0],
                                           one->Command1[0], one->Command1[1]};
        screen_->show();
        doubleClick(u"lblSV"_s, 0);
        keys(u"300"_s);
        for (bool busy : {true, false}) {
            screen_->setTransferRunning(busy);
            for (QPushButton *b : actions) QCOMPARE(b->isEnabled(), !busy);
            QVERIFY(one->Command1[2]->isEnabled());  // "終了" always
        }
        // While busy, even Return in the pad stores nothing, and the pad stays open with its
        // input.
        screen_->setTransferRunning(true);
        QTest::keyClick(tenkey_->txtNewSet, Qt::Key_Return);
        QVERIFY(!state_->edit.Pending);
        QVERIFY(tenkey_->isVisible());
    }

    // Block n of every frame stands beside the caption "ﾌﾞﾛｯｸ n", whatever the frames' headers.
    void blockRowsLineUpWithTheirCaptions() {
        // Turns on all four alarms and the cooling output so every block column is visible and
        // takes part in the alignment check.
        for (auto &spec : state_->UnitSpec) spec.Alarm1Type = spec.Alarm2Type = 1;
        for (int u = 0; u < 4; ++u)
            state_->settings.param(ParamCode::Al3f, u) = state_->settings.param(ParamCode::Al4f, u) = 1;
        state_->UnitSpec[0].CoolingOutput = 1;
        screen_->resize(1240, 760);
        screen_->show();
        screen_->SSTab->setCurrentIndex(1);
        QWidget *page = screen_->SSTab->currentWidget();
        // Waits until the window is exposed so layouts have given the widgets their final geometry
        // before positions are compared.
        QVERIFY(QTest::qWaitForWindowExposed(screen_.get()));
        QHash<int, QLabel *> captions;
        for (QLabel *l : page->findChildren<QLabel *>())
            for (int b = 0; b < 10; ++b)
                if (l->text() == u"ﾌﾞﾛｯｸ"_s + QString::number(b).rightJustified(2, u' ')) captions[b] = l;
        QCOMPARE(captions.size(), 10);
        const QStringList columns{u"lblP"_s,  u"lblPB"_s,  u"lblWait"_s, u"lblA1"_s,
                                  u"lblA4"_s, u"lblOlh"_s, u"lblOrat"_s};
        for (int b = 0; b < 10; ++b)
            for (const QString &c : columns) {
                QWidget *l = screen_->label(c, b);
                QVERIFY2(l->isVisible(), qPrintable(c));
                // Allows 2 pixels between the label's vertical centre and its caption's, both
                // mapped into the screen's coordinates.
                QVERIFY2(std::abs(yCentre(l) - yCentre(captions[b])) <= 2,
                         qPrintable(
                             u"%1_%2 at %3, caption at %4"_s.arg(c).arg(b).arg(yCentre(l)).arg(yCentre(captions[b]))));
            }
        // Each frame still holds its own columns.
        const auto inside = [&](const char *frame, const QString &label) {
            const QWidget *f = page->findChild<QGroupBox *>(QString::fromLatin1(frame));
            const QWidget *l = screen_->label(label, 9);
            return QRect(f->mapTo(screen_.get(), QPoint()), f->size())
                .contains(QRect(l->mapTo(screen_.get(), QPoint()), l->size()));
        };
        QVERIFY(inside("frmPIDbk", u"lblP"_s));
        QVERIFY(inside("frmWaitbk", u"lblWait"_s));
        QVERIFY(inside("frmAlmbk", u"lblA4"_s));
        QVERIFY(inside("frmOutbk", u"lblOrat"_s));
    }

    // A 1366 x 768 screen, less a panel and a title bar, holds the whole screen: its pages scroll.
    void theScreenFitsALaptopScreen() {
        screen_->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen_.get()));
        // The least size the layout accepts: the larger of the size hint's minimum and any set
        // minimum, in each dimension.
        const QSize least = screen_->minimumSizeHint().expandedTo(screen_->minimumSize());
        // Leaves 1358 x 668 for the window: 8 pixels for the frame's width and 100 for a panel and
        // a title bar.
        QVERIFY2(least.width() <= 1366 - 8 && least.height() <= 768 - 100,
                 qPrintable(u"%1 x %2"_s.arg(least.width()).arg(least.height())));
    }

    // The write's notice has its room from the start: the pages stay where they are.
    void theWaitNoticeMovesNothing() {
        screen_->resize(1240, 760);
        screen_->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen_.get()));
        const QRect before(screen_->SSTab->mapTo(screen_.get(), QPoint()), screen_->SSTab->size());
        screen_->showWaitNotice(true);
        QVERIFY(screen_->txtSetWait->isVisible());
        // Forces the layout to recompute now instead of on the next event-loop pass, so the
        // comparison sees the notice's effect.
        screen_->centralWidget()->layout()->activate();
        QCOMPARE(QRect(screen_->SSTab->mapTo(screen_.get(), QPoint()), screen_->SSTab->size()), before);
        screen_->showWaitNotice(false);
        screen_->centralWidget()->layout()->activate();
        QCOMPARE(QRect(screen_->SSTab->mapTo(screen_.get(), QPoint()), screen_->SSTab->size()), before);
    }

    // A copy on the screen is kept: choosing its destination afterwards does not read the unit over it.
    void aScreenCopyIsNotReadBackOver_data() {
        // Covers both copy modes of the copy window: whole unit and single pattern.
        QTest::addColumn<bool>("wholeUnit");
        QTest::newRow("機器間") << true;
        QTest::newRow("ﾊﾟﾀｰﾝ間") << false;
    }
    void aScreenCopyIsNotReadBackOver() {
        QFETCH(bool, wholeUnit);
        for (int u = 0; u < 4; ++u) state_->settings.param(ParamCode::Sh, u) = 2000;
        state_->settings.StepTable[0][0][1][0] = 432;
        screen_->show();
        prompts_.shown.clear();
        SubDisp_File copy(*state_, services_, screen_.get());
        // The copy redraws the settings screen through this hook, the path whose values must then
        // not be read over.
        copy.refreshSettings = [this] { screen_->SetDispUpDate(); };
        copy.openFor(0, 0);
        (wholeUnit ? copy.cmdFileall : copy.cmdFilesel)->click();
        // Each mode has its own destination list, index 1 or 3; choosing 2 copies to unit 2.
        copy.cmbName[wholeUnit ? 1 : 3]->setCurrentIndex(2);
        (wholeUnit ? copy.cmdFileallrun : copy.cmdFileselrun)[0]->click();
        QCOMPARE(state_->settings.StepTable[2][0][1][0], int16_t(432));
        // Picking the copy's destination unit must show the copied values without asking to read
        // it, so reads_ stays empty.
        screen_->cmbName->setCurrentIndex(2);
        emit screen_->cmbName->activated(2);
        QVERIFY(reads_.isEmpty());
        QCOMPARE(screen_->label(u"lblSV"_s, 1)->text(), u"432"_s);
        // Another unit is still read as before.
        emit screen_->cmbName->activated(3);
        QCOMPARE(reads_, QList<int>{3});
    }

    void transferWindowButtonsAndItsCloseBox() {
        // Only the window's own rules: the line's work is the engine's, and nothing answers here.
        state_->line.LinkOpen = false;
        // The transport factory returns null, so the link has nothing to talk to and no request
        // ever gets an answer.
        ControllerLink link(EnvLookup{}, [](const QString &) { return std::unique_ptr<Transport>(); });
        LineEngine engine(*state_, link, prompts_);
        SubDisp_TRS::Line line;
        // The window only learns whether the engine accepted the request; true means Accepted.
        line.request = [&](int16_t mode, int unit) {
            return (mode == TransferSend ? engine.requestSend(unit) : engine.requestReceive(unit)) ==
                   LineEngine::Answer::Accepted;
        };
        line.abort = [&] { engine.abort(); };
        SubDisp_TRS window(*state_, services_, line);
        SubDisp_TRS *trs = &window;
        trs->show();
        // An empty report just refreshes the buttons: with the link closed, neither send nor
        // receive can start.
        trs->transferEnded({});
        QVERIFY(!trs->cmdTRsend->isEnabled());  // no line, no transfer
        QVERIFY(!trs->cmdTRecive->isEnabled());

        state_->line.LinkOpen = true;
        trs->transferEnded({});
        // Cancel with nothing running leaves the mode at idle instead of starting an abort.
        trs->cmdTRcancel->click();  // nothing runs: nothing to abort
        QCOMPARE(transferMode(state_->line, state_->edit), int16_t(TransferIdle));
        trs->cmdTRecive->click();
        QCOMPARE(transferMode(state_->line, state_->edit), int16_t(TransferReceive));
        QVERIFY(!trs->cmdTRend->isEnabled());
        QVERIFY(!trs->cmdTRcompare->isEnabled());
        QTest::keyClick(trs, Qt::Key_Escape);  // ignored while it runs
        QVERIFY(trs->isVisible());
        // Cancel during the receive switches the mode to abort. Send stays off until a report says
        // the transfer ended.
        trs->cmdTRcancel->click();
        QCOMPARE(transferMode(state_->line, state_->edit), int16_t(TransferAbort));
        QVERIFY(!trs->cmdTRsend->isEnabled());  // back only when the transfer has ended
        // No engine runs here, so the test puts the line back to idle itself before reporting the
        // end.
        state_->line.Job = LineJob::None;
        state_->line.Mode = LineMode::Polling;
        trs->transferEnded({});
        QVERIFY(trs->cmdTRsend->isEnabled());
        QVERIFY(trs->cmdTRcompare->isEnabled());
        // A send stopped part-way says how far it got.
        prompts_.shown.clear();
        JobReport stopped;
        stopped.job = LineJob::Send;
        stopped.sent.done = 300;
        stopped.sent.aborted = true;
        // Only the sent count and the aborted flag are filled; the message reports 300 of the 1843
        // settings.
        trs->transferEnded(stopped);
        QCOMPARE(prompts_.texts(), QStringList{u"送信を中断しました。設定値 1843 件のうち 300 件を送信済みです。"_s});
        trs->close();  // the close box is "終了" when idle
        QVERIFY(!trs->isVisible());
        QCOMPARE(pollMode(state_->line), int16_t(1));
    }
};

// QTEST_MAIN creates the Qt application and runs every private slot as a test; the moc include is
// needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(SettingsScreenTest)
#include "settings_screen_qtest.moc"
