#pragma once
// The [mqtt] section of zr750-monitor.conf: where and how the units are published.

#include <QByteArray>
#include <QString>

namespace zr750 {

inline constexpr char kConfigFileName[] = "zr750-monitor.conf";

struct MqttSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 1883;
    QString clientId;  // default zr750-<host name>
    QString prefix;    // default zr750/<host name>
    QString username;
    QString passwordFile;
    QByteArray password;  // the first line of passwordFile
    bool hasPassword = false;
    QString caFile;  // TLS when set
    int keepalive = 30;
    bool operator==(const MqttSettings &) const = default;
};

struct MqttConfig {
    enum class State { Off, On, Error };
    State state = State::Off;
    MqttSettings settings;
    // For Error: the file, the line and the key at fault. For Off: why, unless the file is simply absent.
    QString message;
};

// Reads the file at `path`. A missing file turns publishing off without a word unless `mustExist` (a
// file the user named). Relative password_file and ca_file paths are taken from the file's folder.
MqttConfig loadMqttConfig(const QString &path, bool mustExist, const QString &hostName);
MqttConfig parseMqttConfig(const QByteArray &bytes, const QString &path, const QString &hostName);

// The machine's host name as the defaults use it: never empty, without the characters a topic level
// cannot hold.
QString topicHostName(const QString &hostName);

}  // namespace zr750
