#pragma once
// A disk with only `room` bytes left for a file: writes past that fail as on a full disk (EFBIG rather
// than ENOSPC, and the signal that goes with it ignored). A limit on this process, lifted at the end.

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

namespace zr750::test {

class DiskFull {
public:
    DiskFull() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~DiskFull() {
        free();
        std::signal(SIGXFSZ, oldHandler_);
    }
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

    // True when the limit could be set.
    bool fill(qint64 size, qint64 room) {
        rlimit r = saved_;
        r.rlim_cur = rlim_t(size + room);
        return setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    void free() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace zr750::test
