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

}  // namespace zr750::text
