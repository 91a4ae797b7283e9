#pragma once
// Fixed-length record files: records numbered from 1, integers little-endian.

#include "platform/SafeFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>

namespace zr750 {

// Appends `bytes` whole or not at all: a failed write (full disk, size limit) cuts the file back.
bool appendWhole(const QString &path, const QByteArray &bytes);

class RecordFile {
public:
    RecordFile(QString path, int recordLength) : path_(std::move(path)), len_(recordLength) {}

    const QString &path() const { return path_; }
    int recordLength() const { return len_; }
    bool exists() const;
    // Number of whole records in the file; nullopt when it cannot be read.
    std::optional<int> recordCount() const;
    // Record n (1-based); nullopt when absent or unreadable. The file is read once, at the first
    // record asked for, so a reader sees one version of it and opens it once.
    std::optional<QByteArray> read(int n) const;
    // Writes record n in place (the file grows as needed). False on any failure, which leaves the
    // file at its old length.
    bool write(int n, const QByteArray &record) const;
    // Replaces the whole file at once so that a failure never leaves half a file behind. With
    // `permissions`, the file gets exactly those; otherwise an existing file keeps its own.
    bool writeAll(const QByteArray &records, QFileDevice::Permissions permissions = {}) const;

private:
    QString path_;
    int len_;
    mutable std::optional<QByteArray> content_;
    mutable bool readTried_ = false;
};

// Little-endian fields inside a record.
class RecordWriter {
public:
    explicit RecordWriter(int length) : buf_(length, '\0') {}
    RecordWriter &int16(int16_t v);
    // A 16-bit byte count and then the Shift-JIS bytes; false when it does not fit.
    bool countedText(const QString &s);
    bool ok() const { return ok_; }
    int position() const { return pos_; }
    const QByteArray &bytes() const { return buf_; }

private:
    QByteArray buf_;
    int pos_ = 0;
    bool ok_ = true;
};

class RecordReader {
public:
    explicit RecordReader(QByteArray record) : buf_(std::move(record)) {}
    std::optional<int16_t> int16();
    // nullopt when the count runs past the record or is negative.
    std::optional<QString> countedText();
    int position() const { return pos_; }

private:
    QByteArray buf_;
    int pos_ = 0;
};

}  // namespace zr750
