/*
 * Publishes unit states and events to an MQTT broker through libmosquitto, on a thread of its own.
 * Methods called on the caller's thread build the payloads. Under the mutex, they put unit
 * payloads into per-unit latest slots and events into a bounded deque, then poke an eventfd. run()
 * polls that eventfd and the socket, connects with doubling backoff, and lets pump() hand the
 * status, dirty units and waiting events to the library. Events use QoS 1 and stay in the deque
 * until onPublish reports their acknowledgement, so a lost connection resends them in order. Unit
 * states are retained with QoS 0, and only the newest one is kept. stop() sets a flag; the thread
 * then sends a retained offline status, waits up to kStopLimit, disconnects and marks itself
 * finished.
 */
#include "monitor/MqttPublisher.h"

#include "platform/Clock.h"

#include <QFile>

#include <mosquitto.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace zr750 {

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A failed connection waits 1, 2, 4, 8 and 16 s, then 30 s for every further attempt.
constexpr int kBackoffFirstMs = 1000;
constexpr int kBackoffMaxMs = 30000;
// Events handed to the library ahead of their acknowledgement.
constexpr int kWindow = 100;
// A connection that has not been accepted by then is given up and tried again.
constexpr milliseconds kConnectLimit{10000};
// How long an orderly stop waits for the broker to take the last events and "offline".
constexpr milliseconds kStopLimit{3000};

// The library is initialised once per process, however many publishers are created.
std::once_flag libInit;

// Clamped to 0..1000 ms, so poll wakes at least once a second and a time already past gives 0.
int msUntil(Steady::time_point t) {
    const auto ms = std::chrono::duration_cast<milliseconds>(t - Steady::now()).count();
    return int(std::clamp<long long>(ms, 0, 1000));
}

}  // namespace

struct MqttPublisher::Impl {
    MqttSettings cfg;
    const Clock &clock;
    Log log;
    int limit;
    Topics topics;

    // Caller's thread only.
    struct Seen {
        QByteArray body;
        QDateTime at;
    };
    // The last unit body sent, without its time, and when it was sent. cycleCompleted uses these
    // to decide whether a unit is due.
    std::array<Seen, kMaxUnits> seen;
    // The last communication-error state reported per unit, so only transitions become events.
    std::array<bool, kMaxUnits> commError{};

    // Shared; held only for copies, never across a library call.
    mutable std::mutex m;
    struct Event {
        QByteArray payload;
        int mid = 0;  // 0 waiting; -1 being handed over; else the library's message id
        bool change = false;  // to <prefix>/changes rather than <prefix>/events
    };
    std::deque<Event> events;
    // events[0, handed) are held by the library, waiting for their acknowledgement. During a pump,
    // the entries that follow are -1 until their ids are known.
    int handed = 0;  // events at the front with a mid
    // The newest payload per unit. unitDirty marks the units that pump still has to publish.
    std::array<QByteArray, kMaxUnits> latest;
    std::bitset<kMaxUnits> unitDirty;
    // Counts events lost to a full queue; the status payload carries the count.
    qint64 dropped = 0;
    // Set by the first drop in a run of drops, so only that drop is logged. It is cleared once the
    // queue falls below half the limit.
    bool dropping = false;
    bool statusDirty = false;
    bool connected = false;
    bool stopRequested = false;
    bool finished = false;
    // The id of the offline status. Its acknowledgement sets offlineAcked, which lets the stop
    // phase finish.
    int statusMid = 0;
    bool offlineAcked = false;

    // An eventfd written by poke and polled by run, so queued work wakes the thread at once.
    int wake = -1;
    std::thread thread;

    // Publisher's thread only.
    mosquitto *mosq = nullptr;
    QString lastFault;
    QString refusal;  // the broker's reason for refusing the latest connection

    // limit is at least 1. The topics are derived from the prefix.
    Impl(MqttSettings s, const Clock &c, Log l, int lim)
        : cfg(std::move(s)), clock(c), log(std::move(l)), limit(std::max(1, lim)), topics(cfg.prefix) {}

    // Adds 1 to the eventfd counter. The descriptor is non-blocking, so a write never stalls the
    // caller.
    void poke() const {
        const uint64_t one = 1;
        // A full counter already means "wake up"; nothing to do about a failed write.
        [[maybe_unused]] const auto n = ::write(wake, &one, sizeof one);
    }
    void say(const QString &line) const {
        if (log) log(line);
    }
    QString where() const { return QStringLiteral("%1:%2").arg(cfg.host).arg(cfg.port); }
    // A fault is said once until the next success, so a broker that stays away fills no log.
    void fault(const QString &text) {
        if (text == lastFault) return;
        lastFault = text;
        say(text);
    }

