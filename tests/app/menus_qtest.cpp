// The main window's menus as an operator uses them: every item reaches its screen, and the guarded
// screens open only behind the password.

#include "support/Files.h"
#include "admin/Password.h"
#include "admin/SettingsFile.h"
#include "admin/SubDisp_About.h"
#include "admin/SubDisp_Compare.h"
#include "admin/SubDisp_Copy.h"
#include "admin/SubDisp_File.h"
#include "admin/SubDisp_LoadSave.h"
#include "admin/SubDisp_History.h"
#include "admin/SubDisp_Name.h"
#include "admin/SubDisp_Pass.h"
#include "admin/SubDisp_PassChg.h"
#include "admin/SubDisp_SSet.h"
#include "admin/SubDisp_Tsname.h"
#include "admin/prnselect.h"
#include "app/Application.h"
#include "app/MainMenus.h"
#include "app/SettingsScreens.h"
#include "monitor/AllMonitor.h"
#include "monitor/MainDisp.h"
#include "platform/Choosers.h"
#include "platform/Clock.h"
#include "platform/HelpViewer.h"
#include "platform/Printers.h"
#include "platform/Prompts.h"
#include "settings/SubDisp_Set.h"
#include "settings/SubDisp_TRS.h"
#include "settings/SubDisp_Tenkey.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a 128-byte password record: a length byte, a zero byte, the encoded bytes, then zero
// padding up to 126 bytes of text.
QByteArray record(const QByteArray &sjis) {
    return QByteArray(1, char(sjis.size())) + QByteArray(1, '\0') + sjis + QByteArray(126 - sjis.size(), '\0');
}

// Runs `act` on the modal window that comes up next (inside its event loop).
void whenModal(std::function<void(QWidget *)> act) {
    // A zero-delay timer fires once the next event loop runs, which is inside the modal window's
    // exec, so activeModalWidget is that window. It is null when no modal window came up.
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

// Answers the password dialog with `typed`, then Cancel if it is still asking; `next` then runs on
// whatever modal window follows.
void answerPassword(const QString &typed, QStringList *seen = nullptr, std::function<void(QWidget *)> next = {}) {
    // Captures by value, because the lambda runs later, after this function has returned.
    whenModal([=](QWidget *w) {
        auto *pass = qobject_cast<SubDisp_Pass *>(w);
        // Records what the box held before typing, so "pass:" with nothing after it shows the box
        // was empty.
        if (seen) *seen << (pass ? u"pass:"_s + pass->txtPassword->text() : u"no password dialog"_s);
        if (!pass) return;
        pass->txtPassword->setText(typed);
        pass->cmdOK->click();
        // A dialog still visible after OK rejected the password, and Cancel closes it. next is
        // queued only once the password has been accepted.
        if (pass->isVisible()) pass->cmdCancel->click();
        else if (next) whenModal(next);
    });
}

// One running application per test, with scripted prompts, printers and file choosers and a clock
// fixed at one instant.
struct Run {
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30))};
    ScriptedPrinters printers;
    ScriptedChoosers choosers;
    // Services holds the members declared above, so they are declared first.
    Services services{.prompts = prompts, .clock = clock, .choosers = choosers, .printers = printers};
    std::unique_ptr<Application> app;

    explicit Run(const QString &home) {
        QDir d(home);
        // Start-up read off: no unit's settings are read, so nothing here waits for the line.
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x04\x00\x00\x00\x00\x00\x01\x00", 8));
        // The environment lookup given to Application answers only ZR750_COM1 and ZR750_SIM, and
        // returns an empty string for any other name.
        app = std::make_unique<Application>(home, services, [](const QString &name) -> QString {
            if (name == QLatin1String("ZR750_COM1")) return u"sim"_s;
            if (name == QLatin1String("ZR750_SIM")) return u"--units 0-3 --scenario demo --bitrate 0"_s;
            return {};
        });
        // Queued before start-up: if start-up opens the specification window modally, its OK is
        // clicked so startProcedure can return.
        whenModal([](QWidget *w) {
            if (auto *spec = qobject_cast<SubDisp_SSet *>(w)) spec->findChild<QPushButton *>(u"cmdOK"_s)->click();
        });
        app->startProcedure();
        app->communicateStart();
    }
    // Each test's application is finished when its Run goes out of scope.
    ~Run() { app->finish(); }
    MainDisp *main() { return app->mainDisp(); }
    MainMenus *menus() { return app->menus(); }
};

}  // namespace

class MenusTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> homeDir;
    // The tests use bare file names such as ZR7PW.DAT, so the working directory is saved here and
    // restored in cleanup in case the run changes it.
    QString home, cwd;

private slots:
    void init() {
        // A new temporary home for each test; the previous one is removed when the pointer is
        // replaced.
        homeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(homeDir->isValid());
        home = homeDir->path();
        cwd = QDir::currentPath();
    }
    void cleanup() { QDir::setCurrent(cwd); }

    // ｽﾀｰﾄ of the logging menu follows its own rule (a file must be named first) and is left out.
    void everyItemIsAvailable() {
        Run run(home);
        MainDisp *m = run.main();
        for (QAction *a : {m->mnupsel, m->mnuPrint, m->mnuEND, m->mnuName, m->mnuSetDisp, m->mnuNom, m->mnuMin,
                           m->mnuMax, m->mnuLognameS, m->mnuLognameD, m->mnuLogitv, m->mnuHyst, m->mnuPassChg,
                           m->mnuComm, m->mnuHelp2, m->mnuAbout})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        SubDisp_Set *set = run.app->settingsScreen();
        // Actions with no object name are skipped.
        for (QAction *a : set->findChildren<QAction *>())
            if (!a->objectName().isEmpty()) QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(set->mnupsel->isEnabled());
        QVERIFY(set->mnuPrint->isEnabled());
    }

    void unitNamesBehindThePassword() {
        Run run(home);
        // Stores "abc" as the password.
        writeBytes(u"ZR7PW.DAT"_s, record("abc"));
        const QByteArray names = fileBytes(u"ZR7NAME.DAT"_s);
        QStringList seen;
        // "ABC" differs from the stored "abc" only in case, and it is rejected.
        answerPassword(u"ABC"_s, &seen, [&](QWidget *w) { seen << (w ? w->objectName() : u"none"_s); });
        run.main()->mnuName->trigger();
        QCOMPARE(seen, QStringList{u"pass:"_s});  // the next modal never came
        QVERIFY(!run.app->nameDialog()->isVisible());
        // The rejected attempt leaves the names file byte for byte as it was.
        QCOMPARE(fileBytes(u"ZR7NAME.DAT"_s), names);
        QCOMPARE(run.prompts.texts(), QStringList{msg::kWrongPassword});

        for (int time = 0; time < 2; ++time) {
            seen.clear();
            answerPassword(u"abc"_s, &seen, [&](QWidget *w) {
                seen << (w ? w->objectName() : u"none"_s);
                // Closing the name window lets trigger return, ready for the next round.
                if (w) w->close();
            });
            run.main()->mnuName->trigger();
            // Asked each time, with an empty box.
            QCOMPARE(seen, (QStringList{u"pass:"_s, u"SubDisp_Name"_s}));
        }
    }

    void timeSignalNamesOfTheChosenUnit() {
        Run run(home);
        auto &st = run.app->state();
        st.UnitNames[2].TsName[3] = u"扉開"_s;
        // Selects unit 2 in the main window, the unit whose names the time-signal window must
        // show.
        run.main()->cmbName->setCurrentIndex(2);
        QPushButton *tsName = run.app->monitor()->single().tsName;

        QStringList seen;
        answerPassword(u"wrong"_s, &seen, [&](QWidget *w) { seen << (w ? w->objectName() : u"none"_s); });
        tsName->click();
        QCOMPARE(seen, QStringList{u"pass:"_s});

        QString box3;
        // No password file is written in this test. Here an empty entry passes while "wrong" does
        // not.
        answerPassword(QString(), &seen, [&](QWidget *w) {
            // seen keeps the entries from the earlier attempt, so only its last entry is checked.
            seen << w->objectName();
            box3 = w->findChild<QLineEdit *>(u"txtName_3"_s)->text();
            w->close();
        });
        tsName->click();
        QCOMPARE(seen.last(), u"SubDisp_Tsname"_s);
        QCOMPARE(box3, u"扉開"_s);
        // The time-signal window works on the unit chosen in the main window.
        QCOMPARE(run.app->tsNameDialog()->unit(), 2);
    }

    void settingsScreenOnTheMainWindowsUnitAndPattern() {
        Run run(home);
        auto &st = run.app->state();
        SubDisp_Set *set = run.app->settingsScreen();
        // "x" is refused, so the settings screen stays closed.
        answerPassword(u"x"_s);
        run.main()->mnuSetDisp->trigger();
        QVERIFY(!set->isVisible());

        run.main()->cmbName->setCurrentIndex(1);
        st.line.MonitorTable(0x88, 1) = 0;           // stopped: the pattern chosen to run is shown
        st.settings.ParamTable.at(0x3F).at(1) = 12;  // no pattern 12: the first one instead
        // A stale selection, so the test can see that opening replaces it with the main window's
        // unit and pattern.
        st.edit.SelectedUnit = 0;
        st.edit.SelectedPattern = 7;
        answerPassword(QString());
        run.main()->mnuSetDisp->trigger();
        QVERIFY(set->isVisible());
        QCOMPARE(set->cmbName->currentIndex(), 1);
        QCOMPARE(st.edit.SelectedUnit, int16_t(1));
        // Pattern 12 does not exist, so the first pattern, index 0, is chosen.
        QCOMPARE(set->cmbSelptn->currentIndex(), 0);
        QCOMPARE(st.edit.SelectedPattern, int16_t(0));

        run.main()->cmbName->setCurrentIndex(3);
        st.line.MonitorTable(0x88, 3) = 0x08;  // running pattern 4, step 2
        st.line.MonitorTable(0x85, 3) = 0x24;
        QStringList seen;
        answerPassword(QString(), &seen);
        run.main()->mnuSetDisp->trigger();
        QCOMPARE(seen, QStringList{u"pass:"_s});  // asked again though the screen is open
        QCOMPARE(st.edit.SelectedUnit, int16_t(3));
        QCOMPARE(st.edit.SelectedPattern, int16_t(4));
    }

    // Behind the password: ending the settings screen ends every window opened from it, and an entry
    // opened from it stores nothing afterwards. The screen's transfers turn those windows' actions off.
    void theSettingsScreensWindowsEndWithIt() {
        Run run(home);
        auto &st = run.app->state();
        SubDisp_Set *set = run.app->settingsScreen();
        SubDisp_Tenkey *keypad = run.app->tenkey();
        answerPassword(QString());
        run.main()->mnuSetDisp->trigger();
        QVERIFY(set->isVisible());
        // Opens the copy window and the three file windows from the settings screen's menu.
        for (QAction *a : {set->mnuDevCopy, set->mnuSvCopy, set->mnuyunit, set->mnuAllyunit}) a->trigger();
        QList<QWidget *> windows{run.app->copyDialog(), set->findChild<SubDisp_File *>(),
                                 set->findChild<SubDisp_LoadSave *>(), set->findChild<SubDisp_AllLoadSave *>()};
        for (QWidget *w : windows) QVERIFY2(w && w->isVisible(), qPrintable(w ? w->objectName() : u"?"_s));

        // While a transfer runs, the keypad's OK, the file window's run button and each load/save
        // window's write and compare buttons are off.
        set->setTransferRunning(true);
        QVERIFY(!keypad->cmdOK->isEnabled());
        QVERIFY(!set->findChild<SubDisp_File *>()->cmdFileallrun[0]->isEnabled());
        for (auto *ls : set->findChildren<LoadSaveWindow *>()) {
            QVERIFY(!ls->Command1[1]->isEnabled());
            QVERIFY(!ls->cmdCompare->isEnabled());
        }
        set->setTransferRunning(false);
        QVERIFY(keypad->cmdOK->isEnabled());

        // Reference to the first value of the screen's current unit and pattern, the value the
        // lblRep label edits.
        int16_t &rep = st.settings.PatternTable[size_t(set->unit())][size_t(set->pattern())][0];
        const int16_t before = rep;
        // A double click on the label opens the keypad for that value.
        QTest::mouseDClick(set->label(u"lblRep"_s), Qt::LeftButton);
        QVERIFY(keypad->isVisible());
        keypad->Ten_key[5]->click();
        // Ending the settings screen must hide the four windows, the screen itself and the keypad.
        set->mnuEnd->trigger();
        windows << set << keypad;
        for (QWidget *w : windows) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        // Keys pressed and OK clicked on the hidden keypad after the end store nothing and leave
        // no pending edit.
        keypad->Ten_key[5]->click();
        keypad->cmdOK->click();
        QVERIFY(!st.edit.Pending);
        QCOMPARE(rep, before);
    }

    // The compare opens from the screen's menu and from each window that writes a unit, on what that
    // window is about to do; it asks nothing of a send or a copy, and ends with the screen.
    void theCompareOpensFromEveryWindowThatWrites() {
        Run run(home);
        SubDisp_Set *set = run.app->settingsScreen();
        SubDisp_Compare *cmp = run.app->settingsScreens()->compareWindow();
        // Index of the checked comparison option, or -1 when none is checked.
        const auto against = [cmp] {
            for (int i = 0; i < 3; ++i)
                if (cmp->optAgainst[size_t(i)]->isChecked()) return i;
            return -1;
        };
        answerPassword(QString());
        run.main()->mnuSetDisp->trigger();
        set->selectUnit(2);
        // Opened from the menu, the compare shows the screen's unit against option 2 and leaves
        // other windows usable.
        set->mnuCompare->trigger();
        QVERIFY(cmp->isVisible());
        QCOMPARE(cmp->cmbName->currentIndex(), 2);
        QCOMPARE(against(), 2);
        QCOMPARE(cmp->windowModality(), Qt::NonModal);
        cmp->cmdEnd->click();

        // The transfer window is modal; the compare opened from it takes input above it.
        whenModal([&](QWidget *w) {
            // The compare started from the modal transfer window becomes modal itself, so it can
            // take input above that window.
            auto *trs = qobject_cast<SubDisp_TRS *>(w);
            QVERIFY(trs);
            trs->cmbName->setCurrentIndex(1);
            trs->cmdTRcompare->click();
            QVERIFY(cmp->isVisible());
            QCOMPARE(cmp->windowModality(), Qt::ApplicationModal);
            QCOMPARE(QApplication::activeModalWidget(), cmp);
            QCOMPARE(cmp->cmbName->currentIndex(), 1);
            QCOMPARE(against(), 2);
            cmp->cmdEnd->click();
            trs->cmdTRend->click();
        });
        // Opening the transfer window runs the queued script inside its modal loop. When it
        // returns, both windows have been closed.
        set->mnuCom->trigger();
        QVERIFY(!cmp->isVisible());

        // The load window: the chosen file against the unit, nothing loaded.
        writeBytes(u"Setdata/c.dat"_s, unitFileBytes(run.app->state().settings, 0));
        // Opens the load window for one unit.
        set->mnuyunit->trigger();
        auto *load = set->findChild<SubDisp_LoadSave *>();
        load->cmbName->setCurrentIndex(3);
        // The file chooser returns this file when the window asks for one.
        run.choosers.files = {u"Setdata/c.dat"_s};
        load->cmdCompare->click();
        QVERIFY(cmp->isVisible());
        QCOMPARE(cmp->windowModality(), Qt::NonModal);
        QCOMPARE(cmp->cmbName->currentIndex(), 3);
        QCOMPARE(against(), 0);
        // Comparing loads nothing into the shown values.
        QCOMPARE(run.app->state().edit.FileValuesShown, int16_t(0));

        // The copy window: the destination's values against the source's.
        set->mnuDevCopy->trigger();
        SubDisp_Copy *copy = run.app->copyDialog();
        // Index 0 is the copy's source and index 1 its destination. The compare shows the
        // destination, unit 1, against the source, unit 3.
        copy->cmbName[0]->setCurrentIndex(3);
        copy->cmbName[1]->setCurrentIndex(1);
        copy->cmdCompare->click();
        QCOMPARE(cmp->cmbName->currentIndex(), 1);
        QCOMPARE(cmp->cmbOther->currentIndex(), 3);
        QCOMPARE(against(), 1);
        // Off while the copy runs, back when it has ended; the copy asks nothing.
        copy->cmdFileallrun[0]->click();
        QVERIFY(copy->copying());
        QVERIFY(!copy->cmdCompare->isEnabled());
        copy->cmdFileallrun[1]->click();
        QTRY_VERIFY_WITH_TIMEOUT(!copy->copying(), 10000);
        QVERIFY(copy->cmdCompare->isEnabled());
        // None of the messages shown during the copy is a question.
        for (const auto &shown : run.prompts.shown) QVERIFY2(!shown.isQuestion, qPrintable(shown.text));

        set->mnuEnd->trigger();
        QVERIFY(!cmp->isVisible());
    }

    void endingDuringThePasswordOpensNothing() {
        Run run(home);
        // The end comes while the password is asked; the right password is given all the same.
        whenModal([&](QWidget *w) {
            // endProgram is called while the password dialog is modal. The correct password given
            // afterwards must still open nothing.
            run.app->endProgram();
            auto *pass = qobject_cast<SubDisp_Pass *>(w);
            QVERIFY(pass);
            pass->cmdOK->click();
        });
        run.main()->mnuSetDisp->trigger();
        QVERIFY(!run.app->settingsScreen()->isVisible());
    }

    void passwordChangeNeedsNoLogin() {
        Run run(home);
        QStringList seen;
        whenModal([&](QWidget *w) {
            auto *chg = qobject_cast<SubDisp_PassChg *>(w);
            seen << (chg ? u"change"_s : u"other"_s);
            if (!chg) return;
            // The current password is empty here, so an empty first box passes the first OK. The
            // new password then goes into both remaining boxes.
            chg->txtPassword[0]->setText(QString());
            chg->cmdOK->click();
            chg->txtPassword[1]->setText(u"新"_s);
            chg->txtPassword[2]->setText(u"新"_s);
            chg->cmdOK->click();
        });
        run.main()->mnuPassChg->trigger();
        QCOMPARE(seen, QStringList{u"change"_s});
        // The file holds the new password's encoded bytes in the record format.
        QCOMPARE(fileBytes(u"ZR7PW.DAT"_s), record("\x90\x56"));
        // The change window's box is cleared after the change.
        QVERIFY(run.menus()->passChangeDialog()->txtPassword[1]->text().isEmpty());
    }

    void printerChoiceAndPrintOfBothWindows() {
        Run run(home);
        run.printers.list = QStringList{u"A"_s, u"B"_s};
        run.printers.defaultPrinter = u"A"_s;
        whenModal([](QWidget *w) {
            auto *dlg = qobject_cast<prnselect *>(w);
            QVERIFY(dlg);
            // Picks "B", the second entry, instead of the default "A".
            dlg->prnName->setCurrentIndex(1);
            dlg->prnOK->click();
        });
        run.main()->mnupsel->trigger();
        QCOMPARE(run.app->state().CurrentPrinter, u"B"_s);

        run.main()->mnuPrint->trigger();
        SubDisp_Set *set = run.app->settingsScreen();
        set->show();
        set->mnuPrint->trigger();
        QCOMPARE(run.printers.jobs.size(), 2);
        QCOMPARE(run.printers.jobs[0].printer, u"B"_s);
        // Each print job carries an image the size of the window it prints, the main window first
        // and then the settings screen.
        QCOMPARE(run.printers.jobs[0].picture, run.main()->grab().size());
        QCOMPARE(run.printers.jobs[1].picture, set->grab().size());
        // Choosing a printer and printing show no message.
        QVERIFY(run.prompts.shown.isEmpty());
    }

    void aboutBoxOnceWithTheVersion() {
        Run run(home);
        run.main()->mnuAbout->trigger();
        // A second trigger reuses the same box instead of making another.
        run.main()->mnuAbout->trigger();
        const auto boxes = run.main()->findChildren<SubDisp_About *>();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0]->isVisible());
        QVERIFY(!boxes[0]->isModal());
        QCOMPARE(boxes[0]->windowTitle(), u"ﾊﾞｰｼﾞｮﾝ情報"_s);
        QCOMPARE(boxes[0]->Label4->text(), u"0.1.0"_s);
        boxes[0]->Command1->click();
        QVERIFY(!boxes[0]->isVisible());
        // threePartVersion pads a version to three parts with zeros.
        QCOMPARE(threePartVersion(u"1.2"_s), u"1.2.0"_s);
        QCOMPARE(threePartVersion(u"3"_s), u"3.0.0"_s);
    }

    void helpFromTheFolderElseBuiltIn_data() {
        QTest::addColumn<QByteArray>("file");  // in the application folder; empty: none
        QTest::addColumn<bool>("marker");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("own file") << QByteArray("<h2>MARKER 見出し</h2><p>本文</p>") << true;
        // Bytes that are not valid UTF-8 make the help fall back to the built-in text.
        QTest::newRow("not UTF-8") << QByteArray("<h2>MARKER \x8c\xa9</h2>") << false;
    }
    void helpFromTheFolderElseBuiltIn() {
        QFETCH(QByteArray, file);
        QFETCH(bool, marker);
        Run run(home);
        // Written to the relative kHelpFile path in the current folder.
        if (!file.isEmpty()) QVERIFY(writeBytes(QString::fromLatin1(kHelpFile), file));
        run.main()->mnuHelp2->trigger();
        run.main()->mnuHelp2->trigger();
        dlgHelp *help = run.menus()->help();
        // Two triggers still leave one help window.
        QCOMPARE(run.main()->findChildren<dlgHelp *>().size(), 1);
        QVERIFY(help->isVisible());
        QVERIFY(help->isWindow());
        QCOMPARE(help->windowTitle(), u"ﾍﾙﾌﾟ"_s);
        const QString text = help->txtHelp->toPlainText();
        QCOMPARE(text.contains(u"MARKER"_s), marker);
        if (marker) {
            // The folder's own file shows as a single topic.
            QCOMPARE(help->lstTopics->count(), 1);
            return;
        }
        // The program's own help: contents of every topic, and find.
        QVERIFY(text.contains(u"ﾊﾟｽﾜｰﾄﾞ登録(P)"_s));
        QVERIFY(help->lstTopics->count() >= 15);
        help->txtFind->setText(u"ZR7PW.DAT"_s);
        // findNext selects the match in the text, and it returns false when nothing is found.
        QVERIFY(help->findNext());
        QCOMPARE(help->txtHelp->textCursor().selectedText(), u"ZR7PW.DAT"_s);
        help->txtFind->setText(u"存在しない語句"_s);
        QVERIFY(!help->findNext());
    }

    void windowSizeAndOtherItems() {
        Run run(home);
        MainDisp *m = run.main();
        m->mnuMax->trigger();
        QVERIFY(m->windowState() & Qt::WindowMaximized);
        m->mnuNom->trigger();
        // mnuNom restores the normal size from both the maximised and the minimised state.
        QVERIFY(!(m->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)));
        m->mnuMin->trigger();
        QVERIFY(m->windowState() & Qt::WindowMinimized);
        m->mnuNom->trigger();
        m->mnuHyst->trigger();
        QVERIFY(run.app->historyDialog()->isVisible());
        m->mnuComm->trigger();
        // The communication item shows the main window's frmCommInit frame.
        QVERIFY(m->frmCommInit->isVisible());
    }
};

QTEST_MAIN(MenusTest)
#include "menus_qtest.moc"
