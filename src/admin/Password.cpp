/*
 * Reads and writes the single password record, which is a signed 16-bit byte count followed by the
 * password in Shift-JIS inside a record of kPasswordRecordLength bytes. readStoredPassword sorts
 * what it finds into a usable text, a malformed record or a read failure. writePassword builds the
 * record with encodePasswordRecord and hands it to RecordFile.
 */
#include "admin/Password.h"

#include "platform/RecordFile.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>

namespace zr750 {

StoredPassword readStoredPassword(const QString &path) {
    const QFileInfo info(path);
    // A missing file counts as an empty password, so only an empty typed text matches it.
    if (!info.exists()) return {StoredPassword::Text, {}};
    // A FIFO or device would block or never end; a folder cannot be read as a record.
    if (!info.isFile()) return {StoredPassword::ReadFailed, {}};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {StoredPassword::ReadFailed, {}};
    const QByteArray rec = f.read(kPasswordRecordLength);
    if (f.error() != QFileDevice::NoError) return {StoredPassword::ReadFailed, {}};
    // Reading zero bytes is treated like a missing file.
    if (rec.isEmpty()) return {StoredPassword::Text, {}};

    RecordReader r(rec);
    const auto n = r.int16();
    // The count must be non-negative, at most 126, and lie within what was read. For example, a
    // 40-byte read with a count of 50 is malformed, since 2 + 50 > 40.
    if (!n || *n < 0 || *n > kPasswordMaxBytes || 2 + *n > rec.size()) return {StoredPassword::Malformed, {}};
    const auto decoded = text::fromSjis(rec.mid(2, *n));
    if (!decoded) return {StoredPassword::Malformed, {}};
    return {StoredPassword::Text, *decoded};
}

std::optional<QByteArray> encodePasswordRecord(const QString &password) {
    const auto bytes = text::toSjisStrict(password);
    if (!bytes || bytes->size() > kPasswordMaxBytes) return std::nullopt;
    RecordWriter w(kPasswordRecordLength);
    w.int16(int16_t(bytes->size()));
    QByteArray rec = w.bytes();
    // The bytes after the count are overwritten in place, so the record keeps its full length.
    rec.replace(2, bytes->size(), *bytes);
    return rec;
}

bool writePassword(const QString &password, const QString &path) {
    const auto rec = encodePasswordRecord(password);
    return rec &&
           RecordFile(path, kPasswordRecordLength).writeAll(*rec, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace zr750