    // obj is the Impl given to mosquitto_new or mosquitto_reinitialise. The library calls these
    // from the loop calls inside run, on the publisher's thread.
    static void onConnect(mosquitto *, void *obj, int rc) { static_cast<Impl *>(obj)->connectedWith(rc); }
    static void onPublish(mosquitto *, void *obj, int mid) { static_cast<Impl *>(obj)->acknowledged(mid); }

    // A refused CONNACK only records the reason; the next dropConnection reports it in place of
    // the socket error.
    void connectedWith(int rc) {
        if (rc != 0) {
            refusal = QStringLiteral("refused: %1").arg(QString::fromUtf8(mosquitto_connack_string(rc)));
            return;
        }
        lastFault.clear();
        qint64 queued = 0;
        {
            std::lock_guard lock(m);
            connected = true;
            statusDirty = true;
            // After a (re)connect, every unit that has a payload, and the status, is published
            // again.
            for (int u = 0; u < kMaxUnits; ++u) unitDirty[u] = !latest[u].isEmpty();
            queued = qint64(events.size());
        }
        say(queued ? QStringLiteral("connected to %1; sending %2 queued events").arg(where()).arg(queued)
                   : QStringLiteral("connected to %1").arg(where()));
    }

    // Only the handed front is searched, because waiting entries have mid 0 or -1.
    // Acknowledgements may arrive in any order, so the match is erased wherever it is.
    void acknowledged(int mid) {
        std::lock_guard lock(m);
        if (mid == statusMid && stopRequested) offlineAcked = true;
        for (int i = 0; i < handed; ++i) {
            if (events[i].mid == mid) {
                events.erase(events.begin() + i);
                --handed;
                return;
            }
        }
    }

    // mosquitto_reinitialise resets the handle, so the will, the credentials, TLS and the
    // callbacks are set again on every attempt. clean_session is false.
    bool configure(bool fresh) {
        const QByteArray id = cfg.clientId.toUtf8();
        if (fresh) {
            mosq = mosquitto_new(id.constData(), false, this);
            if (!mosq) return false;
        } else if (mosquitto_reinitialise(mosq, id.constData(), false, this) != MOSQ_ERR_SUCCESS) {
            return false;
        }
        mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        // Small messages go out at once rather than wait for the broker's delayed acknowledgement.
        mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
        const QByteArray will = willPayload();
        // A retained QoS 1 will on the status topic: the broker publishes it if the connection
        // ends without a DISCONNECT.
        mosquitto_will_set(mosq, topics.status.constData(), int(will.size()), will.constData(), 1, true);
        if (!cfg.username.isEmpty())
            mosquitto_username_pw_set(mosq, cfg.username.toUtf8().constData(),
                                      cfg.hasPassword ? cfg.password.constData() : nullptr);
        if (!cfg.caFile.isEmpty()) {
            // On failure, run waits kBackoffMaxMs before configuring again.
            const int rc =
                mosquitto_tls_set(mosq, QFile::encodeName(cfg.caFile).constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                fault(QStringLiteral("cannot use the CA file %1: %2").arg(cfg.caFile, mosquitto_strerror(rc)));
                return false;
            }
        }
        mosquitto_connect_callback_set(mosq, &Impl::onConnect);
        mosquitto_publish_callback_set(mosq, &Impl::onPublish);
        return true;
    }

    // The library's copies of unacknowledged events go with the connection; ours are sent again, in order.
    void lost() {
        std::lock_guard lock(m);
        connected = false;
        // The front entries go back to waiting, so the next pump hands them over again, first in
        // line.
        for (int i = 0; i < handed; ++i) events[i].mid = 0;
        handed = 0;
    }

