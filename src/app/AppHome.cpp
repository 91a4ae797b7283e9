#include "app/AppHome.h"

#include <QDir>
#include <QFileInfo>

namespace zr750 {

QString resolveAppHome(const QString &homeArg, const QString &exeDir) {
    QString home = homeArg;
    if (home.isEmpty()) home = qEnvironmentVariable("ZR750_HOME");
    if (home.isEmpty() && QFileInfo(exeDir).isWritable()) home = exeDir;
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share/zr750-monitor");
    QDir().mkpath(home);
    return QDir(home).absolutePath();
}

}  // namespace zr750
