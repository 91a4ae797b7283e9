#include "app/AppHome.h"

#include <QDir>
#include <QFileInfo>

namespace zr750 {

namespace {

// What the package manager owns: even when root could write there, data files must not land in it.
bool isSystemFolder(const QString &dir) {
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    for (const char *root : {"/usr", "/bin", "/sbin"}) {
        const QString r = QString::fromLatin1(root);
        if (path == r || path.startsWith(r + QLatin1Char('/'))) return true;
    }
    return false;
}

}  // namespace

QString resolveAppHome(const QString &homeArg, const QString &exeDir) {
    return resolveAppHome(homeArg, exeDir, QFileInfo(exeDir).isWritable());
}

QString resolveAppHome(const QString &homeArg, const QString &exeDir, bool exeDirWritable) {
    QString home = homeArg;
    if (home.isEmpty()) home = qEnvironmentVariable("ZR750_HOME");
    if (home.isEmpty() && exeDirWritable && !isSystemFolder(exeDir)) home = exeDir;
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share/zr750-monitor");
    QDir().mkpath(home);
    return QDir(home).absolutePath();
}

}  // namespace zr750