    // Hands what is waiting to the library; false when the connection failed under it.
    bool pump() {
        bool status = false;
        qint64 drops = 0;
        std::vector<std::pair<int, QByteArray>> units;
        std::vector<std::pair<QByteArray, bool>> evs;
        {
            std::lock_guard lock(m);
            // Returns true while no connection is confirmed, so run does not count this as a
            // failure.
            if (!connected) return true;
            // No online status is published once stopping, so it cannot overwrite the offline
            // status.
            if (statusDirty && !stopRequested) {
                status = true;
                drops = dropped;
                statusDirty = false;
            }
            for (int u = 0; u < kMaxUnits; ++u)
                if (unitDirty[u]) units.emplace_back(u, latest[u]);
            unitDirty.reset();
            // Because i starts at handed and stays below kWindow, at most 100 events are with the
            // library at once.
            for (int i = handed; i < int(events.size()) && i < kWindow; ++i) {
                // -1 keeps enqueuePayload from dropping these entries while the lock is released
                // for the library calls.
                events[i].mid = -1;
                evs.push_back({events[i].payload, events[i].change});
            }
        }
        // The first failing publish stops all later ones in this pump.
        int rc = MOSQ_ERR_SUCCESS;
        if (status) {
            const QByteArray p = statusPayload(true, drops);
            rc = mosquitto_publish(mosq, nullptr, topics.status.constData(), int(p.size()), p.constData(), 1, true);
        }
        for (const auto &[u, p] : units) {
            if (rc != MOSQ_ERR_SUCCESS) break;
            rc = mosquitto_publish(mosq, nullptr, topics.units[u].constData(), int(p.size()), p.constData(), 0, true);
        }
        std::vector<int> mids;
        for (const auto &[p, change] : evs) {
            if (rc != MOSQ_ERR_SUCCESS) break;
            int mid = 0;
            const QByteArray &topic = change ? topics.changes : topics.events;
            rc = mosquitto_publish(mosq, &mid, topic.constData(), int(p.size()), p.constData(), 1, false);
            if (rc == MOSQ_ERR_SUCCESS) mids.push_back(mid);
        }
        std::lock_guard lock(m);
        // Being handed over, they stayed at the front: drops take only waiting events.
        for (size_t k = 0; k < evs.size(); ++k) {
            Event &e = events[handed];
            if (k < mids.size()) {
                e.mid = mids[k];
                ++handed;
            } else {
                for (size_t j = handed; j < handed + evs.size() - k; ++j) events[j].mid = 0;
                break;
            }
        }
        // After a failure, the status and the units go out again with the next connection.
        if (rc != MOSQ_ERR_SUCCESS) {
            if (status) statusDirty = true;
            for (const auto &[u, p] : units) unitDirty[u] = true;
        }
        return rc == MOSQ_ERR_SUCCESS;
    }

    void run() {
        std::call_once(libInit, [] { mosquitto_lib_init(); });
        bool fresh = true;
        bool socketUp = false;
        int backoffMs = kBackoffFirstMs;
        auto nextTry = Steady::now();
        auto connectStarted = Steady::now();
        std::optional<Steady::time_point> stopBy;
        bool offlineSent = false;

        auto dropConnection = [&](QString why) {
            // A broker refusal is the more useful reason, and it is used only once.
            if (!refusal.isEmpty()) why = std::exchange(refusal, QString());
            bool wasConnected;
            {
                std::lock_guard lock(m);
                wasConnected = connected;
            }
            lost();
            socketUp = false;
            if (wasConnected) {
                // A connection that worked is tried again soon; a broker that never answered less often.
                backoffMs = kBackoffFirstMs;
                say(QStringLiteral("connection to %1 lost (%2); events are kept until it is back").arg(where(), why));
                lastFault.clear();
            } else {
                fault(QStringLiteral("cannot connect to %1 (%2); trying again, at most every %3 s")
                          .arg(where(), why)
                          .arg(kBackoffMaxMs / 1000));
            }
            // The wait grows with every attempt that fails before connecting and is capped at
            // kBackoffMaxMs.
            nextTry = Steady::now() + milliseconds(backoffMs);
            backoffMs = std::min(backoffMs * 2, kBackoffMaxMs);
        };

        for (;;) {
            bool stopping, isConnected, drained;
            {
                std::lock_guard lock(m);
                stopping = stopRequested;
                isConnected = connected;
                // Drained means no events are left, and the offline status is either not sent yet
                // or already acknowledged.
                drained = events.empty() && (offlineAcked || !offlineSent);
            }
            // The deadline is set once, on the first pass after stop().
            if (stopping && !stopBy) stopBy = Steady::now() + kStopLimit;
            if (stopping) {
                // The offline status goes out only after every event has been acknowledged, so
                // events come first. continue lets the loop write it out.
                if (isConnected && !offlineSent && drained) {
                    int mid = 0;
                    qint64 drops;
                    {
                        std::lock_guard lock(m);
                        drops = dropped;
                    }
                    const QByteArray p = statusPayload(false, drops);
                    if (mosquitto_publish(mosq, &mid, topics.status.constData(), int(p.size()), p.constData(), 1,
                                          true) == MOSQ_ERR_SUCCESS) {
                        std::lock_guard lock(m);
                        statusMid = mid;
                        offlineSent = true;
                    }
                    continue;
                }
                const bool done = isConnected && offlineSent && drained;
                // Stopping ends when nothing can be sent any more, when everything has been
                // acknowledged, or when the 3 s deadline passes.
                if (!isConnected || done || Steady::now() >= *stopBy) {
                    if (socketUp) {
                        mosquitto_disconnect(mosq);
                        // A single write pass sends the DISCONNECT, so the broker does not publish
                        // the will.
                        mosquitto_loop_write(mosq, 1);
                    }
                    break;
                }
            }

            if (!socketUp && !stopping && Steady::now() >= nextTry) {
                if (!configure(fresh)) {
                    // A handle that cannot be configured, such as one with an unusable CA file, is
                    // tried again after 30 s.
                    nextTry = Steady::now() + milliseconds(kBackoffMaxMs);
                } else {
                    fresh = false;
                    // The socket is now open, but connected turns true only when connectedWith
                    // receives the CONNACK.
                    const int rc =
                        mosquitto_connect_async(mosq, cfg.host.toUtf8().constData(), cfg.port, cfg.keepalive);
                    if (rc == MOSQ_ERR_SUCCESS) {
                        socketUp = true;
                        connectStarted = Steady::now();
                    } else {
                        dropConnection(rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno))
                                                            : QString::fromUtf8(mosquitto_strerror(rc)));
                    }
                }
            }

