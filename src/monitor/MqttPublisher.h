#pragma once
// Publishes every unit, the alarm history's events and the station's state to an MQTT broker.
//
// The caller (the poll) only hands over payloads under a short lock; a thread of the publisher's own
// talks to the broker, connects when it appears and again when it is lost, and keeps events that
// are not yet acknowledged in order in a bounded queue. No call here waits for the broker.

#include "monitor/MqttConfig.h"
#include "monitor/Payloads.h"
#include "state/AppState.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace zr750 {

class Clock;

class MqttPublisher : public QObject {
    Q_OBJECT
public:
    // Called from the publisher's thread; one line without its end.
    using Log = std::function<void(const QString &line)>;
    static Log stderrLog(const QString &program);

    static constexpr int kQueueLimit = 10000;
    static constexpr qint64 kUnitPeriodMs = 60000;

    MqttPublisher(MqttSettings settings, const Clock &clock, Log log, int queueLimit = kQueueLimit,
                  QObject *parent = nullptr);
    // Stops as stop() does if still running; waits at most for the stop's own time limit.
    ~MqttPublisher() override;

    // Starts the publisher's thread; it connects as soon as the broker answers.
    void start();

    // After each full poll cycle: the units whose shown values changed, and every unit not sent for
    // kUnitPeriodMs, are published (retained, QoS 0).
    void cycleCompleted(const AppState &s);
    // One line of the alarm history (QoS 1, never dropped while the queue has room).
    void historyEvent(const QDateTime &when, int unit, const QString &name, const QString &kind, bool on,
                      const QString &text);
    // A row of the change record, to <prefix>/changes with QoS 1, queued and kept like the events.
    void changeRecorded(const PublishedChange &change);
    // A unit's communication error started (on) or ended; a repeated state is ignored.
    void commErrorChanged(int unit, const QString &name, bool on);
    // After each full poll cycle, as the programs call it: every connected unit's communication error
    // state, then cycleCompleted().
    void pollCycleEnded(const AppState &s);

    // Sends the events still queued and "offline" while the broker answers, at most for a few
    // seconds, then disconnects; stopped() follows. Returns at once.
    void stop();
    bool isStopped() const;

    // What the station's state shows; for the log and the tests.
    bool isConnected() const;
    int queuedEvents() const;
    qint64 droppedEvents() const;

signals:
    void stopped();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void enqueue(const PublishedEvent &e);
    void enqueuePayload(QByteArray payload, bool change);
    void run();
};

}  // namespace zr750
