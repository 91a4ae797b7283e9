// The publisher against a real broker: what a subscriber receives, the will of a killed station,
// events across a broker restart, a broker that is not there yet, a queue that overflows.

#include "platform/Clock.h"
#include "monitor/MqttPublisher.h"
#include "publish/support/MqttTestKit.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace zr750;
using namespace zr750::test;
using namespace std::chrono_literals;

namespace {

const QDateTime kStart(QDate(2026, 3, 7), QTime(9, 0, 0, 0), Qt::UTC);

QByteArray field(const QByteArray &json, const QByteArray &key) {
    const QByteArray k = '"' + key + "\":";
    const qsizetype at = json.indexOf(k);
    if (at < 0) return {};
    const qsizetype from = at + k.size();
    qsizetype to = from;
    if (json[from] == '"') to = json.indexOf('"', from + 1) + 1;
    else
        while (to < json.size() && json[to] != ',' && json[to] != '}') ++to;
    return json.mid(from, to - from);
}

class BrokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (mosquittoBinary().isEmpty()) GTEST_SKIP() << "mosquitto is not installed (scripts/install-deps)";
    }
    void startBroker(bool persistence = false, const QByteArray &extra = {}) {
        broker = std::make_unique<Broker>(persistence, extra);
        ASSERT_TRUE(broker->start()) << broker->log().toStdString();
    }
    MqttSettings settings(const QString &prefix = QStringLiteral("plant/line1")) const {
        MqttSettings s;
        s.port = broker->port();
        s.prefix = prefix;
        s.clientId = QStringLiteral("station-") + prefix;
        return s;
    }
    std::unique_ptr<MqttPublisher> publisher(const MqttSettings &s, int limit = MqttPublisher::kQueueLimit) {
        return std::make_unique<MqttPublisher>(
            s, clock,
            [this](const QString &line) {
                std::lock_guard lock(logMutex);
                logLines << line;
            },
            limit);
    }
    QStringList log() {
        std::lock_guard lock(logMutex);
        return logLines;
    }
    void history(MqttPublisher &p, int n) {
        p.historyEvent(clock.now(), 1, QStringLiteral("炉1"), QStringLiteral("TS1"), true,
                       QStringLiteral("event %1").arg(n));
    }

    std::unique_ptr<Broker> broker;
    FixedClock clock{kStart};
    std::mutex logMutex;
    QStringList logLines;
};

// The texts of the events that arrived, in their order, the first of each kept when the broker
// delivered one again.
std::vector<int> eventNumbers(const std::vector<QByteArray> &payloads) {
    std::vector<int> out;
    std::set<int> seen;
    for (const QByteArray &p : payloads) {
        const int n = field(p, "text").mid(7).chopped(1).toInt();
        if (seen.insert(n).second) out.push_back(n);
    }
    return out;
}

TEST_F(BrokerTest, UnitsArriveRetainedWithDecimalsAndOnlyWhenChangedOrDue) {
    startBroker();
    AppState s;
    s.line.UnitCount = 3;
    s.UnitSpec[0].InputRange = 6;
    s.line.MonitorTable(0x80, 0) = 1234;
    s.UnitSpec[1].InputRange = 12;
    s.settings.param(0x2E, 1) = 3;
    s.line.MonitorTable(0x83, 1) = -5;
    Subscriber sub(broker->port(), "plant/line1/#");
    ASSERT_TRUE(sub.connected());
    auto p = publisher(settings());
    p->start();
    p->cycleCompleted(s);
    ASSERT_TRUE(sub.waitFor([](const auto &got) { return got.size() >= 4; }));
    EXPECT_EQ(field(sub.payloads("plant/line1/units/0").at(0), "pv"), "123.4");
    EXPECT_EQ(field(sub.payloads("plant/line1/units/1").at(0), "sv"), "-0.005");
    EXPECT_EQ(sub.payloads("plant/line1/units/2").at(0), unitPayload(s, 2, kStart));
    EXPECT_EQ(sub.payloads("plant/line1/status"), std::vector<QByteArray>{R"({"state":"online","dropped_events":0})"});
    EXPECT_TRUE(sub.payloads("plant/line1/units/3").empty());
    // Retained: a subscriber that comes later gets the same.
    Subscriber later(broker->port(), "plant/line1/#");
    ASSERT_TRUE(later.connected());
    ASSERT_TRUE(later.waitFor([](const auto &got) { return got.size() >= 4; }));
    for (const Received &r : later.messages()) {
        EXPECT_TRUE(r.retained) << r.topic.toStdString();
        EXPECT_EQ(r.payload, sub.payloads(r.topic).at(0)) << r.topic.toStdString();
    }

    // Same values a second later: nothing. Unit 1 changes: only unit 1.
    clock.advanceSecs(1);
    p->cycleCompleted(s);
    s.line.MonitorTable(0x86, 1) = 0x04;
    clock.advanceSecs(1);
    p->cycleCompleted(s);
    ASSERT_TRUE(sub.waitFor([](const auto &got) { return got.size() >= 5; }));
    // A further change of unit 0 comes after anything unit 2 might have sent on the same path.
    s.line.MonitorTable(0x80, 0) = 1235;
    p->cycleCompleted(s);
    ASSERT_TRUE(sub.waitFor([](const auto &got) { return got.size() >= 6; }));
    const auto got = sub.messages();
    EXPECT_EQ(got[4].topic, "plant/line1/units/1");
    EXPECT_EQ(field(got[4].payload, "alarms"), "[true");
    EXPECT_EQ(got[5].topic, "plant/line1/units/0");
    EXPECT_EQ(field(got[5].payload, "pv"), "123.5");
    EXPECT_FALSE(got[5].retained);  // live, not the stored copy

    // A minute after its last message an unchanged unit is sent again.
    clock.advanceSecs(58);
    p->cycleCompleted(s);
    ASSERT_TRUE(sub.waitFor([](const auto &got) { return got.size() >= 7; }));
    clock.advanceSecs(2);
    p->cycleCompleted(s);
    ASSERT_TRUE(sub.waitFor([](const auto &got) { return got.size() >= 9; }));
    std::vector<QByteArray> topics;
    for (const auto &r : sub.messages()) topics.push_back(r.topic);
    EXPECT_EQ(topics[6], "plant/line1/units/2");
    EXPECT_EQ(std::set<QByteArray>(topics.begin() + 7, topics.end()),
              (std::set<QByteArray>{"plant/line1/units/0", "plant/line1/units/1"}));
    EXPECT_EQ(field(sub.messages()[6].payload, "time"), "\"2026-03-07T09:01:00.000Z\"");
}

