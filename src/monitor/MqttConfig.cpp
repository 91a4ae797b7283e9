/*
 * Turns the text of a configuration file into MqttSettings and keeps only what the [mqtt] section
 * holds. loadMqttConfig checks that the file exists and is small enough, then parseMqttConfig
 * walks it line by line. Each key in [mqtt] goes through take, which checks the value and stores
 * it, or returns a Fault that becomes an Error naming the file, the line and the key. The files
 * named by password_file and ca_file are opened during parsing. After the last line, the client id
 * and prefix get defaults built from a cleaned host name.
 */
#include "monitor/MqttConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace zr750 {

namespace {

// The only keys accepted under [mqtt]. take has a branch for each one, and the unknown-key message
// lists them.
const QStringList kKeys = {QStringLiteral("host"),    QStringLiteral("port"),     QStringLiteral("client_id"),
                           QStringLiteral("prefix"),  QStringLiteral("username"), QStringLiteral("password_file"),
                           QStringLiteral("ca_file"), QStringLiteral("keepalive")};

// Added to every Error message, and to the Off message for a file that has no [mqtt] section.
const QString kOff = QStringLiteral("; MQTT publishing is off");

// Why take rejected a value. parseMqttConfig puts the path, the line number and the key in front
// of it.
struct Fault {
    QString text;
};

// Only ASCII digits pass, so "+5", " 5" and non-ASCII digits that isDigit would accept are all
// rejected. The ok flag catches values too big for an int, such as "99999999999". A port of "0" is
// rejected because it is below low.
std::optional<int> wholeNumber(const QString &v, int low, int high) {
    for (QChar c : v)
        if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < low || n > high) return std::nullopt;
    return n;
}

