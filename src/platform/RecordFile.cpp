#include "platform/RecordFile.h"

#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zr750 {

bool appendWhole(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!openRegularFile(f, QIODevice::WriteOnly | QIODevice::Append)) return false;
    const qint64 before = f.size();
    if (f.write(bytes) == bytes.size() && f.flush()) return true;
    // A cut line would run into the next one: take the part back.
    f.resize(before);
    return false;
}

bool RecordFile::exists() const { return QFileInfo::exists(path_); }

std::optional<int> RecordFile::recordCount() const {
    QFileInfo fi(path_);
    if (!fi.exists() || !fi.isFile()) return std::nullopt;
    return int(fi.size() / len_);
}

std::optional<QByteArray> RecordFile::read(int n) const {
    if (n < 1) return std::nullopt;
    const qint64 off = qint64(n - 1) * len_;
    if (!readTried_) {
        readTried_ = true;
        QFile f(path_);
        // Data files are a few kilobytes; anything far larger is read record by record below.
        constexpr qint64 kWholeFileLimit = 1 << 20;
        if (openRegularFile(f, QIODevice::ReadOnly) && f.size() <= kWholeFileLimit) {
            QByteArray all = f.readAll();
            if (f.error() == QFileDevice::NoError) content_ = std::move(all);
        }
    }
    if (content_) {
        if (content_->size() < off + len_) return std::nullopt;
        return content_->mid(off, len_);
    }
    QFile f(path_);
    if (!openRegularFile(f, QIODevice::ReadOnly)) return std::nullopt;
    if (f.size() < off + len_ || !f.seek(off)) return std::nullopt;
    QByteArray b = f.read(len_);
    if (b.size() != len_) return std::nullopt;
    return b;
}

bool RecordFile::write(int n, const QByteArray &record) const {
    if (n < 1 || record.size() != len_) return false;
    readTried_ = false;
    content_.reset();
    QFile f(path_);
    if (!openRegularFile(f, QIODevice::ReadWrite)) return false;
    const qint64 before = f.size();
    const qint64 off = qint64(n - 1) * len_;
    // Records in between come into being as zeros, as they would in a random-access file.
    const bool ok = (f.size() >= off || f.resize(off)) && f.seek(off) && f.write(record) == len_ && f.flush();
    if (!ok && f.size() > before) f.resize(before);
    return ok;
}

bool RecordFile::writeAll(const QByteArray &records, QFileDevice::Permissions permissions) const {
    if (records.size() % len_ != 0) return false;
    readTried_ = false;
    content_.reset();
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // On the new file before its first byte, so no reader ever finds it open.
    if (permissions && !f.setPermissions(permissions)) {
        f.cancelWriting();
        return false;
    }
    // commit() would rename a short file over the old one when its own flush fails: flush first.
    if (f.write(records) != records.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

RecordWriter &RecordWriter::int16(int16_t v) {
    if (pos_ + 2 > buf_.size()) {
        ok_ = false;
        return *this;
    }
    const auto u = uint16_t(v);
    buf_[pos_] = char(u & 0xFF);
    buf_[pos_ + 1] = char(u >> 8);
    pos_ += 2;
    return *this;
}

bool RecordWriter::countedText(const QString &s) {
    const QByteArray b = text::toSjis(s);
    if (pos_ + 2 + b.size() > buf_.size()) {
        ok_ = false;
        return false;
    }
    int16(int16_t(b.size()));
    buf_.replace(pos_, b.size(), b);
    pos_ += int(b.size());
    return true;
}

std::optional<int16_t> RecordReader::int16() {
    if (pos_ + 2 > buf_.size()) return std::nullopt;
    const auto lo = uint8_t(buf_[pos_]);
    const auto hi = uint8_t(buf_[pos_ + 1]);
    pos_ += 2;
    return int16_t(uint16_t(lo | (hi << 8)));
}

std::optional<QString> RecordReader::countedText() {
    auto n = int16();
    if (!n || *n < 0 || pos_ + *n > buf_.size()) return std::nullopt;
    QString s = text::fromSjisLossy(buf_.mid(pos_, *n));
    pos_ += *n;
    return s;
}

}  // namespace zr750
