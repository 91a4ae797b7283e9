#pragma once
// Where the files the program ships (the copy animation, the help) are found.

#include <QString>

namespace zr750 {

// A shipped file by its bare name: the one in the application folder, which the operator may put
// there to replace it, else the one installed in ../share/zr750-monitor beside the executable's
// folder (the build tree has the same layout). Empty when neither exists.
QString findDataFile(const QString &name, const QString &appHome, const QString &exeDir);

// The same for the running program: the application folder is the current folder.
QString findDataFile(const QString &name);

}  // namespace zr750