// True for C0 control characters and DEL.
bool hasControl(const QString &v) {
    for (QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// A file a key names, taken from the configuration's folder when relative.
QString besideConfig(const QString &configPath, const QString &v) {
    // absoluteFilePath returns an absolute v unchanged. For the config
    // /etc/zr750/zr750-monitor.conf, "pw/secret" becomes /etc/zr750/pw/secret, and cleanPath folds
    // any "..".
    return QDir::cleanPath(QFileInfo(configPath).absoluteDir().absoluteFilePath(v));
}

// The regular-file check comes first, so a directory or a missing path gets its own reason instead
// of a generic open error.
std::optional<QByteArray> readSmallFile(const QString &path, QString &why) {
    QFile f(path);
    if (!QFileInfo(path).isFile()) {
        why = QFileInfo::exists(path) ? QStringLiteral("not a regular file") : QStringLiteral("no such file");
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
        return std::nullopt;
    }
    // Reads at most 65536 bytes. loadMqttConfig treats a result of exactly that size as too large.
    return f.read(1 << 16);
}

// Checks one value and stores it; the text of a fault otherwise.
std::optional<Fault> take(MqttSettings &s, const QString &key, const QString &v, const QString &configPath) {
    // 253 characters is the length limit of a DNS name. Addresses pass the same check.
    if (key == QLatin1String("host")) {
        if (v.contains(u' ') || v.contains(u'\t') || hasControl(v) || v.size() > 253)
            return Fault{QStringLiteral("\"%1\" is not a host name or address").arg(v)};
        s.host = v;
    } else if (key == QLatin1String("port")) {
        const auto n = wholeNumber(v, 1, 65535);
        if (!n) return Fault{QStringLiteral("\"%1\" is not a port number (1-65535)").arg(v)};
        s.port = *n;
    } else if (key == QLatin1String("keepalive")) {
        const auto n = wholeNumber(v, 5, 65535);
        if (!n) return Fault{QStringLiteral("\"%1\" is not a number of seconds (5-65535)").arg(v)};
        s.keepalive = *n;
    } else if (key == QLatin1String("client_id")) {
        // An MQTT string carries a two-byte length, so a client id can be at most 65535 bytes of
        // UTF-8.
        if (hasControl(v) || v.toUtf8().size() > 65535)
            return Fault{QStringLiteral("\"%1\" is not a client id").arg(v)};
        s.clientId = v;
    } else if (key == QLatin1String("prefix")) {
        // + and # are subscription wildcards and cannot appear in a topic that is published to.
        if (v.contains(u'+') || v.contains(u'#'))
            return Fault{QStringLiteral("\"%1\" holds a wildcard (+ or #)").arg(v)};
        // A leading, trailing or doubled slash would create an empty topic level.
        if (v.startsWith(u'/') || v.endsWith(u'/') || v.contains(QLatin1String("//")) || hasControl(v))
            return Fault{QStringLiteral("\"%1\" is not a topic prefix (levels joined by single /)").arg(v)};
        s.prefix = v;
    } else if (key == QLatin1String("username")) {
        if (hasControl(v)) return Fault{QStringLiteral("\"%1\" is not a user name").arg(v)};
        s.username = v;
    } else if (key == QLatin1String("password_file")) {
        const QString path = besideConfig(configPath, v);
        QString why;
        const auto bytes = readSmallFile(path, why);
        if (!bytes) return Fault{QStringLiteral("cannot read %1 (%2)").arg(path, why)};
        // The first line is the password; the file's other lines are the owner's.
        QByteArray pw = bytes->left(bytes->indexOf('\n') < 0 ? bytes->size() : bytes->indexOf('\n'));
        if (pw.endsWith('\r')) pw.chop(1);
        s.passwordFile = path;
        s.password = pw;
        s.hasPassword = true;
    } else if (key == QLatin1String("ca_file")) {
        const QString path = besideConfig(configPath, v);
        QString why;
        // The CA file only has to be readable here; its content is first used when the publisher
        // sets up TLS.
        if (!readSmallFile(path, why)) return Fault{QStringLiteral("cannot read %1 (%2)").arg(path, why)};
        s.caFile = path;
    }
    // No other key reaches this point, because parseMqttConfig rejects keys that are not in kKeys
    // first.
    return std::nullopt;
}

MqttConfig error(const QString &text) { return {MqttConfig::State::Error, {}, text + kOff}; }

}  // namespace

// Replaces /, +, # and control characters with '_', so the name forms a single topic level. "a/b"
// becomes "a_b", and a name that is blank after trimming becomes localhost.
QString topicHostName(const QString &hostName) {
    QString h = hostName.trimmed();
    for (QChar &c : h)
        if (c == u'/' || c == u'+' || c == u'#' || c.unicode() < 0x20) c = u'_';
    return h.isEmpty() ? QStringLiteral("localhost") : h;
}

MqttConfig parseMqttConfig(const QByteArray &bytes, const QString &path, const QString &hostName) {
    // Each line is decoded on its own, so an invalid byte sequence is reported at the line that
    // holds it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The \r of a CRLF line ending is removed later by trimmed().
    const QList<QByteArray> lines = bytes.split('\n');
    MqttSettings s;
    bool inMqtt = false;
    bool sawMqtt = false;
    bool anySection = false;
    QHash<QString, int> given;  // key → line
    for (int i = 0; i < lines.size(); ++i) {
        const int n = i + 1;
        QByteArray raw = lines[i];
        // A UTF-8 byte order mark is removed, and only from the first line.
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
        const QString text = utf8.decode(raw);
        if (utf8.hasError()) return error(QStringLiteral("%1:%2: the line is not UTF-8 text").arg(path).arg(n));
        const QString line = text.trimmed();
        // Only whole lines are comments. A ';' or '#' after a value stays part of the value.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return error(QStringLiteral("%1:%2: \"%3\" is not a section header").arg(path).arg(n).arg(line));
            // Any header ends [mqtt]. Because the inside is trimmed, "[ mqtt ]" also counts.
            inMqtt = line.mid(1, line.size() - 2).trimmed() == QLatin1String("mqtt");
            // Only a repeated [mqtt] is an error; other sections may repeat.
            if (inMqtt && sawMqtt) return error(QStringLiteral("%1:%2: a second [mqtt] section").arg(path).arg(n));
            sawMqtt = sawMqtt || inMqtt;
            anySection = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Rejects a line with no '=' (index -1) or with an empty key (index 0). This check runs in
        // every section, before inMqtt is looked at.
        if (eq <= 0) return error(QStringLiteral("%1:%2: \"%3\" is not key = value").arg(path).arg(n).arg(line));
        const QString key = line.left(eq).trimmed();
        if (!inMqtt) {
            // Other sections belong to other parts of the program; a key before any section to none.
            if (!anySection)
                return error(QStringLiteral("%1:%2: %3: outside any section (the keys go under [mqtt])")
                                 .arg(path)
                                 .arg(n)
                                 .arg(key));
            continue;
        }
        if (!kKeys.contains(key))
            return error(QStringLiteral("%1:%2: %3: unknown key (known: %4)")
                             .arg(path)
                             .arg(n)
                             .arg(key, kKeys.join(QStringLiteral(", "))));
        // given remembers each key's line, both for this message and for the password check after
        // the loop.
        if (given.contains(key))
            return error(QStringLiteral("%1:%2: %3: given twice (first on line %4)")
                             .arg(path)
                             .arg(n)
                             .arg(key)
                             .arg(given.value(key)));
        given.insert(key, n);
        QString value = line.mid(eq + 1).trimmed();
        // Quotes are stripped only when they are at both ends, so `host = ""` ends up empty and is
        // rejected below.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
        if (value.isEmpty()) return error(QStringLiteral("%1:%2: %3: no value").arg(path).arg(n).arg(key));
        // Parsing stops at the first rejected value.
        if (const auto fault = take(s, key, value, path))
            return error(QStringLiteral("%1:%2: %3: %4").arg(path).arg(n).arg(key, fault->text));
    }
    // A file without [mqtt] turns publishing off; it is not treated as an error.
    if (!sawMqtt) return {MqttConfig::State::Off, {}, QStringLiteral("%1: no [mqtt] section").arg(path) + kOff};
    // This check waits until the end because username may come after password_file in the file.
    if (s.hasPassword && s.username.isEmpty())
        return error(QStringLiteral("%1:%2: password_file: a password needs a username")
                         .arg(path)
                         .arg(given.value(QStringLiteral("password_file"))));
    // For the host name "plant-1", the defaults are the client id "zr750-plant-1" and the prefix
    // "zr750/plant-1".
    const QString host = topicHostName(hostName);
    if (s.clientId.isEmpty()) s.clientId = QStringLiteral("zr750-") + host;
    if (s.prefix.isEmpty()) s.prefix = QStringLiteral("zr750/") + host;
    return {MqttConfig::State::On, s, {}};
}

MqttConfig loadMqttConfig(const QString &path, bool mustExist, const QString &hostName) {
    const QFileInfo info(path);
    if (!info.exists()) {
        // A default MqttConfig: Off, with no message.
        if (!mustExist) return {};
        return error(QStringLiteral("%1: no such file").arg(path));
    }
    QString why;
    const auto bytes = readSmallFile(path, why);
    if (!bytes) return error(QStringLiteral("%1: cannot read it (%2)").arg(path, why));
    // readSmallFile stops at 65536 bytes, so reaching that size means the file is at least that
    // large.
    if (bytes->size() >= (1 << 16)) return error(QStringLiteral("%1: too large for a configuration").arg(path));
    return parseMqttConfig(*bytes, path, hostName);
}

}  // namespace zr750
