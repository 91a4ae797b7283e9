#include "platform/Text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

namespace zr750::text {

namespace {
// ICU's windows-31j keeps 0x5C as backslash and 0x7E as tilde, as the files expect.
constexpr const char *kCodec = "windows-31j";

QStringEncoder encoder() {
    QStringEncoder e(kCodec, QStringEncoder::Flag::Stateless);
    if (!e.isValid()) throw std::runtime_error("Shift-JIS encoder not available (Qt without ICU)");
    return e;
}
QStringDecoder decoder() {
    QStringDecoder d(kCodec, QStringDecoder::Flag::Stateless);
    if (!d.isValid()) throw std::runtime_error("Shift-JIS decoder not available (Qt without ICU)");
    return d;
}
}  // namespace

QByteArray toSjis(const QString &s) {
    auto e = encoder();
    QByteArray b = e(s);
    return b;
}

std::optional<QByteArray> toSjisStrict(const QString &s) {
    auto e = encoder();
    QByteArray b = e(s);
    if (e.hasError()) return std::nullopt;
    return b;
}

std::optional<QString> fromSjis(const QByteArray &b) {
    auto d = decoder();
    QString s = d(b);
    if (d.hasError()) return std::nullopt;
    return s;
}

QString fromSjisLossy(const QByteArray &b) {
    auto d = decoder();
    return d(b);
}

int sjisLength(const QString &s) { return int(toSjis(s).size()); }

QByteArray quotedLine(const QStringList &fields) {
    // One conversion for the whole line: Shift-JIS has no state, so the bytes are the same.
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i) line += u',';
        line += u'"';
        // A quote inside a field is doubled, or the reader would end the field there.
        line += QString(fields[i]).replace(u'"', QStringLiteral("\"\""));
        line += u'"';
    }
    return toSjis(line) + "\r\n";
}

std::optional<QStringList> splitQuotedLine(QStringView line) {
    QStringList fields;
    QString cur;
    bool inQuotes = false, quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cur += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                cur += c;
            }
        } else if (c == u'"' && !quoted) {
            inQuotes = quoted = true;
        } else if (c == u',' && quoted) {
            fields << cur;
            cur.clear();
            quoted = false;
        } else {
            return std::nullopt;
        }
    }
    if (inQuotes || !quoted) return std::nullopt;
    fields << cur;
    return fields;
}

}  // namespace zr750::text
