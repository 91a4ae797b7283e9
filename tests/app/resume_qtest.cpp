// Logging and the chart that were on when the program ended go on at the next start, once the
// units have been read.

#include "support/Files.h"
#include "admin/SubDisp_SSet.h"
#include "app/Application.h"
#include "controls/ChartSettingsFile.h"
#include "controls/ZRChart.h"
#include "monitor/DataLogging.h"
#include "monitor/MainDisp.h"
#include "platform/Choosers.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zr750;
using namespace zr750::test;

// Each test gives the application a temporary home with a one-unit ZR7INIT.DAT and, where needed,
// a chart file, then checks what comes back on at start-up.
class ResumeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> homeDir;
    // cwd is kept so that cleanup can restore the current directory after a run.
    QString home, cwd;

    // One program run with scripted prompts and choosers and a fixed clock; app is declared last,
    // so it is destroyed before the services it was built with.
    struct Run {
        ScriptedPrompts prompts;
        // At this fixed minute the default log name is 240307_0905.csv, which the first test
        // relies on.
        FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(9, 5, 7))};
        ScriptedChoosers choosers;
        Services services{prompts, clock, choosers};
        std::unique_ptr<Application> app;
        explicit Run(const QString &home) {
            // The environment lookup points COM1 at the simulator and runs the simulator with
            // "--bitrate 0".
            app = std::make_unique<Application>(home, services, [](const QString &name) -> QString {
                if (name == QLatin1String("ZR750_COM1")) return QStringLiteral("sim");
                if (name == QLatin1String("ZR750_SIM")) return QStringLiteral("--bitrate 0");
                return {};
            });
        }
        void start() {
            // The zero timer fires once an event loop runs, which the modal specification window
            // provides; if no such window is up, nothing is clicked.
            QTimer::singleShot(0, [] {
                if (auto *dlg = qobject_cast<SubDisp_SSet *>(QApplication::activeModalWidget()))
                    dlg->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            });
            app->startProcedure();
        }
    };

    // The logging interval of 3 later shows in lblLogitv; a chart period of 2 gives a 2000 ms
    // timer and 20 on lblXscal_10, and channel 0 is on so the chart can run.
    void writeChart(int16_t loggingActive, int16_t namingDefault, int16_t chartRunning) {
        ChartSettings c = defaultChartSettings();
        c.ChartChannelOn[0] = 1;
        c.ChartRunning = chartRunning;
        c.ChartLongMode = 0;
        c.ChartPeriod = 2;
        QVERIFY(saveChartFile(c, {loggingActive, namingDefault, 3}, QDir(home).filePath("ZR7CHART.DAT")));
    }
    // Records are 1-based, four bytes each: rec(134) reads the bytes at offset 133 × 4 = 532.
    QByteArray rec(int n) const { return fileBytes(QDir(home).filePath("ZR7CHART.DAT")).mid((n - 1) * 4, 4); }

private slots:
    void init() {
        homeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(homeDir->isValid());
        home = homeDir->path();
        cwd = QDir::currentPath();
        // One unit, settings read at start.
        QVERIFY(writeBytes(QDir(home).filePath("ZR7INIT.DAT"), QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8)));
    }
    void cleanup() { QDir::setCurrent(cwd); }

    void defaultNamedLoggingResumesWithMeasuredValues() {
        writeChart(1, 1, 1);
        // A file with the same minute's default name already exists, so the test can see when it
        // gets replaced.
        const QString csv = QDir(home).filePath("Logging/240307_0905.csv");
        QDir(home).mkdir("Logging");
        QVERIFY(writeBytes(csv, "an older log of the same minute"));
        Run run(home);
        run.start();
        QVERIFY(run.app->mainDisp()->mnuLognameD->isChecked());
        QCOMPARE(fileBytes(csv), QByteArray("an older log of the same minute"));  // not before the read
        ZRChart *chart = run.app->chart();
        QVERIFY(chart->timChart->isActive());  // the chart runs again at once
        QCOMPARE(chart->timChart->interval(), 2000);
        QCOMPARE(chart->findChild<QLabel *>("lblXscal_10")->text(), QStringLiteral("20"));

        run.app->communicateStart();
        QVERIFY(QTest::qWaitFor([&] { return run.app->started(); }, 60000));
        const QByteArray bytes = fileBytes(csv);
        // Three CRLF-ended lines replace the old text, which had none.
        QCOMPARE(bytes.count("\r\n"), 3);
        // Unit 0 was read: its PV is the furnace's room temperature, not the 0 of an unread table.
        const QList<QByteArray> row = bytes.split('\n')[2].split(',');
        QCOMPARE(row.size(), 66);
        QCOMPARE(row[3], QByteArray("\"25\""));
        QVERIFY(run.app->mainDisp()->mnulogin->isChecked());
        QVERIFY(run.app->logging()->tmrLogitv->isActive());
        QCOMPARE(run.app->logging()->frame->lblLogitv->text(), QStringLiteral("3"));
        QVERIFY(run.prompts.texts().isEmpty());

        run.app->endProgram();
        run.app->finish();
        // Records 133 and 134 still hold 1 after the end, so logging is set to resume at the next
        // start.
        QCOMPARE(rec(134), QByteArray("\x01\x00\x00\x00", 4));
        QCOMPARE(rec(133), QByteArray("\x01\x00\x00\x00", 4));
    }

    void runningChartWithNoChannelLeftSaysSo() {
        ChartSettings c = defaultChartSettings();
        c.ChartRunning = 1;
        QVERIFY(saveChartFile(c, LoggingSettings{}, QDir(home).filePath("ZR7CHART.DAT")));
        Run run(home);
        run.start();
        // The default chart settings leave every channel off, so a chart saved as running cannot
        // resume, and this message is the only prompt.
        QCOMPARE(run.prompts.texts(), QStringList{msg::kChartNoChannel});
        QVERIFY(!run.app->chart()->timChart->isActive());
        run.app->finish();
    }

    void chosenFileLoggingResumesAfterTheChooser() {
        writeChart(1, 0, 0);
        Run run(home);
        const QString csv = QDir(home).filePath("Logging/furnace.csv");
        run.choosers.files = {csv};
        run.start();
        // The chooser is not asked at start-up; it is asked once, after the units have been read.
        QVERIFY(run.choosers.saveAsked.isEmpty());
        run.app->communicateStart();
        QVERIFY(QTest::qWaitFor([&] { return run.app->started(); }, 60000));
        QCOMPARE(run.choosers.saveAsked.size(), 1);
        QCOMPARE(fileBytes(csv).count("\r\n"), 3);
        // The chart was saved as stopped, so only logging resumes.
        QVERIFY(!run.app->chart()->timChart->isActive());
        run.app->finish();
    }
};

QTEST_MAIN(ResumeTest)
#include "resume_qtest.moc"