            pollfd fds[2] = {{wake, POLLIN, 0}, {-1, 0, 0}};
            int nfds = 1;
            if (socketUp) {
                fds[1].fd = mosquitto_socket(mosq);
                fds[1].events = short(POLLIN | (mosquitto_want_write(mosq) ? POLLOUT : 0));
                nfds = 2;
            }
            int timeout = socketUp ? 1000 : msUntil(nextTry);
            // While stopping, the loop comes round at least every 50 ms to check the drain and the
            // deadline.
            if (stopping) timeout = std::min(timeout, 50);
            ::poll(fds, nfds, timeout);
            if (fds[0].revents & POLLIN) {
                uint64_t n;
                // Reading resets the eventfd counter, so the next poke wakes poll again.
                [[maybe_unused]] const auto r = ::read(wake, &n, sizeof n);
            }
            if (!socketUp) continue;

            int rc = MOSQ_ERR_SUCCESS;
            // Reading may call connectedWith or acknowledged. misc keeps the keepalive. pump hands
            // over new messages, and the last write sends them in the same pass.
            if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) rc = mosquitto_loop_read(mosq, 1);
            if (rc == MOSQ_ERR_SUCCESS && mosquitto_want_write(mosq)) rc = mosquitto_loop_write(mosq, 1);
            if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(mosq);
            if (rc == MOSQ_ERR_SUCCESS && !pump()) rc = MOSQ_ERR_NO_CONN;
            if (rc == MOSQ_ERR_SUCCESS && mosquitto_want_write(mosq)) rc = mosquitto_loop_write(mosq, 1);
            bool ok;
            {
                std::lock_guard lock(m);
                ok = connected;
            }
            if (rc != MOSQ_ERR_SUCCESS) {
                dropConnection(rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno))
                                                    : QString::fromUtf8(mosquitto_strerror(rc)));
            } else if (!ok && Steady::now() - connectStarted > kConnectLimit) {
                dropConnection(QStringLiteral("no answer"));
            }
        }

        qint64 left;
        {
            std::lock_guard lock(m);
            connected = false;
            left = qint64(events.size());
        }
        if (left) say(QStringLiteral("stopped with %1 events not sent").arg(left));
        if (mosq) mosquitto_destroy(mosq);
        mosq = nullptr;
        {
            std::lock_guard lock(m);
            // finished is set only after the library handle has been destroyed.
            finished = true;
        }
    }
};

