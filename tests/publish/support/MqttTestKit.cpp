/*
 * Runs a real mosquitto broker as a child process on a loopback port, with a configuration file
 * and log kept in a temporary folder, and offers a libmosquitto subscriber that records what
 * arrives. Broker picks its port once when it is built, so start() after stop() reuses that port;
 * start() writes the configuration, launches the process and polls until the port accepts
 * connections or the process dies. Subscriber connects on libmosquitto's own network thread and
 * subscribes again on every connect; its callbacks fill got_ and set subscribed_ under m_ and
 * notify cv_, while the test thread waits on cv_ through connected() or waitFor().
 */
#include "publish/support/MqttTestKit.h"

#include <QFile>
#include <QFileInfo>

#include <mosquitto.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace zr750::test {

namespace {

// Attempts one TCP connection to the loopback port and closes the socket in either case; true
// means the broker's listener is up.
bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Constructing one initialises libmosquitto; it is used only as a function-local static in
// Subscriber's constructor, so the initialisation runs once, on the first Subscriber.
struct LibInit {
    LibInit() { mosquitto_lib_init(); }
};

}  // namespace

// Only these two fixed paths are tried; an empty result lets a test find out that no broker is
// available.
QString mosquittoBinary() {
    for (const char *p : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"})
        if (QFileInfo(QString::fromLatin1(p)).isExecutable()) return QString::fromLatin1(p);
    return {};
}

// Binding to port 0 makes the kernel choose a free port, which getsockname reads back before the
// socket is closed.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// The port is fixed here, so each later start() writes the same listener line.
Broker::Broker(bool persistence, QByteArray extra)
    : port_(freePort()), persistence_(persistence), extra_(std::move(extra)) {}

Broker::~Broker() { stop(); }

bool Broker::start() {
    QFile conf(dir_.filePath(QStringLiteral("mosquitto.conf")));
    if (!conf.open(QIODevice::WriteOnly)) return false;
    const passwd *pw = ::getpwuid(::getuid());
    QByteArray text = "listener " + QByteArray::number(port_) +
                      " 127.0.0.1\n"
                      "allow_anonymous true\n"
                      "log_dest file " +
                      QFile::encodeName(dir_.filePath(QStringLiteral("broker.log"))) +
                      "\n"
                      "log_type all\n" +
                      extra_;
    // Run as root (CI), mosquitto would switch to its own user, who cannot write our folder.
    if (pw) text += "user " + QByteArray(pw->pw_name) + "\n";
    // Saved state is written into the temporary folder, which lives as long as this Broker, so a
    // restart by the same object finds it.
    if (persistence_) text += "persistence true\npersistence_location " + QFile::encodeName(dir_.path()) + "/\n";
    conf.write(text);
    conf.close();
    // The broker's stderr goes straight to the test's stderr.
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(mosquittoBinary(), {QStringLiteral("-c"), conf.fileName()});
    if (!proc_.waitForStarted(5000)) return false;
    // Up to 100 polls 50 ms apart, about five seconds in all; it gives up early when the process
    // has exited, for example over a bad configuration or a port already in use.
    for (int i = 0; i < 100; ++i) {
        if (accepts(port_)) return true;
        if (proc_.state() != QProcess::Running) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Returns at once if the broker is not running. Otherwise it sends SIGTERM first so the broker can
// save what it keeps, and kills it only if it has not exited within five seconds.
void Broker::stop() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.terminate();
    if (!proc_.waitForFinished(5000)) {
        proc_.kill();
        proc_.waitForFinished(2000);
    }
}

QString Broker::log() const {
    QFile f(dir_.filePath(QStringLiteral("broker.log")));
    // Gives an empty string when the broker has not written the log.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

Subscriber::Subscriber(int port, const QByteArray &filter, const QByteArray &clientId) : filter_(filter) {
    static LibInit init;
    // An empty clientId passes a null id with a clean session; otherwise the named session is
    // persistent. `this` is the user data, so the static callbacks can find the object.
    mosq_ = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(), clientId.isEmpty(), this);
    mosquitto_connect_callback_set(mosq_, &Subscriber::onConnect);
    mosquitto_message_callback_set(mosq_, &Subscriber::onMessage);
    mosquitto_subscribe_callback_set(mosq_, &Subscriber::onSubscribe);
    // A fixed one-second reconnect delay lets the subscriber return soon after a broker restart.
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    // Connects asynchronously with a 30 s keepalive; loop_start starts the thread that completes
    // the connection and runs the callbacks.
    mosquitto_connect_async(mosq_, "127.0.0.1", port, 30);
    mosquitto_loop_start(mosq_);
}

Subscriber::~Subscriber() {
    // Disconnects first so that the non-forced loop_stop can see the loop end, and only then frees
    // the client.
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
}

void Subscriber::onConnect(mosquitto *mosq, void *obj, int rc) {
    auto *self = static_cast<Subscriber *>(obj);
    // A refused connection (non-zero rc) subscribes to nothing. Subscribing here, at QoS 1, renews
    // the subscription after each reconnect.
    if (rc != 0) return;
    mosquitto_subscribe(mosq, nullptr, self->filter_.constData(), 1);
}

void Subscriber::onSubscribe(mosquitto *, void *obj, int, int, const int *) {
    auto *self = static_cast<Subscriber *>(obj);
    std::lock_guard lock(self->m_);
    // Once set, this stays true across reconnects.
    self->subscribed_ = true;
    self->cv_.notify_all();
}

void Subscriber::onMessage(mosquitto *, void *obj, const mosquitto_message *m) {
    auto *self = static_cast<Subscriber *>(obj);
    std::lock_guard lock(self->m_);
    // Topic and payload are copied under the lock, and the retain flag lets tests tell a retained
    // message from a live one.
    self->got_.push_back(
        {QByteArray(m->topic), QByteArray(static_cast<const char *>(m->payload), m->payloadlen), m->retain});
    self->cv_.notify_all();
}

bool Subscriber::connected(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_);
    // The predicate form also returns true when the subscribe ack came before the wait, and it
    // ignores spurious wakeups.
    return cv_.wait_for(lock, limit, [&] { return subscribed_; });
}

bool Subscriber::waitFor(const std::function<bool(const std::vector<Received> &)> &pred,
                         std::chrono::milliseconds limit) {
    std::unique_lock lock(m_);
    // pred is evaluated again under m_ after each arriving message wakes the wait.
    return cv_.wait_for(lock, limit, [&] { return pred(got_); });
}

std::vector<Received> Subscriber::messages() const {
    std::lock_guard lock(m_);
    // Returns a copy taken under the lock, so the caller can read it while messages keep arriving.
    return got_;
}

// Keeps only exact topic matches, in the order they arrived.
std::vector<QByteArray> payloadsOf(const std::vector<Received> &got, const QByteArray &topic) {
    std::vector<QByteArray> out;
    for (const auto &r : got)
        if (r.topic == topic) out.push_back(r.payload);
    return out;
}

std::vector<QByteArray> Subscriber::payloads(const QByteArray &topic) const {
    std::lock_guard lock(m_);
    return payloadsOf(got_, topic);
}

}  // namespace zr750::test
