// The zr750-sim executable on a pseudo-terminal, spoken to through a plain file descriptor.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/Protocol.h"

namespace zr750::sim {
namespace {

using namespace std::string_literals;

// Reads from fd until the text ends with `end` or the time is up.
std::string readUntil(int fd, char end, int timeoutMs) {
    // Returns whatever arrived, possibly partial or empty, once the deadline passes, poll times
    // out or fails, or read reports end of file or an error.
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.empty() || got.back() != end) {
        // The remaining time is recomputed on each pass, so many short reads cannot stretch the
        // total wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// ZR750_SIM_BIN, else the executable beside this test program.
std::string simBinary() {
    // An empty result means not found; callers skip their tests on it.
    if (const char *env = std::getenv("ZR750_SIM_BIN"); env && *env) return env;
    char self[4096];
    // /proc/self/exe gives the running test's path. readlink does not terminate the string, so the
    // returned length is used.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string dir(self, static_cast<size_t>(n));
    std::string bin = dir.substr(0, dir.rfind('/') + 1) + "zr750-sim";
    return access(bin.c_str(), X_OK) == 0 ? bin : "";
}

class SimProcess {
public:
    // Runs the simulator with stdin and stdout on pipes, which serve as its control channel; the
    // first line it prints is taken as its pseudo-terminal path.
    explicit SimProcess(std::vector<std::string> args) {
        std::string bin = simBinary();
        if (bin.empty()) return;
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        // In the child the pipe ends become stdin and stdout, argv[0] is the binary path, and exit
        // code 127 reports a failed execv.
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            std::vector<char *> argv{bin.data()};
            for (auto &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toSim_ = in[1];
        fromSim_ = out[0];
        // Waits up to 5 s for that first line and drops its last character, the newline.
        std::string first = readUntil(fromSim_, '\n', 5000);
        if (!first.empty()) path = first.substr(0, first.size() - 1);
    }
    // Asks the process to quit over the control channel, or sends SIGTERM if that write fails. It
    // then checks for exit every 10 ms for up to 2 s before SIGKILL, reaping the child in every
    // case.
    ~SimProcess() {
        if (pid_ <= 0) return;
        if (write(toSim_, "quit\n", 5) != 5) kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
        if (waitpid(pid_, &status, WNOHANG) == 0) kill(pid_, SIGKILL), waitpid(pid_, &status, 0);
        close(toSim_);
        close(fromSim_);
    }
    // Sends one control line and returns the one-line answer, or an empty string after a failed
    // write or 2 s without an answer.
    std::string command(const std::string &line) {
        std::string text = line + "\n";
        if (write(toSim_, text.data(), text.size()) != ssize_t(text.size())) return "";
        return readUntil(fromSim_, '\n', 2000);
    }
    std::string path;

private:
    pid_t pid_ = -1;
    int toSim_ = -1, fromSim_ = -1;
};

int openRaw(const std::string &path) {
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal. Raw mode turns off
    // line editing and CR translation, so frames pass unchanged.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

TEST(Executable, AnswersARawReadOnItsPty) {
    if (simBinary().empty()) GTEST_SKIP() << "zr750-sim not found";
    // The process ID in the link name keeps concurrent runs apart.
    std::string link = testing::TempDir() + "zr750-sim-link-" + std::to_string(getpid());
    SimProcess sim({"--pty", "--link", link, "--units", "0,5", "--hw", "5:rev=1200"});
    // The printed path is a /dev/pts device, and --link left a symbolic link to it.
    ASSERT_EQ(sim.path.rfind("/dev/pts/", 0), 0u) << sim.path;
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    int fd = openRaw(link);
    ASSERT_GE(fd, 0);
    // 0x0123 written to unit 5 reads back as 0123, and the service read returns revision 1200 as
    // 04B0.
    std::string req = makeRequest(5, 'P', 0x1000, 0x0123);
    ASSERT_EQ(write(fd, req.data(), req.size()), ssize_t(req.size()));
    EXPECT_EQ(readUntil(fd, '\r', 2000),
              "\x06% P1000\x03"
              "51\r"s);
    req = makeRequest(5, ' ', 0x1000);
    ASSERT_EQ(write(fd, req.data(), req.size()), ssize_t(req.size()));
    EXPECT_EQ(readUntil(fd, '\r', 2000),
              "\x06%  10000123\x03"
              "21\r"s);
    req = makeRequest(5, 'a', 0x0030);
    ASSERT_EQ(write(fd, req.data(), req.size()), ssize_t(req.size()));
    EXPECT_EQ(readUntil(fd, '\r', 2000).substr(8, 4), "04B0");
    req = makeRequest(3, ' ', 0x0080);
    ASSERT_EQ(write(fd, req.data(), req.size()), ssize_t(req.size()));
    // Address 3 has no unit, so nothing arrives within 300 ms.
    EXPECT_EQ(readUntil(fd, '\r', 300), "") << "nobody at address 3";

    // Faults sent over stdin take effect on the pty: unit 5 goes silent.
    EXPECT_EQ(sim.command("fault 5 dead"), "ok\n");
    req = makeRequest(5, ' ', 0x1000);
    ASSERT_EQ(write(fd, req.data(), req.size()), ssize_t(req.size()));
    EXPECT_EQ(readUntil(fd, '\r', 300), "");
    close(fd);
}

TEST(Executable, HelpAndBadOptions) {
    std::string bin = simBinary();
    if (bin.empty()) GTEST_SKIP() << "zr750-sim not found";
    auto run = [&](const std::string &args) {
        // stderr is joined to stdout so error messages are captured along with the help text.
        std::string cmd = bin + " " + args + " 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        int rc = pclose(p);
        return std::pair(WEXITSTATUS(rc), out);
    };
    auto [rc, out] = run("--help");
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("--pty"), std::string::npos);
    EXPECT_NE(out.find("--fault"), std::string::npos);
    // An out-of-range unit list gives exit status 2 and a message.
    std::tie(rc, out) = run("--pty --units 40");
    EXPECT_EQ(rc, 2);
    EXPECT_NE(out.find("bad unit list"), std::string::npos);
}

}  // namespace
}  // namespace zr750::sim
