#include "platform/SafeFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr750 {

namespace {
bool isDataFileName(const QString &name) {
    return name.startsWith(QLatin1String("ZR7"), Qt::CaseInsensitive) &&
           name.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive);
}

OpenResult closeWith(int fd, OpenResult result) {
    ::close(fd);
    return result;
}
}  // namespace

std::optional<FileId> fileId(const QString &path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

QList<FileId> ownFiles(const QString &home, const QString &historyFile) {
    QList<FileId> ids;
    const QDir dir(home);
    // System: a dangling link of that name is listed too (it leads nowhere, so it adds nothing).
    for (const QString &name : dir.entryList({QStringLiteral("ZR7*.DAT")}, QDir::Files | QDir::Hidden | QDir::System))
        if (isDataFileName(name))
            if (const auto id = fileId(dir.filePath(name))) ids << *id;
    if (const auto id = fileId(historyFile)) ids << *id;
    return ids;
}

bool isOwnFile(const QString &path, const QString &home, const QString &historyFile) {
    if (const auto id = fileId(path)) return ownFiles(home, historyFile).contains(*id);
    // Nothing there yet: follow the links as far as they go to where the file would be made.
    QFileInfo target(path);
    for (int hops = 0; hops < 40 && target.isSymLink(); ++hops) target.setFile(target.symLinkTarget());
    const auto folder = fileId(target.absolutePath());
    return folder && folder == fileId(home) && isDataFileName(target.fileName());
}

bool sharesAnotherDataFile(const QString &path) {
    const auto id = fileId(path);
    return id && ownFiles(QFileInfo(path).absolutePath()).count(*id) > 1;
}

OpenResult openChecked(QFile &file, const QString &path, QIODevice::OpenMode mode, const OpenRules &rules) {
    if (path.isEmpty()) return OpenResult::Missing;
    const bool append = mode & QIODevice::Append;
    const bool writing = append || (mode & QIODevice::WriteOnly);
    // Non-blocking: a FIFO or a device must fail here, not hang the program.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (!rules.followLinks) flags |= O_NOFOLLOW;
    if (append) flags |= O_WRONLY | O_APPEND;
    else if (writing) flags |= O_RDWR;
    else flags |= O_RDONLY;
    if (writing && !(mode & QIODevice::ExistingOnly)) flags |= O_CREAT;
    if (writing && (mode & QIODevice::NewOnly)) flags |= O_CREAT | O_EXCL;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) {
        switch (errno) {
        case ENOENT: return OpenResult::Missing;
        case ELOOP: return rules.followLinks ? OpenResult::Failed : OpenResult::Link;
        case EISDIR:
        case ENXIO:  // a FIFO without a reader, a device without its hardware
            return OpenResult::NotRegular;
        default: return OpenResult::Failed;
        }
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return closeWith(fd, OpenResult::Failed);
    if (!S_ISREG(st.st_mode)) return closeWith(fd, OpenResult::NotRegular);
    if (writing && rules.refuse.contains(FileId{st.st_dev, st.st_ino})) return closeWith(fd, OpenResult::Refused);
    if (writing && (mode & QIODevice::Truncate) && ::ftruncate(fd, 0) != 0) return closeWith(fd, OpenResult::Failed);
    // Blocking again for the transfer itself; unbuffered so a short write shows at once.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const QIODevice::OpenMode fdMode =
        (mode & ~(QIODevice::Truncate | QIODevice::ExistingOnly | QIODevice::NewOnly)) | QIODevice::Unbuffered;
    if (!file.open(fd, fdMode, QFileDevice::AutoCloseHandle)) return closeWith(fd, OpenResult::Failed);
    return OpenResult::Opened;
}

bool appendAllOrNothing(QFile &f, const QByteArray &bytes) {
    const qint64 before = f.size();
    if (f.write(bytes) == bytes.size() && f.flush()) {
        f.close();
        return true;
    }
    f.resize(before);
    f.close();
    return false;
}

bool syncFile(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool openRegularFile(QFile &file, QIODevice::OpenMode mode) {
    return openChecked(file, file.fileName(), mode) == OpenResult::Opened;
}

std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit) {
    QFile f;
    if (openChecked(f, path, QIODevice::ReadOnly) != OpenResult::Opened || f.size() > limit) return std::nullopt;
    // Read one byte past the limit: a file that grew since fstat is caught too.
    QByteArray bytes = f.read(limit + 1);
    if (bytes.size() > limit || f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

}  // namespace zr750