MqttPublisher::Log MqttPublisher::stderrLog(const QString &program) {
    return [program](const QString &line) {
        std::fprintf(stderr, "%s: mqtt: %s\n", program.toLocal8Bit().constData(), line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
}

MqttPublisher::MqttPublisher(MqttSettings settings, const Clock &clock, Log log, int queueLimit, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(std::move(settings), clock, std::move(log), queueLimit)) {
    d->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// Waits for the thread's orderly stop, which can take up to kStopLimit plus one poll.
MqttPublisher::~MqttPublisher() {
    if (d->thread.joinable()) {
        stop();
        d->thread.join();
    }
    if (d->wake >= 0) ::close(d->wake);
}

// A second call does nothing while the thread runs. stopped is emitted from the publisher's thread
// after run returns.
void MqttPublisher::start() {
    if (d->thread.joinable()) return;
    d->thread = std::thread([this] {
        d->run();
        emit stopped();
    });
}

void MqttPublisher::cycleCompleted(const AppState &s) {
    const QDateTime now = d->clock.now();
    // A unit count of 0 or below still publishes unit 0.
    const int count = std::clamp<int>(s.line.UnitCount, 1, kMaxUnits);
    bool any = false;
    for (int u = 0; u < count; ++u) {
        auto &seen = d->seen[u];
        QByteArray body = unitBody(s, u);
        // A clock set back counts as due, so a unit is never held back by it.
        const bool due =
            seen.body.isEmpty() || body != seen.body || now < seen.at || seen.at.msecsTo(now) >= kUnitPeriodMs;
        if (!due) continue;
        const QByteArray payload = withTime(body, now);
        seen.body = std::move(body);
        seen.at = now;
        std::lock_guard lock(d->m);
        d->latest[u] = payload;
        d->unitDirty[u] = true;
        any = true;
    }
    if (any) d->poke();
}

void MqttPublisher::historyEvent(const QDateTime &when, int unit, const QString &name, const QString &kind, bool on,
                                 const QString &text) {
    enqueue({when, unit, name, kind, on, text});
}

void MqttPublisher::commErrorChanged(int unit, const QString &name, bool on) {
    // Only transitions are queued. Every unit starts at false, so a unit without an error sends no
    // event at startup.
    if (!validUnit(unit) || d->commError[unit] == on) return;
    d->commError[unit] = on;
    enqueue({d->clock.now(), unit, name, QString::fromLatin1(kCommErrorKind), on, commErrorText(on)});
}

void MqttPublisher::pollCycleEnded(const AppState &s) {
    // The communication-error events are queued before the unit states of the same cycle are
    // published.
    for (int u = 0; u < std::clamp<int>(s.line.UnitCount, 1, kMaxUnits); ++u)
        commErrorChanged(u, s.UnitNames[u].Name, s.line.CommError[u] != 0);
    cycleCompleted(s);
}

void MqttPublisher::changeRecorded(const PublishedChange &c) { enqueuePayload(changePayload(c), true); }

void MqttPublisher::enqueue(const PublishedEvent &e) { enqueuePayload(eventPayload(e), false); }

void MqttPublisher::enqueuePayload(QByteArray payload, bool change) {
    bool firstDrop = false;
    {
        std::lock_guard lock(d->m);
        // Only waiting events (mid 0) can be dropped. When all of them are in flight, the new
        // payload itself is dropped. Either way, the drop is counted and the status is republished
        // with the new count.
        if (int(d->events.size()) >= d->limit) {
            // The oldest waiting event goes; those already with the broker cannot be taken back.
            const auto oldest = std::find_if(d->events.begin() + d->handed, d->events.end(),
                                             [](const Impl::Event &ev) { return ev.mid == 0; });
            if (oldest != d->events.end()) {
                d->events.erase(oldest);
            } else {
                payload.clear();
            }
            ++d->dropped;
            d->statusDirty = true;
            firstDrop = !d->dropping;
            d->dropping = true;
        } else if (int(d->events.size()) < d->limit / 2) {
            d->dropping = false;
        }
        if (!payload.isEmpty()) d->events.push_back({std::move(payload), 0, change});
    }
    if (firstDrop)
        d->say(QStringLiteral("event queue full (%1): the oldest events are dropped and counted").arg(d->limit));
    d->poke();
}

void MqttPublisher::stop() {
    {
        std::lock_guard lock(d->m);
        // Repeated calls do nothing.
        if (d->stopRequested) return;
        d->stopRequested = true;
    }
    // With no thread started, nothing is left to drain, so the publisher counts as stopped at
    // once.
    if (!d->thread.joinable()) {
        std::lock_guard lock(d->m);
        d->finished = true;
    }
    d->poke();
}

bool MqttPublisher::isStopped() const {
    std::lock_guard lock(d->m);
    return d->finished;
}

bool MqttPublisher::isConnected() const {
    std::lock_guard lock(d->m);
    return d->connected;
}

int MqttPublisher::queuedEvents() const {
    std::lock_guard lock(d->m);
    return int(d->events.size());
}

qint64 MqttPublisher::droppedEvents() const {
    std::lock_guard lock(d->m);
    return d->dropped;
}

}  // namespace zr750
