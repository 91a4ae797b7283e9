/*
 * Tries the application folder first, then the share folder. It accepts only a regular, readable
 * file and returns its absolute path with ".." resolved, or an empty string when neither folder
 * has one.
 */
#include "platform/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zr750 {

QString findDataFile(const QString &name, const QString &appHome, const QString &exeDir) {
    for (const QString &folder : {appHome, exeDir + QStringLiteral("/../share/zr750-monitor")}) {
        const QFileInfo file(QDir(folder).filePath(name));
        if (file.isFile() && file.isReadable()) return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

QString findDataFile(const QString &name) {
    return findDataFile(name, QDir::currentPath(), QCoreApplication::applicationDirPath());
}

}  // namespace zr750
