#pragma once

#include <QString>

namespace zr750 {

// --home, else ZR750_HOME, else the executable's folder when writable, else ~/.local/share/zr750-monitor.
// The folder is created when missing.
QString resolveAppHome(const QString &homeArg, const QString &exeDir);

}  // namespace zr750
