// Logging as the operator drives it from the menu: file names, the interval frame, starts that
// fail, rows that fail, and what ZR7CHART.DAT keeps.

#include "support/Files.h"
#include "support/FolderTest.h"
#include "controls/ChartSettingsFile.h"
#include "controls/UpDown.h"
#include "monitor/DataLogging.h"
#include "monitor/HistoryFile.h"
#include "monitor/MainDisp.h"
#include "platform/Choosers.h"
#include "state/Messages.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace zr750;
using namespace zr750::test;

namespace {
// Reads the n-th 4-byte record of ZR7CHART.DAT, counted from 1, so rec(134) is bytes 532 to 535 of
// the file as it is on disk at that moment.
QByteArray rec(int n) { return fileBytes(QStringLiteral("ZR7CHART.DAT")).mid((n - 1) * 4, 4); }
// kOn and kOff are the two record values the tests expect. For example, record 134 reads kOn while
// logging runs and kOff once it stops.
const QByteArray kOn("\x01\x00\x00\x00", 4), kOff(4, '\0');
}  // namespace

class LoggingTest : public FolderTest {
    Q_OBJECT
    ScriptedChoosers choosers_;
    // Hands the fixture's scripted prompts, clock and choosers to the code under test. It is
    // declared after choosers_, so it is built after that member.
    Services services{prompts_, clock_, choosers_};
    std::unique_ptr<MainDisp> main;
    DataLogging *log = nullptr;
    QString home;

