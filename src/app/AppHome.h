#pragma once

#include <QString>

namespace zr750 {

// --home, else ZR750_HOME, else the executable's folder when writable and not under /usr, else
// ~/.local/share/zr750-monitor. The folder is created when missing.
QString resolveAppHome(const QString &homeArg, const QString &exeDir);

// The same with the writability of the executable's folder given, as a user other than the caller
// would find it.
QString resolveAppHome(const QString &homeArg, const QString &exeDir, bool exeDirWritable);

}  // namespace zr750
