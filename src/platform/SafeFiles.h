#pragma once
// Opening files that someone else may have swapped: for a link, a FIFO, a device, or another name of
// one of the program's own files. The program's own files are known by device and inode, so no
// link, hard link or spelling of a path passes for something else.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace zr750 {

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId &) const = default;
};

// What `path` leads to now, links followed; nullopt when nothing is there.
std::optional<FileId> fileId(const QString &path);

// The program's own files as they stand now: every ZR7*.DAT in the application folder and the
// run's history file.
QList<FileId> ownFiles(const QString &home, const QString &historyFile = {});

// True when writing `path` would change one of the program's own files: it is one of them under
// whatever name or link, or it would bring a new ZR7*.DAT into the application folder.
bool isOwnFile(const QString &path, const QString &home, const QString &historyFile = {});

// True when the data file `path` is another name (a link or a hard link) of a different ZR7*.DAT
// of its folder: its bytes are that file's, and writing it would destroy that file.
bool sharesAnotherDataFile(const QString &path);

enum class OpenResult {
    Opened,
    Missing,     // nothing there to open (or its folder is missing)
    Link,        // a symbolic link, where links are not followed
    NotRegular,  // a folder, FIFO, device or socket
    Refused,     // one of the files it must not touch
    Failed,      // anything else: permissions, a full disk, too many open files
};

struct OpenRules {
    bool followLinks = true;  // false: a symbolic link at `path` itself is not opened
    QList<FileId> refuse;     // files never to be opened for writing, by device and inode
};

// Opens `path` into `file` without ever blocking. `mode` is ReadOnly, WriteOnly or ReadWrite
// (created when missing, unless ExistingOnly; only a new one with NewOnly), or Append; Truncate
// is done only after the checks, so a refused file keeps every byte. The open itself is
// non-blocking and the file is then looked at through its descriptor, so what is checked is
// what gets written.
OpenResult openChecked(QFile &file, const QString &path, QIODevice::OpenMode mode, const OpenRules &rules = {});

// Opens a regular file only, links followed: a FIFO, device or folder fails at once instead of blocking.
bool openRegularFile(QFile &file, QIODevice::OpenMode mode);

// Appends all of `bytes` to an open file or nothing: a short write is cut back to the size before it.
// The file is closed afterwards.
bool appendAllOrNothing(QFile &file, const QByteArray &bytes);

// Flushes a file's data to the disk (links not followed); false when it cannot be opened or synced.
bool syncFile(const QString &path);

// The whole of a regular file of at most `limit` bytes; nullopt for anything else.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit);

}  // namespace zr750
