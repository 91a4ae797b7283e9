#pragma once
// A pseudo-terminal in raw mode for a peer that answers the program: the peer keeps the master, the
// program opens the slave by its name.

#include <QString>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zr750::bench {

inline bool openRawPty(int &master, QString &slave) {
    int s = -1;
    char name[128] = {};
    if (openpty(&master, &s, name, nullptr, nullptr) != 0) return false;
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    slave = QString::fromLocal8Bit(name);
    ::close(s);
    return true;
}

}  // namespace zr750::bench