TEST_F(BrokerTest, EventsArriveInOrderAndStopSaysOffline) {
    startBroker();
    Subscriber sub(broker->port(), "plant/line1/#");
    ASSERT_TRUE(sub.connected());
    auto p = publisher(settings());
    p->start();
    for (int i = 0; i < 300; ++i) history(*p, i);
    const PublishedChange change{kStart, 5, QStringLiteral("炉5"), QStringLiteral("RUN/STOP"), QStringLiteral("0042"),
                                 QString(), QStringLiteral("RUN"), QStringLiteral("運転操作"),
                                 QStringLiteral("書込み済み")};
    p->changeRecorded(change);
    p->commErrorChanged(5, QStringLiteral("炉5"), true);
    p->commErrorChanged(5, QStringLiteral("炉5"), true);  // still on: nothing new
    p->commErrorChanged(5, QStringLiteral("炉5"), false);
    ASSERT_TRUE(sub.waitFor([&](const auto &got) { return payloadsOf(got, "plant/line1/events").size() >= 302; }, 20s));
    const auto events = sub.payloads("plant/line1/events");
    ASSERT_EQ(events.size(), 302u);
    std::vector<int> expected(300);
    for (int i = 0; i < 300; ++i) expected[i] = i;
    EXPECT_EQ(eventNumbers({events.begin(), events.begin() + 300}), expected);
    EXPECT_EQ(events[0],
              eventPayload({kStart, 1, QStringLiteral("炉1"), QStringLiteral("TS1"), true, QStringLiteral("event 0")}));
    EXPECT_EQ(field(events[300], "text"), "\"通信異常が発生しました。\"");
    EXPECT_EQ(field(events[301], "text"), "\"通信異常が解消されました。\"");
    EXPECT_EQ(field(events[301], "kind"), "\"CommError\"");
    // A change row goes to its own topic, through the same queue.
    EXPECT_EQ(sub.payloads("plant/line1/changes"), std::vector<QByteArray>{changePayload(change)});

    p->stop();
    ASSERT_TRUE(sub.waitFor([&](const auto &got) { return payloadsOf(got, "plant/line1/status").size() >= 2; }));
    EXPECT_EQ(sub.payloads("plant/line1/status").back(), R"({"state":"offline","dropped_events":0})");
    for (int i = 0; i < 100 && !p->isStopped(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(p->isStopped());
    // An orderly stop is no lost station: the will is not sent as well.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sub.payloads("plant/line1/status").size(), 2u);
}

TEST_F(BrokerTest, TheWillSaysOfflineWhenTheStationIsKilled) {
    startBroker();
    Subscriber sub(broker->port(), "plant/killed/status");
    ASSERT_TRUE(sub.connected());
    QProcess station;
    station.setProcessChannelMode(QProcess::ForwardedChannels);
    station.start(QStringLiteral(ZR750_PUBLISH_HELPER),
                  {QString::number(broker->port()), QStringLiteral("plant/killed")});
    ASSERT_TRUE(station.waitForStarted());
    ASSERT_TRUE(sub.waitFor([&](const auto &got) { return !payloadsOf(got, "plant/killed/status").empty(); }));
    EXPECT_EQ(sub.payloads("plant/killed/status").front(), R"({"state":"online","dropped_events":0})");
    station.kill();  // SIGKILL: no chance to say goodbye
    station.waitForFinished();
    ASSERT_TRUE(sub.waitFor([&](const auto &got) { return payloadsOf(got, "plant/killed/status").size() >= 2; }));
    EXPECT_EQ(sub.payloads("plant/killed/status").back(), R"({"state":"offline"})");
}

TEST_F(BrokerTest, ABrokerRestartedWhileEventsArePublishedLosesNone) {
    // The stream below is far faster than a plant's; the broker's default queue for a subscriber
    // (1000) would drop some of it on the broker's side.
    startBroker(true, "max_queued_messages 0\n");
    // The historian's session is kept by the broker, across its restart too.
    Subscriber sub(broker->port(), "plant/line1/events", "historian");
    ASSERT_TRUE(sub.connected());
    auto p = publisher(settings());
    p->start();
    // The poll goes on publishing, bursts of events so that some are on their way at any moment, while
    // the broker is stopped in the middle of the stream (as a service manager restarts it) and started
    // again.
    constexpr int kEvents = 6000;
    std::thread poll([&] {
        for (int n = 0; n < kEvents; ++n) {
            history(*p, n);
            if (n % 20 == 19) std::this_thread::sleep_for(2ms);
        }
    });
    const bool some = sub.waitFor([](const auto &got) { return got.size() >= 100; });
    broker->stop();
    std::this_thread::sleep_for(300ms);
    const bool restarted = broker->start();
    poll.join();
    ASSERT_TRUE(some);
    ASSERT_TRUE(restarted) << broker->log().toStdString();
    ASSERT_TRUE(sub.waitFor(
        [&](const auto &got) { return eventNumbers(payloadsOf(got, "plant/line1/events")).size() >= kEvents; }, 30s))
        << eventNumbers(sub.payloads("plant/line1/events")).size() << " distinct events arrived";
    std::vector<int> expected(kEvents);
    for (int i = 0; i < kEvents; ++i) expected[i] = i;
    EXPECT_EQ(eventNumbers(sub.payloads("plant/line1/events")), expected);
    EXPECT_TRUE(log().join(u'\n').contains(QStringLiteral("lost"))) << log().join(u'\n').toStdString();
}

TEST_F(BrokerTest, ABrokerAbsentAtStartIsConnectedWhenItAppears) {
    // Nothing listens on the port yet.
    broker = std::make_unique<Broker>();
    auto p = publisher(settings());
    p->start();
    AppState s;
    s.line.UnitCount = 2;
    p->cycleCompleted(s);
    for (int i = 0; i < 20; ++i) history(*p, i);
    EXPECT_FALSE(p->isConnected());
    EXPECT_EQ(p->queuedEvents(), 20);
    ASSERT_TRUE(broker->start());
    Subscriber sub(broker->port(), "plant/line1/#");
    ASSERT_TRUE(sub.connected());
    ASSERT_TRUE(sub.waitFor([&](const auto &got) { return payloadsOf(got, "plant/line1/events").size() >= 20; }, 15s));
    EXPECT_EQ(eventNumbers(sub.payloads("plant/line1/events")).size(), 20u);
    EXPECT_EQ(sub.payloads("plant/line1/units/1").size(), 1u);
    EXPECT_TRUE(log().join(u'\n').contains(QStringLiteral("cannot connect to 127.0.0.1:%1").arg(broker->port())))
        << log().join(u'\n').toStdString();
}

TEST_F(BrokerTest, AFullQueueDropsTheOldestAndTheStatusCountsThem) {
    broker = std::make_unique<Broker>();
    auto p = publisher(settings(), 5);
    p->start();
    for (int i = 0; i < 8; ++i) history(*p, i);
    EXPECT_EQ(p->queuedEvents(), 5);
    EXPECT_EQ(p->droppedEvents(), 3);
    ASSERT_TRUE(broker->start());
    Subscriber sub(broker->port(), "plant/line1/#");
    ASSERT_TRUE(sub.connected());
    ASSERT_TRUE(sub.waitFor([&](const auto &got) { return payloadsOf(got, "plant/line1/events").size() >= 5; }, 15s));
    EXPECT_EQ(eventNumbers(sub.payloads("plant/line1/events")), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(sub.payloads("plant/line1/status").back(), R"({"state":"online","dropped_events":3})");
}

}  // namespace
