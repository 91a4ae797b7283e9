// The plant service as it runs: zr750-monitord on the simulated line, a real broker, a subscriber, and
// the logging CSV it writes.

#include "publish/support/MqttTestKit.h"
#include "controls/ChartSettingsFile.h"
#include "monitor/LogRows.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

using namespace zr750;
using namespace zr750::test;

namespace {

// Runs zr750-monitord as a child process in a fresh home folder. The constructor writes the files
// the service reads at start, start() launches it, log() drains its merged output, and the
// destructor kills it if it still runs.
struct Service {
    QTemporaryDir home;
    QProcess proc;

    // port 0: no broker, nothing published.
    explicit Service(int port) {
        QFile conf(QDir(home.path()).filePath("zr750-monitor.conf"));
        // With port 0 no zr750-monitor.conf is written at all.
        if (port != 0) {
            EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
            conf.write(QByteArray("[mqtt]\nhost = 127.0.0.1\nport = ") + QByteArray::number(port) +
                       "\nprefix = plant/line1\n");
            conf.close();
        }
        // Two units, start-up read off: polling begins at once.
        QFile init(QDir(home.path()).filePath("ZR7INIT.DAT"));
        EXPECT_TRUE(init.open(QIODevice::WriteOnly));
        // The explicit length keeps the embedded zero bytes, which a plain C string would cut off
        // at the first one.
        init.write(QByteArray("\x02\x00\x00\x00\x00\x00\x01\x00", 8));
    }
    void start(const QString &sim = QStringLiteral("--units 0-1 --scenario demo --bitrate 0")) {
        // The child gets a copy of this process's environment plus the two ZR750 variables, so
        // this test process itself stays unchanged.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("ZR750_COM1", "sim");
        env.insert("ZR750_SIM", sim);
        proc.setProcessEnvironment(env);
        // Merged channels put stderr into the same stream that log() reads.
        proc.setProcessChannelMode(QProcess::MergedChannels);
        proc.start(QStringLiteral(ZR750_MONITORD), {"--home", home.path()});
        ASSERT_TRUE(proc.waitForStarted(5000));
    }
    QByteArray log() {
        // This waits at most 100 ms and readAll returns only what has arrived so far, so callers
        // loop on log() to collect output over time.
        proc.waitForReadyRead(100);
        return proc.readAll();
    }
    ~Service() {
        // A test that already ended the service leaves nothing to do here; otherwise the service
        // is killed and awaited, so that none outlives its temporary home.
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(3000);
        }
    }
};

// A unit counts as published only once a message on its own topic holds a pv field.
bool hasUnit(const std::vector<Received> &got, int unit) {
    for (const auto &m : got)
        if (m.topic == "plant/line1/units/" + QByteArray::number(unit) && m.payload.contains("\"pv\":")) return true;
    return false;
}

// The SIGKILL leaves the service no time to send offline itself, so the offline status seen
// afterwards must be the will the broker sends.
TEST(Monitord, PublishesEveryUnitAndGoesOfflineWhenKilled) {
    if (mosquittoBinary().isEmpty()) GTEST_SKIP() << "mosquitto is not installed";
    Broker broker;
    ASSERT_TRUE(broker.start());
    Subscriber sub(broker.port(), "plant/line1/#");
    ASSERT_TRUE(sub.connected());
    Service service(broker.port());
    service.start();
    ASSERT_TRUE(
        sub.waitFor([](const auto &got) { return hasUnit(got, 0) && hasUnit(got, 1); }, std::chrono::seconds(20)))
        << service.log().toStdString();
    EXPECT_TRUE(sub.waitFor([](const auto &got) {
        for (const auto &m : got)
            if (m.topic == "plant/line1/status" && m.payload.contains("\"online\"")) return true;
        return false;
    }));
    ::kill(pid_t(service.proc.processId()), SIGKILL);
    EXPECT_TRUE(sub.waitFor(
        [](const auto &got) {
            for (const auto &m : got)
                if (m.topic == "plant/line1/status" && m.payload.contains("\"offline\"")) return true;
            return false;
        },
        std::chrono::seconds(90)));  // the broker gives up on the station after 1.5 × keepalive
}

