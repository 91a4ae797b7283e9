// zr750-sim: the simulated line on a pseudo-terminal or a real serial port, with a control
// channel on standard input.

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Line.h"
#include "Version.h"

using zr750::sim::Line;
using zr750::sim::LineConfig;

namespace {

// Set by the signal handlers. The main loop checks it on each pass, so it exits and runs its
// cleanup.
volatile sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

// The Line compares its output deadlines with these readings, so every time passed to it must come
// from this monotonic clock.
int64_t nowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// B0 marks a rate the port cannot use; openPort and main both reject it.
speed_t speedOf(int bitRate) {
  switch (bitRate) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

// Returns the master descriptor, or -1, and stores the slave's name in path. If the slave cannot
// be opened, the master is still returned with slave left at -1.
int openPty(std::string& path, int& slave) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const char* name = ptsname(master);
  if (!name) return -1;
  path = name;
  // Holding the slave open keeps the master readable between clients and the line raw.
  slave = open(name, O_RDWR | O_NOCTTY);
  if (slave >= 0) {
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
  }
  return master;
}

int openPort(const std::string& device, int bitRate) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  termios t{};
  // The comma expression closes the descriptor and then returns -1; the same pattern is used
  // below.
  if (tcgetattr(fd, &t) != 0) return close(fd), -1;
  cfmakeraw(&t);
  // Gives 7 data bits, even parity (PARODD cleared), one stop bit and no hardware flow control.
  t.c_cflag &= ~(CSIZE | CSTOPB | PARODD | CRTSCTS);
  t.c_cflag |= CS7 | PARENB | CLOCAL | CREAD;
  t.c_iflag &= ~(INPCK | ISTRIP);
  // With VMIN and VTIME both 0, a read returns at once with whatever bytes are waiting.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  speed_t sp = speedOf(bitRate);
  if (sp == B0) return close(fd), -1;
  cfsetispeed(&t, sp);
  cfsetospeed(&t, sp);
  if (tcsetattr(fd, TCSANOW, &t) != 0) return close(fd), -1;
  return fd;
}

// Retries partial writes. On EAGAIN or EINTR it waits up to 10 ms for the port to accept more; any
// other failure, or a zero-byte write, drops the rest.
void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 10);
    } else {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--version") {
      std::printf("zr750-sim %s\n", zr750::kVersion);
      return 0;
    }
  }
  LineConfig cfg;
  std::string error;
  if (!Line::parseOptions(args, cfg, error)) {
    std::fprintf(stderr, "zr750-sim: %s\n%s", error.c_str(), Line::usage().c_str());
    return 2;
  }
  if (cfg.help) {
    std::fputs(Line::usage().c_str(), stdout);
    return 0;
  }
  if (cfg.declarations) {
    // One line per device 0..31: the eight fields a monitor's specification file holds for it.
    Line line(cfg);
    // Devices with no unit print the fields of a default HardwareSpec.
    for (int d = 0; d < 32; ++d) {
      const zr750::sim::Unit* u = line.unit(d);
      const auto f = u ? u->hardware().declaration() : zr750::sim::HardwareSpec{}.declaration();
      std::printf("%d %d %d %d %d %d %d %d %d\n", d, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    }
    return 0;
  }
  // Rejects both options given as well as neither: it fails when pty is set and the port is
  // non-empty, or unset and the port is empty.
  if (cfg.pty == !cfg.port.empty()) {
    std::fprintf(stderr, "zr750-sim: give exactly one of --pty and --port\n");
    return 2;
  }
  if (!cfg.port.empty() && speedOf(cfg.bitRate) == B0) {
    std::fprintf(stderr, "zr750-sim: a serial port cannot run at %d bit/s\n", cfg.bitRate);
    return 2;
  }
  int slave = -1, fd;
  std::string path;
  if (cfg.pty) {
    fd = openPty(path, slave);
  } else {
    fd = openPort(cfg.port, cfg.bitRate);
    path = cfg.port;
    cfg.wireOutput = true;
  }
  if (fd < 0) {
    std::fprintf(stderr, "zr750-sim: cannot open %s: %s\n", cfg.pty ? "a pseudo-terminal" : cfg.port.c_str(),
                 std::strerror(errno));
    return 1;
  }
  // The pty master is opened blocking, so both kinds of descriptor are made non-blocking here.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (!cfg.link.empty()) {
    // Removes any existing link first so that symlink does not fail because the name already
    // exists.
    unlink(cfg.link.c_str());
    if (symlink(path.c_str(), cfg.link.c_str()) != 0) {
      std::fprintf(stderr, "zr750-sim: cannot link %s: %s\n", cfg.link.c_str(), std::strerror(errno));
      return 1;
    }
  }
  // The device path is printed and flushed so that a caller reading this program's standard output
  // learns where to connect.
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);

  signal(SIGINT, onSignal);
  signal(SIGTERM, onSignal);
  signal(SIGHUP, onSignal);
  // With SIGPIPE ignored, a write to a closed peer returns an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  // Replies are due to the microsecond; the default 50 us of timer slack would show in the timing.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  Line line(cfg);
  bool stdinOpen = true;
  std::string pendingCommand;
  char buf[512];
  while (!gStop) {
    int64_t now = nowUs();
    int64_t next = line.nextOutputUs();
    // Writes every due reply back to back without polling, then loops to check for the next one.
    if (next >= 0 && next <= now) {
      writeAll(fd, line.takeOutput(now));
      continue;
    }
    // Wake for the next reply, and at least every 100 ms so that the units keep running.
    int64_t waitUs = next >= 0 ? std::min<int64_t>(next - now, 100000) : 100000;
    // Splits the wait in microseconds into seconds and nanoseconds; for example, 100000 us becomes
    // 0 s and 100000000 ns.
    timespec ts{static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
    pollfd fds[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    // Once standard input has closed, only the line descriptor is polled.
    int r = ppoll(fds, stdinOpen ? 2 : 1, &ts, nullptr);
    now = nowUs();
    // EINTR comes from the handled signals; the loop continues and then sees gStop.
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (fds[0].revents & POLLIN)) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) line.receive(std::string_view(buf, static_cast<size_t>(n)), now);
    } else if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR))) {
      usleep(10000);  // no client on the pty yet
    }
    // POLLHUP is included so that end of input reaches the read, returns 0 and stops further
    // polling of standard input.
    if (stdinOpen && r > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) {
        stdinOpen = false;
      } else {
        pendingCommand.append(buf, static_cast<size_t>(n));
        size_t nl;
        // Commands are taken one line at a time; a partial line waits in pendingCommand until its
        // newline arrives.
        while ((nl = pendingCommand.find('\n')) != std::string::npos) {
          std::string text = pendingCommand.substr(0, nl);
          pendingCommand.erase(0, nl + 1);
          if (text == "quit" || text == "exit") gStop = 1;
          else std::fputs(line.command(text, now).c_str(), stdout);
          std::fflush(stdout);
        }
      }
    }
    // Runs the units up to the current time on every pass, including passes where nothing was
    // received.
    line.advanceTo(now);
  }
  // Removes the link made at startup, so the path no longer points at the closed device.
  if (!cfg.link.empty()) unlink(cfg.link.c_str());
  if (slave >= 0) close(slave);
  close(fd);
  return 0;
}
