// Start-up as an operator meets it: first start, later starts, the opening screen and the
// main window's communication settings, a line that does not open.

#include "support/Files.h"
#include "admin/SubDisp_SSet.h"
#include "app/Application.h"
#include "state/Messages.h"
#include "app/Opuning.h"
#include "controls/UpDown.h"
#include "monitor/MainDisp.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/UnixSignals.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace zr750;
using namespace zr750::test;

namespace {

// One program run: scripted prompts, a fixed clock, and an Application whose environment points
// COM1 at device and passes simOptions to the simulator; app is declared last, so it is destroyed
// first.
struct Run {
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30))};
    Services services{prompts, clock};
    std::unique_ptr<Application> app;
    bool specShown = false;
    bool specCancelVisible = true;

    Run(const QString &home, const QString &device, const QString &simOptions = QStringLiteral("--bitrate 0")) {
        app = std::make_unique<Application>(home, services, [=](const QString &name) -> QString {
            if (name == QLatin1String("ZR750_COM1")) return device;
            if (name == QLatin1String("ZR750_SIM")) return simOptions;
            return {};
        });
    }
    // The communication start-up and, when the units are read at start, the end of that read.
    void communicate() {
        app->communicateStart();
        // Waits up to 60 s for started or ending; a timeout only warns, so the checks that follow
        // report the failure.
        if (!QTest::qWaitFor([this] { return app->started() || app->ending(); }, 60000))
            qWarning("start-up did not end");
    }
    // Starts the program; a specification window that comes up is registered with OK.
    void start() {
        // The zero timer fires inside the event loop of a modal window that startProcedure may
        // open.
        QTimer::singleShot(0, [this] { answerSpecWindow(); });
        app->startProcedure();
    }
    void answerSpecWindow() {
        auto *dlg = qobject_cast<SubDisp_SSet *>(QApplication::activeModalWidget());
        // If no specification window is modal, nothing is answered and both flags keep their
        // values.
        if (!dlg) return;
        specShown = true;
        specCancelVisible = dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->isVisible();
        dlg->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        homeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(homeDir->isValid());
        home = homeDir->path();
        // cwd is saved because one test changes the current directory; cleanup puts it back.
        cwd = QDir::currentPath();
    }
    void cleanup() { QDir::setCurrent(cwd); }

    void firstStartInAnEmptyFolder() {
        Run run(home, QStringLiteral("sim"));
        run.start();
        const QDir d(home);
        // In an empty home the three folders are made, and ZR7INIT.DAT gets the defaults: one
        // unit, with every other field 0.
        for (const char *f : {"Logging", "History", "Setdata"}) QVERIFY(d.exists(QString::fromLatin1(f)));
        QCOMPARE(fileBytes(d.filePath("ZR7INIT.DAT")), QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
        QCOMPARE(run.prompts.texts(), QStringList{msg::kDefaultSetup});
        QVERIFY(run.specShown);
        // On a first start the specification window can only be confirmed, because its Cancel
        // button is hidden.
        QVERIFY(!run.specCancelVisible);
        // One 16-byte entry for each of 32 units.
        QCOMPARE(fileBytes(d.filePath("ZR7TYPE.DAT")).size(), 32 * 16);
        // The clock reads 09:05:30, but the history file is named by the minute, so the seconds
        // are dropped.
        QCOMPARE(
            fileBytes(d.filePath("History/His_2024_3_7_9_5.txt")),
            QByteArray(
                "\"ZR-750 Alarm History\",\"    Data  : \",\"2024/03/07\"\r\n\"Time\",\"Channel\",\"Contain\"\r\n"));
        QCOMPARE(fileBytes(d.filePath("ZR7CHART.DAT")).size(), 136 * 4);

        run.communicate();
        QVERIFY(run.app->state().line.LinkOpen);
        // The start-up read is allowed: −1 marks it as done, and bit 0 of the mask marks unit 0 as
        // read.
        QCOMPARE(run.app->state().line.StartupReadDone, int16_t(-1));
        QCOMPARE(run.app->state().line.SettingsReadMask, 1u);
        const QByteArray names = fileBytes(d.filePath("ZR7NAME.DAT"));
        // 128 bytes for each of 32 units.
        QCOMPARE(names.size(), 32 * 128);
        QCOMPARE(names.left(4), QByteArray("\x09\x00\x8B\x40", 4));
        QVERIFY(run.app->mainDisp()->isVisible());
        QVERIFY(!run.app->opuning()->isVisible());
        QCOMPARE(pollMode(run.app->state().line), int16_t(1));
        QCOMPARE(run.app->mainDisp()->cmbName->count(), 1);
        QCOMPARE(run.app->mainDisp()->cmbName->itemText(0), QStringLiteral("機器番号0"));
        run.app->finish();
    }

    void laterStartReadsTheFilesBackAndReplacesTheMinutesHistoryFile() {
        const QDir d(home);
        // 8 units, port 0, speed 1 and start-up read 1; the last value forbids the read at start.
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x08\x00\x00\x00\x01\x00\x01\x00", 8));
        {
            // The first run answers the specification window and leaves the files that the second
            // run reads.
            Run first(home, QStringLiteral("sim"));
            first.start();
            first.app->finish();
        }
        writeBytes(d.filePath("History/His_2024_3_7_9_5.txt"), "events of the earlier run");
        Run run(home, QStringLiteral("sim"));
        run.start();
        QVERIFY(!run.specShown);  // the specification file is there now
        QVERIFY(run.prompts.texts().isEmpty());
        QCOMPARE(run.app->state().conn, (ConnectionSettings{8, 0, 1, 1}));
        QCOMPARE(run.app->opuning()->cmbPort->currentText(), QStringLiteral("COM1"));
        // Port field 0 shows as COM1 and speed field 1 as 9600.
        QCOMPARE(run.app->opuning()->cmbSpeed->currentText(), QStringLiteral("9600"));
        // The earlier run's text is replaced by a fresh header.
        QCOMPARE(fileBytes(d.filePath("History/His_2024_3_7_9_5.txt")).left(23),
                 QByteArray("\"ZR-750 Alarm History\","));

        // Start-up read forbidden: nothing is read, every unit counts as read.
        run.communicate();
        // The wait bar's maximum is 11 per unit plus 1933: 8 × 11 + 1933 = 2021.
        QCOMPARE(run.app->opuning()->PrgWait->maximum(), 8 * 11 + 1933);
        QCOMPARE(run.app->state().line.StartupReadDone, int16_t(0));
        // All 32 bits are set, so every unit counts as read.
        QCOMPARE(run.app->state().line.SettingsReadMask, 0xFFFFFFFFu);
        QCOMPARE(run.app->mainDisp()->cmbName->count(), 8);
        run.app->finish();
    }

    void damagedInitFileRunsTheDefaultSetup() {
        const QDir d(home);
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x63\x00\x00\x00\x00\x00\x00\x00", 8));  // 99 units
        Run run(home, QStringLiteral("sim"));
        run.start();
        QCOMPARE(run.prompts.texts(), QStringList{msg::kDefaultSetup});
        QCOMPARE(run.app->state().line.UnitCount, int16_t(1));
        QCOMPARE(fileBytes(d.filePath("ZR7INIT.DAT")), QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
    }

    void folderThatIsAFileIsNamedAndKeepsTheSettings_data() {
        QTest::addColumn<QString>("folder");
        for (const char *f : {"History", "Logging", "Setdata"}) QTest::newRow(f) << QString::fromLatin1(f);
    }
    void folderThatIsAFileIsNamedAndKeepsTheSettings() {
        QFETCH(QString, folder);
        const QDir d(home);
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x04\x00\x00\x00\x00\x00\x00\x00", 8));
        // A plain file holds the folder's name, so making the folder fails.
        writeBytes(d.filePath(folder), "a file where the folder should be");
        Run run(home, QStringLiteral("sim"));
        run.start();
        QCOMPARE(run.app->state().line.UnitCount, int16_t(4));
        QCOMPARE(fileBytes(d.filePath("ZR7INIT.DAT")), QByteArray("\x04\x00\x00\x00\x00\x00\x00\x00", 8));
        QVERIFY(run.prompts.texts().size() >= 1);
        // The first prompt names the folder by its absolute path, and more prompts may follow; the
        // ZR7INIT.DAT is valid, so the four units are kept and the default setup is not run.
        QCOMPARE(run.prompts.texts().first(), msg::folderFailed(d.absoluteFilePath(folder)));
        QVERIFY(!run.prompts.texts().contains(msg::kDefaultSetup));
    }

    void unusableApplicationFolderStopsAfterItsMessage() {
        const QDir d(home);
        writeBytes(d.filePath("plain"), "a regular file");
        // The home lies under a regular file, so it cannot be created.
        const QString bad = d.filePath("plain/zr750");
        QTemporaryDir startedFrom;
        // Running from an empty folder shows whether anything is written to the current directory
        // after the failure.
        QDir::setCurrent(startedFrom.path());
        Run run(bad, QStringLiteral("sim"));
        QVERIFY(run.app->run() != 0);
        QCOMPARE(run.prompts.texts(), QStringList{msg::homeFailed(bad)});
        QCOMPARE(QDir(startedFrom.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
        QVERIFY(!run.app->link().isOpen());
    }

    // SIGTERM, SIGINT or SIGHUP while a real modal box or window waits for OK ends the program at once.
    void signalClosesTheOpenStartupWindow_data() {
        QTest::addColumn<bool>("initFile");
        QTest::addColumn<int>("sig");
        QTest::newRow("default set-up message, SIGTERM") << false << SIGTERM;
        QTest::newRow("first-start specification window, SIGHUP") << true << SIGHUP;
        QTest::newRow("first-start specification window, SIGINT") << true << SIGINT;
    }
    void signalClosesTheOpenStartupWindow() {
        QFETCH(bool, initFile);
        QFETCH(int, sig);
        const QDir d(home);
        // Without the file the default set-up message is the modal box; with a valid file it is
        // the specification window.
        if (initFile) writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
        // These are real message boxes, so a real modal wait is in progress when the signal comes.
        MessageBoxPrompts boxes;
        FixedClock clock;
        Services services{boxes, clock};
        Application app(home, services, [](const QString &name) {
            return name == QLatin1String("ZR750_COM1") ? QStringLiteral("sim") : QString();
        });
        UnixSignals unixSignals;
        // The signal ends the program through the same endProgram that a confirmed end uses.
        connect(&unixSignals, &UnixSignals::terminate, &app, &Application::endProgram);
        bool modalSeen = false;
        QTimer poke;
        connect(&poke, &QTimer::timeout, [&] {
            // The signal is raised only once, at the first poll that finds a modal widget.
            if (!QApplication::activeModalWidget() || modalSeen) return;
            modalSeen = true;
            ::raise(sig);
        });
        poke.start(10);
        // Should the end not come, OK is pressed for the operator so that the test fails instead of hanging.
        bool rescued = false;
        QTimer rescue;
        connect(&rescue, &QTimer::timeout, [&] {
            rescued = true;
            if (auto *w = QApplication::activeModalWidget()) w->close();
        });
        // The signal has five seconds to end the program before the rescue closes the modal and
        // marks the test as failed.
        rescue.start(5000);
        QCOMPARE(app.run(), 0);
        QVERIFY(modalSeen);
        QVERIFY(!rescued);
        QVERIFY(app.ending());
        QVERIFY(!QFile::exists(d.filePath("ZR7TYPE.DAT")));  // the window was not answered
        // mainDisp may not exist yet when the end comes during start-up.
        QVERIFY(!app.mainDisp() || !app.mainDisp()->isVisible());
        QVERIFY(!app.link().isOpen());
    }

    void openingScreenOk() {
        const QDir d(home);
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x02\x00\x00\x00\x00\x00\x00\x00", 8));
        Run run(home, QStringLiteral("sim"));
        run.start();
        QSignalSpy ended(run.app->opuning(), &Opuning::endProgram);
        Opuning *o = run.app->opuning();
        // The port list stays disabled until the change menu unlocks it.
        QVERIFY(!o->cmbPort->isEnabled());
        o->mnuComChg->trigger();
        QVERIFY(o->cmbPort->isEnabled());
        o->cmdCommOK->click();  // nothing changed
        QCOMPARE(ended.count(), 0);
        // OK with nothing changed locks the list again without a prompt.
        QVERIFY(!o->cmbPort->isEnabled());
        QVERIFY(run.prompts.texts().isEmpty());

        o->mnuComChg->trigger();
        o->updConectDev->stepUp();  // only the unit count
        o->cmdCommOK->click();
        // A changed setting on the opening screen shows the restart message, saves the new unit
        // count of 2 + 1 = 3, and ends the program.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(run.prompts.texts(), QStringList{msg::kCommChangedRestart});
        QCOMPARE(fileBytes(d.filePath("ZR7INIT.DAT")), QByteArray("\x03\x00\x00\x00\x00\x00\x00\x00", 8));
        QVERIFY(run.app->ending());
    }

    void mainWindowCommunicationGroup() {
        const QDir d(home);
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x02\x00\x00\x00\x00\x00\x00\x00", 8));
        Run run(home, QStringLiteral("sim"));
        run.start();
        run.communicate();
        MainDisp *m = run.app->mainDisp();
        m->mnuComm->trigger();
        QVERIFY(m->frmCommInit->isVisible());
        // In the main window a changed unit count takes effect at once, with no prompt and no
        // restart.
        m->updConectDev->stepUp();
        m->cmdCommOK->click();
        QVERIFY(run.prompts.texts().isEmpty());
        QCOMPARE(run.app->state().line.UnitCount, int16_t(3));
        QCOMPARE(m->cmbName->count(), 3);
        QVERIFY(!m->frmCommInit->isVisible());

        m->mnuComm->trigger();
        // A port change is only saved, as 04 00 in the second field, and waits for the next start
        // with its message.
        m->cmbPort->setCurrentIndex(4);
        m->cmdCommOK->click();
        QCOMPARE(run.prompts.texts(), QStringList{msg::kNextStart});
        QCOMPARE(fileBytes(d.filePath("ZR7INIT.DAT")), QByteArray("\x03\x00\x04\x00\x00\x00\x00\x00", 8));
        QVERIFY(run.app->link().isOpen());  // the line keeps its port until the next start
        run.app->finish();
    }

    void lineThatDoesNotOpen() {
        const QDir d(home);
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x08\x00\x00\x00\x00\x00\x00\x00", 8));
        Run run(home, QStringLiteral("/nonexistent/ttyZR"));
        run.start();
        // The scripted answers, No and then Yes, go to the two end questions asked by the closes
        // below.
        run.prompts.answers = {false, true};
        run.communicate();
        QCOMPARE(run.prompts.texts(), QStringList{msg::kLinkFailed});
        QVERIFY(!run.app->state().line.LinkOpen);
        // The wait bar still counts 8 × 11 + 1933 = 2021 when the line fails.
        QCOMPARE(run.app->opuning()->PrgWait->maximum(), 2021);
        MainDisp *m = run.app->mainDisp();
        QVERIFY(m->isVisible());
        // Nothing was read, so the settings keep their initial values.
        QCOMPARE(run.app->state().settings.param(0x03, 0), int16_t(200));  // initial values
        QSignalSpy ended(m, &MainDisp::endConfirmed);
        m->close();  // No
        QVERIFY(m->isVisible());
        QCOMPARE(ended.count(), 0);
        m->close();  // Yes
        QCOMPARE(ended.count(), 1);
        QCOMPARE(run.prompts.shown.last().text, msg::kEndQuestion);
        QCOMPARE(run.prompts.shown.last().title, msg::kEndTitle);
        QVERIFY(run.app->ending());
        run.app->finish();
    }

    void choosingAUnitReadsItsSettingsOnce() {
        const QDir d(home);
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x03\x00\x00\x00\x00\x00\x00\x00", 8));
        // The simulator answers for units 0 to 2 with demo content.
        Run run(home, QStringLiteral("sim"), QStringLiteral("--units 0-2 --scenario demo --bitrate 0"));
        run.start();
        run.communicate();
        auto &st = run.app->state();
        QCOMPARE(st.line.SettingsReadMask, 1u);
        MainDisp *m = run.app->mainDisp();
        QCOMPARE(st.line.Mode, LineMode::Polling);
        m->cmbName->setCurrentIndex(2);
        emit m->cmbName->activated(2);
        // Choosing unit 2 reads it and adds bit 2: 0b001 | 0b100 = 0b101.
        QTRY_COMPARE_WITH_TIMEOUT(st.line.SettingsReadMask, 0b101u, 30000);
        QVERIFY(st.settings.StepTable[2][0][0][1] != 0);  // the demo unit's first step has a time
        QTRY_COMPARE(st.line.Mode, LineMode::Polling);    // polling goes on afterwards
        // Clearing the value shows whether a second choice reads again, because a new read would
        // bring the demo's nonzero time back.
        st.settings.StepTable[2][0][0][1] = 0;
        emit m->cmbName->activated(2);  // read before: nothing is read again
        QCOMPARE(st.settings.StepTable[2][0][0][1], int16_t(0));
        run.app->finish();
    }

    void endingWhilePollingClosesWithoutAskingAgain() {
        const QDir d(home);
        writeBytes(d.filePath("ZR7INIT.DAT"), QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
        Run run(home, QStringLiteral("sim"));
        // Here run() drives the whole program, so the specification window is answered through a
        // queued call instead of start().
        QTimer::singleShot(0, [&run] { run.answerSpecWindow(); });
        // Once polling has run a while, end as SIGTERM or a confirmed end does.
        bool polled = false;
        int ticksSeen = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Waits for start-up to finish and for poll mode 1, then for five more 20 ms ticks,
            // which gives about 100 ms of polling.
            if (!run.app->started() || pollMode(run.app->state().line) != 1 || ++ticksSeen < 5) return;
            // Whether polling worked is sampled from unit 0's tables before the end is requested.
            polled = run.app->state().line.MonitorTable(0x80, 0) != 0 && run.app->state().line.CommError[0] == 0;
            run.app->endProgram();
        });
        watch.start(20);
        QCOMPARE(run.app->run(), 0);
        QVERIFY(polled);
        // An end requested during polling closes without the end question, closes the line and
        // hides the main window.
        QVERIFY(!run.prompts.texts().contains(msg::kEndQuestion));
        QVERIFY(!run.app->link().isOpen());
        QVERIFY(!run.app->mainDisp()->isVisible());
    }

private:
    // A fresh temporary home for each test, made in init.
    std::unique_ptr<QTemporaryDir> homeDir;
    QString home;
    QString cwd;
};

QTEST_MAIN(StartupTest)
#include "startup_qtest.moc"
