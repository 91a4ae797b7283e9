#pragma once
// The readers take a path: each input is written to one scratch file of the process, kept on the
// fastest folder at hand.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>

namespace zr750::fuzz {

inline QString scratchFile(const char *name) {
    static const QString dir = [] {
        QByteArray base = QDir("/dev/shm").exists() ? QByteArray("/dev/shm") : QDir::tempPath().toLocal8Bit();
        QByteArray templ = base + "/zr750-fuzz-XXXXXX";
        const char *made = mkdtemp(templ.data());
        return made ? QString::fromLocal8Bit(made) : QDir::tempPath();
    }();
    return dir + QLatin1Char('/') + QLatin1String(name);
}

inline QString writeScratch(const char *name, const uint8_t *data, size_t size) {
    const QString path = scratchFile(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    if (f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) std::abort();
    return path;
}

}  // namespace zr750::fuzz
