/*
 * Forwards SIGINT, SIGTERM and SIGHUP to the event loop through a socket pair: the handler only
 * writes one byte to one end, and a notifier on the other end reads it and emits terminate.
 */
#include "platform/UnixSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zr750 {

namespace {
// Shared by every instance; the first constructor creates the pair, and nothing here closes it.
int g_fds[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_fds[0], &c, 1);
}
}  // namespace

UnixSignals::UnixSignals(QObject *parent) : QObject(parent) {
    // When the pair cannot be made, no handler is installed and the signals keep their default
    // action.
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0) return;
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char c;
        // Draining the byte stops the notifier from firing again for the same signal.
        [[maybe_unused]] auto n = ::read(g_fds[1], &c, 1);
        emit terminate();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// Once the notifier is gone, the default actions let a later signal end the process.
UnixSignals::~UnixSignals() {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
}

}  // namespace zr750
