// The plant service as it runs: zr750-monitord on the simulated line, a real broker, a subscriber.

#include "publish/support/MqttTestKit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

using namespace zr750::test;

namespace {

struct Service {
    QTemporaryDir home;
    QProcess proc;

    explicit Service(int port) {
        QFile conf(QDir(home.path()).filePath("zr750-monitor.conf"));
        EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QByteArray("[mqtt]\nhost = 127.0.0.1\nport = ") + QByteArray::number(port) +
                   "\nprefix = plant/line1\n");
        conf.close();
        // Two units, start-up read off: polling begins at once.
        QFile init(QDir(home.path()).filePath("ZR7INIT.DAT"));
        EXPECT_TRUE(init.open(QIODevice::WriteOnly));
        init.write(QByteArray("\x02\x00\x00\x00\x00\x00\x01\x00", 8));
    }
    void start() {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("ZR750_COM1", "sim");
        env.insert("ZR750_SIM", "--units 0-1 --scenario demo --bitrate 0");
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::MergedChannels);
        proc.start(QStringLiteral(ZR750_MONITORD), {"--home", home.path()});
        ASSERT_TRUE(proc.waitForStarted(5000));
    }
    QByteArray log() {
        proc.waitForReadyRead(100);
        return proc.readAll();
    }
    ~Service() {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(3000);
        }
    }
};

bool hasUnit(const std::vector<Received> &got, int unit) {
    for (const auto &m : got)
        if (m.topic == "plant/line1/units/" + QByteArray::number(unit) && m.payload.contains("\"pv\":")) return true;
    return false;
}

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

TEST(Monitord, BrokerAbsentAtStartChangesNothingOnTheLine) {
    if (mosquittoBinary().isEmpty()) GTEST_SKIP() << "mosquitto is not installed";
    Broker broker;  // not started yet
    Service service(broker.port());
    service.start();
    QByteArray log;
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

}  // namespace