    // Rereads the whole log file on every call, so each check sees what is on disk rather than
    // anything the writer buffered.
    QByteArray csv() const { return fileBytes(log->logFileName()); }
    // The header ends two lines, so the header plus three rows gives 5 line ends and rows()
    // returns 3.
    int rows() const { return int(csv().count("\r\n")) - 2; }
    // Sets the clock first and then calls the timer handler directly, so a row depends only on the
    // time set here and never on the real timer firing.
    void tickAt(const QTime &t) {
        clock_.set(QDateTime(QDate(2024, 3, 7), t));
        log->tmrLogitv_Timer();
    }
    // Logging is off and everything is as before a start.
    void verifyStopped() {
        QVERIFY(!main->mnulogin->isChecked());
        QVERIFY(!log->tmrLogitv->isActive());
        QVERIFY(main->mnuLogname->menuAction()->isEnabled());
        QVERIFY(main->mnuLogitv->isEnabled());
        QCOMPARE(state_->logging.LoggingActive, int16_t(0));
        QCOMPARE(rec(134), kOff);
    }

private slots:
    // QtTest runs every slot on one fixture object, so each piece of state a test may change is
    // set again here. The settings file is saved before the forms are built so that rec() has
    // records to read from the start.
    void init() {
        QVERIFY(enterFolder());
        home = QDir::currentPath();
        QDir().mkdir(QStringLiteral("Logging"));
        // Answers left over from an earlier slot's scripted chooser would otherwise carry into
        // this one.
        choosers_ = ScriptedChoosers{};
        clock_.set(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 7)));
        QVERIFY(saveChartFile(state_->chart, state_->logging));
        main = std::make_unique<MainDisp>(*state_, services);
        main->Form_Load();
        log = new DataLogging(*state_, services, *main, home);
        log->applySettings();
        state_->line.MonitorTable(0x80, 0) = 398;
        state_->line.MonitorTable(0x83, 0) = 400;
        state_->line.PolledMask = 1;  // unit 0, the one connected, has been polled
    }
    void cleanup() {
        main.reset();
        leaveFolder();
    }

    // Logging cannot start until a naming choice is made. The default name comes from the clock's
    // minute, so 2024-03-07 09:05 gives 240307_0905.csv.
    void defaultNameStartReplacesAFileOfTheSameMinute() {
        QVERIFY(!main->mnulogin->isEnabled());
        main->mnuLognameD->trigger();
        QVERIFY(main->mnulogin->isEnabled());
        QVERIFY(main->mnuLognameD->isChecked() && !main->mnuLognameS->isChecked());
        QCOMPARE(rec(135), kOn);
        // A file already holding that minute's name shows that starting replaces it rather than
        // appending.
        QVERIFY(writeBytes(QStringLiteral("Logging/240307_0905.csv"), "old contents that must go"));

        main->mnulogin->trigger();
        QCOMPARE(log->logFileName(), home + QStringLiteral("/Logging/240307_0905.csv"));
        const QByteArray row = logRow(clock_.now(), *state_);
        // The date comes first, then the time in 12-hour form without leading zeros, then unit 0's
        // values set at 0x83 and 0x80 in init.
        QVERIFY(row.startsWith("\"2024/03/07\",\"9:5:7 AM\",\"400\",\"398\",\"0\""));
        QCOMPARE(csv(), logHeader(state_->UnitNames) + row);
        // The row is 4 bytes longer than with all values 0 because "400" and "398" each take two
        // more characters than "0": 281 + 4 = 285.
        QCOMPARE(csv().size(), 29 + 959 + 285);  // 281 with all values 0
        QVERIFY(main->mnulogin->isChecked());
        QVERIFY(log->tmrLogitv->isActive());
        // While logging runs, the naming and interval menus stay disabled and record 134 reads
        // kOn.
        QVERIFY(!main->mnuLogname->menuAction()->isEnabled());
        QVERIFY(!main->mnuLogitv->isEnabled());
        QCOMPARE(rec(134), kOn);

        // Interval 1: a row at each new second, never two in one.
        tickAt(QTime(9, 5, 7, 600));
        tickAt(QTime(9, 5, 8, 0));
        tickAt(QTime(9, 5, 8, 200));
        tickAt(QTime(9, 5, 9, 0));
        // The rows are 09:05:07 from the start, then :08 and :09. The ticks at 7.6 s and 8.2 s
        // fall in seconds that already have a row.
        QCOMPARE(rows(), 3);
        QVERIFY(csv().endsWith(logRow(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 9)), *state_)));

        main->mnulogin->trigger();
        verifyStopped();
        // The handler is called even after the stop, so it must check for itself that logging is
        // off.
        tickAt(QTime(9, 5, 20));
        QCOMPARE(rows(), 3);
        QVERIFY(prompts_.shown.isEmpty());
    }

    // Declining the overwrite question leads back to the chooser, and cancelling that second
    // question leaves no name. Because of this, the chooser is asked twice, the start menu stays
    // disabled and the existing file keeps its bytes.
    void chosenFileAskedOnceThenCancelled() {
        QVERIFY(writeBytes(QStringLiteral("Logging/mine.csv"), "keep"));
        choosers_.files = {home + QStringLiteral("/Logging/mine.csv"), std::nullopt};
        prompts_.answers = {false};
        QVERIFY(!log->mnuLognameS_Click());
        QCOMPARE(prompts_.texts(), QStringList{msg::kLogOverwrite});
        QCOMPARE(prompts_.shown[0].icon, PromptIcon::Exclamation);
        QCOMPARE(choosers_.saveAsked.size(), 2);
        QCOMPARE(choosers_.saveAsked[0].filter, QStringLiteral("*.csv(csvファイル) (*.csv)"));
        QCOMPARE(choosers_.saveAsked[0].defaultSuffix, QStringLiteral("csv"));
        QCOMPARE(choosers_.saveAsked[0].initialFolder, home + QStringLiteral("/Logging"));
        QVERIFY(!main->mnulogin->isEnabled());
        QVERIFY(log->logFileName().isEmpty());
        QCOMPARE(rec(135), kOff);
        QCOMPARE(fileBytes(QStringLiteral("Logging/mine.csv")), QByteArray("keep"));
    }

    // The second start replaces the file again. It ends up holding only the header and the start
    // row at 09:05:08, which is the clock's time after the tick; the rows written at :07 and :08
    // during the first run are gone.
    void chosenFileReplacedAfterYesAndAgainAtASecondStart() {
        QVERIFY(writeBytes(QStringLiteral("Logging/mine.csv"), "old"));
        choosers_.files = {home + QStringLiteral("/Logging/mine.csv")};
        prompts_.answers = {true};
        main->mnuLognameS->trigger();
        QVERIFY(main->mnulogin->isEnabled());
        main->mnulogin->trigger();
        tickAt(QTime(9, 5, 8));
        main->mnulogin->trigger();
        main->mnulogin->trigger();
        QCOMPARE(csv(), logHeader(state_->UnitNames) + logRow(clock_.now(), *state_));
    }

    // Six steps up from 1 give 7. OK stores the value in LogInterval and record 136. A value set
    // past the range shows 1800 in the label.
    void intervalFrame() {
        main->mnuLogitv->trigger();
        QVERIFY(log->frame->isVisibleTo(main.get()));
        QCOMPARE(log->frame->title(), QStringLiteral("ロギング時間間隔設定"));
        QCOMPARE(log->frame->lblLogitv->text(), QStringLiteral("1"));
        for (int i = 0; i < 6; ++i) log->frame->updLogitv->stepUp();
        QCOMPARE(log->frame->lblLogitv->text(), QStringLiteral("7"));
        log->frame->cmdLogitvOK->click();
        QVERIFY(!log->frame->isVisibleTo(main.get()));
        QCOMPARE(state_->logging.LogInterval, int16_t(7));
        QCOMPARE(rec(136), QByteArray("\x07\x00\x00\x00", 4));
        log->frame->updLogitv->setValue(5000);
        QCOMPARE(log->frame->lblLogitv->text(), QStringLiteral("1800"));

        main->mnuLognameD->trigger();
        main->mnulogin->trigger();
        tickAt(QTime(9, 5, 13));
        tickAt(QTime(9, 5, 14));
        tickAt(QTime(9, 5, 21));
        // The tick at :13 is only 6 s after :07, so no row is written until :14.
        QCOMPARE(rows(), 3);  // 09:05:07, :14, :21
    }

    // Setup 0 removes the Logging folder, 1 puts a directory at the target name, 2 puts a FIFO
    // there, and 3 and 4 aim at the program's own files with no change made.
    void startsThatFail_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("setup");
        QTest::newRow("no Logging folder") << QStringLiteral("Logging/x.csv") << 0;
        QTest::newRow("a directory") << QStringLiteral("Logging/dir.csv") << 1;
        QTest::newRow("a FIFO") << QStringLiteral("Logging/fifo.csv") << 2;
        QTest::newRow("ZR7CHART.DAT") << QStringLiteral("ZR7CHART.DAT") << 3;
        QTest::newRow("the history file") << QStringLiteral("History/His.txt") << 4;
    }
    // The history file is written first so the test can check that a refused start leaves it
    // untouched.
    void startsThatFail() {
        QFETCH(QString, target);
        QFETCH(int, setup);
        QDir().mkdir(QStringLiteral("History"));
        state_->HistoryFilePath = home + QStringLiteral("/History/His.txt");
        QVERIFY(writeHistoryHeader(state_->HistoryFilePath, clock_.now()));
        const QByteArray historyBefore = fileBytes(state_->HistoryFilePath);
        if (setup == 0) QVERIFY(QDir(QStringLiteral("Logging")).removeRecursively());
        if (setup == 1) QVERIFY(QDir().mkdir(QStringLiteral("Logging/dir.csv")));
        if (setup == 2) QCOMPARE(mkfifo("Logging/fifo.csv", 0600), 0);
        choosers_.files = {home + u'/' + target};
        main->mnuLognameS->trigger();
        // The chart snapshot is taken after the naming choice, because choosing a name writes
        // record 135 to the file.
        const QByteArray chartBefore = fileBytes(QStringLiteral("ZR7CHART.DAT"));
        // Clearing here means the count below includes only what the failed start showed, and it
        // must be exactly one message.
        prompts_.shown.clear();
        main->mnulogin->trigger();
        QCOMPARE(prompts_.shown.size(), 1);
        verifyStopped();
        QCOMPARE(fileBytes(state_->HistoryFilePath), historyBefore);
        if (setup == 3) QCOMPARE(fileBytes(QStringLiteral("ZR7CHART.DAT")), chartBefore);
    }

    // Five failing ticks from :08 to :12 give one message while the timer keeps running. With the
    // folder back, ticks at :13 and :14 make the file again with its header, which gives 2 + 2
    // line ends. Removing the folder again starts a new spell with its own message.
    void failingRowsShowOneMessagePerSpell() {
        main->mnuLognameD->trigger();
        main->mnulogin->trigger();
        const QString path = log->logFileName();
        QVERIFY(QDir(QStringLiteral("Logging")).removeRecursively());
        for (int s = 8; s <= 12; ++s) tickAt(QTime(9, 5, s));
        QCOMPARE(prompts_.texts(), QStringList{msg::kInitWriteFailed});
        QVERIFY(log->tmrLogitv->isActive());
        QVERIFY(main->mnulogin->isChecked());

        QVERIFY(QDir().mkdir(QStringLiteral("Logging")));
        tickAt(QTime(9, 5, 13));
        tickAt(QTime(9, 5, 14));
        QCOMPARE(fileBytes(path).count("\r\n"), 2 + 2);  // made again, with its header
        QVERIFY(QDir(QStringLiteral("Logging")).removeRecursively());
        tickAt(QTime(9, 5, 15));
        tickAt(QTime(9, 5, 16));
        QCOMPARE(prompts_.texts(),
                 (QStringList{msg::kInitWriteFailed, msg::logRecreated(path), msg::kInitWriteFailed}));
    }

    // Whatever has taken the log file's place since the last row.
    void swappedLogFile_data() {
        // A refused swap is one where the name now leads to another file or to a FIFO instead of a
        // plain missing file.
        QTest::addColumn<int>("swap");
        QTest::addColumn<bool>("refused");
        QTest::newRow("deleted") << 0 << false;
        QTest::newRow("folder made anew") << 1 << false;
        QTest::newRow("link to ZR7CHART.DAT") << 2 << true;
        QTest::newRow("hard link to ZR7NAME.DAT") << 3 << true;
        QTest::newRow("FIFO") << 4 << true;
    }
    void swappedLogFile() {
        QFETCH(int, swap);
        QFETCH(bool, refused);
        QVERIFY(writeBytes(QStringLiteral("ZR7NAME.DAT"), "names"));
        main->mnuLognameD->trigger();
        main->mnulogin->trigger();
        const QString path = log->logFileName();
        const QByteArray chart = fileBytes(QStringLiteral("ZR7CHART.DAT"));
        // Case 1 replaces the whole folder. Every other case deletes the file first and then puts
        // a link or FIFO in its place.
        if (swap == 1)
            QVERIFY(QDir(QStringLiteral("Logging")).removeRecursively() && QDir().mkdir(QStringLiteral("Logging")));
        else QVERIFY(QFile::remove(path));
        if (swap == 2) QVERIFY(QFile::link(home + QStringLiteral("/ZR7CHART.DAT"), path));
        // The hard link is made with a relative path, which resolves in the folder init entered.
        // The log path is passed in the local file-name encoding.
        if (swap == 3) QCOMPARE(::link("ZR7NAME.DAT", QFile::encodeName(path).constData()), 0);
        if (swap == 4) QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        tickAt(QTime(9, 5, 8));
        tickAt(QTime(9, 5, 9));
        // Neither the chart file nor ZR7NAME.DAT may change, whatever the swap, and logging stays
        // on.
        QCOMPARE(fileBytes(QStringLiteral("ZR7CHART.DAT")), chart);
        QCOMPARE(fileBytes(QStringLiteral("ZR7NAME.DAT")), QByteArray("names"));
        QVERIFY(main->mnulogin->isChecked());
        if (refused) {
            // Two refused ticks still give a single message.
            QCOMPARE(prompts_.texts(), QStringList{msg::logTargetRefused(path)});
            return;
        }
        // Made again with its header, and the operator told once.
        QCOMPARE(prompts_.texts(), QStringList{msg::logRecreated(path)});
        const QByteArray expected = logHeader(state_->UnitNames) +
                                    logRow(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 8)), *state_) +
                                    logRow(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 9)), *state_);
        QCOMPARE(fileBytes(path), expected);
    }

    // With three units and mask 0b011, unit 2 is unpolled, so the start writes only the header and
    // no tick adds a row.
    void firstRowWaitsUntilEveryUnitIsPolled() {
        state_->line.UnitCount = 3;
        state_->line.PolledMask = 0b011;  // unit 2 not yet
        main->mnuLognameD->trigger();
        main->mnulogin->trigger();
        QCOMPARE(csv(), logHeader(state_->UnitNames));
        QCOMPARE(rec(134), kOn);
        tickAt(QTime(9, 5, 8));
        tickAt(QTime(9, 5, 9));
        QCOMPARE(rows(), 0);

        state_->line.PolledMask = 0b111;
        state_->line.MonitorTable(0x80, 2) = 832;
        // The first row carries the time of the tick that finds every unit polled, here
        // 09:05:09.400. The tick at .800 falls in the same second, so it adds nothing, and :10
        // adds the second row.
        tickAt(QTime(9, 5, 9, 400));
        tickAt(QTime(9, 5, 9, 800));
        QCOMPARE(rows(), 1);
        QVERIFY(csv().endsWith(logRow(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 9, 400)), *state_)));
        QVERIFY(csv().contains("\"832\""));
        tickAt(QTime(9, 5, 10));
        QCOMPARE(rows(), 2);
        QVERIFY(prompts_.shown.isEmpty());
    }

    // LoggingActive is saved as 1 so that resume tries to restart. With no file scripted, its
    // single chooser question ends in the cancelled message. Nothing is created in Logging, and
    // both the record and the state go back to off.
    void resumeWithAChosenFileCancelled() {
        state_->logging.LoggingActive = 1;
        QVERIFY(saveChartFile(state_->chart, state_->logging));
        log->resume();
        QCOMPARE(prompts_.texts(), QStringList{msg::kLogCancelled});
        QCOMPARE(choosers_.saveAsked.size(), 1);
        QVERIFY(QDir(QStringLiteral("Logging")).isEmpty());
        QCOMPARE(rec(134), kOff);
        QCOMPARE(state_->logging.LoggingActive, int16_t(0));
    }

    // Putting a directory in place of ZR7CHART.DAT makes every settings write fail. Two triggers
    // show a single message, while LogNamingDefault is still 1 in memory.
    void settingsThatCannotBeWrittenAreReported() {
        QVERIFY(QFile::remove(QStringLiteral("ZR7CHART.DAT")));
        QVERIFY(QDir().mkdir(QStringLiteral("ZR7CHART.DAT")));
        main->mnuLognameD->trigger();
        main->mnuLognameD->trigger();
        QCOMPARE(prompts_.texts(), QStringList{msg::kInitWriteFailed});
        QCOMPARE(state_->logging.LogNamingDefault, int16_t(1));
    }
};

// QTEST_MAIN builds the main function that runs each private slot, calling init before it and
// cleanup after it.
QTEST_MAIN(LoggingTest)
#include "logging_qtest.moc"