// Nothing listens on the port when the service starts, yet polling must begin. Both units must be
// published once the broker appears, and a SIGTERM must then end the service with exit code 0.
TEST(Monitord, BrokerAbsentAtStartChangesNothingOnTheLine) {
    if (mosquittoBinary().isEmpty()) GTEST_SKIP() << "mosquitto is not installed";
    Broker broker;  // not started yet
    Service service(broker.port());
    service.start();
    QByteArray log;
    // Up to 100 reads of at most about 100 ms each gather output until the polling line appears.
    for (int i = 0; i < 100 && !log.contains("polling 2 units"); ++i) log += service.log();
    EXPECT_TRUE(log.contains("polling 2 units")) << log.toStdString();
    ASSERT_TRUE(broker.start());
    Subscriber sub(broker.port(), "plant/line1/#");
    ASSERT_TRUE(sub.connected());
    EXPECT_TRUE(
        sub.waitFor([](const auto &got) { return hasUnit(got, 0) && hasUnit(got, 1); }, std::chrono::seconds(40)))
        << (log + service.log()).toStdString();
    service.proc.terminate();  // SIGTERM: in order
    EXPECT_TRUE(service.proc.waitForFinished(10000));
    EXPECT_EQ(service.proc.exitCode(), 0);
}

// Logging on with a file chosen in a dialog, which the service cannot ask for: the default file, with
// the header and a row a second of the two units' values (cold units of the simulator: 25 each).
TEST(Monitord, WritesTheLoggingCsv) {
    Service service(0);
    const QDir home(service.home.path());
    // Saves a chart settings file in the home folder before the service starts, so the service
    // finds it at start-up.
    ASSERT_TRUE(saveChartFile(defaultChartSettings(), {1, 0, 1}, home.filePath("ZR7CHART.DAT")));
    service.start(QStringLiteral("--units 0-1 --scenario none --bitrate 0"));
    const QByteArray header = logHeader(defaultUnitNames());
    QByteArray rowEnd = "\"25\",\"25\",\"25\",\"25\"";
    // Each of the 32 units gives two columns: units 0 and 1 give the four 25s, and units 2 to 31
    // give 60 zeros.
    for (int u = 2; u < 32; ++u) rowEnd += ",\"0\",\"0\"";  // never polled
    rowEnd += "\r\n";

    QString path;
    QByteArray csv, log;
    const QDeadlineTimer limit(20000);
    // Each pass reads the service output and rereads the csv, until the file holds four CRLFs or
    // 20 s have passed.
    while (csv.count("\r\n") < 2 + 2 && !limit.hasExpired()) {
        log += service.log();
        const QStringList files = QDir(home.filePath("Logging")).entryList({"*.csv"}, QDir::Files);
        // A path is taken only while exactly one csv file exists in Logging.
        if (files.size() == 1) path = home.filePath("Logging/" + files[0]);
        if (!path.isEmpty()) csv = fileBytes(path);
    }
    ASSERT_FALSE(path.isEmpty()) << log.toStdString();
    // The file name must be six digits, an underscore, four digits and .csv.
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QRegularExpression("^\\d{6}_\\d{4}\\.csv$")));
    EXPECT_TRUE(log.contains("it logs to the default file " + path.toLocal8Bit())) << log.toStdString();
    ASSERT_TRUE(csv.startsWith(header)) << csv.left(200).toStdString();
    // Splitting on \n strips each row's \n, which is added back below, and the last element is
    // whatever follows the final line end.
    const QList<QByteArray> rows = csv.mid(header.size()).split('\n');
    ASSERT_GE(rows.size(), 3);  // two rows and what follows the last line end
    for (int r = 0; r < 2; ++r) {
        const QByteArray row = rows[r] + '\n';
        EXPECT_TRUE(
            QString::fromLatin1(row).contains(QRegularExpression(R"(^"\d{4}/\d{2}/\d{2}","\d+:\d+:\d+ [AP]M",)")))
            << row.toStdString();
        EXPECT_TRUE(row.endsWith(rowEnd)) << row.toStdString();
    }
    service.proc.terminate();
    EXPECT_TRUE(service.proc.waitForFinished(10000));
    EXPECT_EQ(service.proc.exitCode(), 0);
}

}  // namespace
