#pragma once
// A real broker (Debian's mosquitto) on a free port of 127.0.0.1 with a configuration of its own in a
// temporary folder, and a subscriber that records what arrives.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace zr750::test {

QString mosquittoBinary();  // empty when mosquitto is not installed
int freePort();

class Broker {
public:
    // persistence: the broker keeps sessions and queued messages across a restart. extra: more lines
    // of its configuration.
    explicit Broker(bool persistence = false, QByteArray extra = {});
    ~Broker();
    // False when it does not accept connections within a few seconds. After stop(), starts it again
    // on the same port with what it saved.
    bool start();
    void stop();  // SIGTERM, as a service manager stops it: it saves what it keeps
    int port() const { return port_; }
    QString log() const;

private:
    QTemporaryDir dir_;
    int port_;
    bool persistence_;
    QByteArray extra_;
    QProcess proc_;
};

struct Received {
    QByteArray topic;
    QByteArray payload;
    bool retained;
};

std::vector<QByteArray> payloadsOf(const std::vector<Received> &got, const QByteArray &topic);

class Subscriber {
public:
    // clientId empty: a clean session; else a persistent one that the broker keeps while it is away.
    Subscriber(int port, const QByteArray &filter, const QByteArray &clientId = {});
    ~Subscriber();
    // Connected and subscribed.
    bool connected(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Waits until pred holds for what arrived so far (true) or the limit passes (false). pred runs
    // under the subscriber's lock: it looks at its argument only.
    bool waitFor(const std::function<bool(const std::vector<Received> &)> &pred,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<Received> messages() const;
    std::vector<QByteArray> payloads(const QByteArray &topic) const;

private:
    static void onConnect(mosquitto *, void *obj, int rc);
    static void onSubscribe(mosquitto *, void *obj, int mid, int count, const int *granted);
    static void onMessage(mosquitto *, void *obj, const mosquitto_message *m);
    mosquitto *mosq_ = nullptr;
    QByteArray filter_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<Received> got_;
    bool subscribed_ = false;
};

}  // namespace zr750::test
