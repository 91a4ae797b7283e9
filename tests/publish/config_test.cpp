// zr750-monitor.conf: what a good [mqtt] section gives, and that a bad one names the file, the line
// and the key and leaves publishing off.

#include "monitor/MqttConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zr750;

namespace {

// Each test gets its own temporary directory, which holds the config path and any files the config
// names, so a relative value such as password_file = pw resolves to dir.filePath("pw") in the
// expected settings.
class ConfigFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("zr750-monitor.conf")); }
    // ASSERT_TRUE in a void helper returns only from this helper, so a failed write still lets the
    // calling test run on.
    void write(const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Parses the bytes as if read from path(), with ofen-3 as the host name; the defaults below
    // show that name giving the client id zr750-ofen-3 and the prefix zr750/ofen-3.
    MqttConfig parse(const QByteArray &bytes) { return parseMqttConfig(bytes, path(), QStringLiteral("ofen-3")); }
};

TEST_F(ConfigFile, GoodFiles) {
    // The file has a CRLF and a second line, yet the expected password is just s3cret, so only the
    // first line counts and its line end is dropped.
    write(QStringLiteral("pw"), "s3cret\r\nsecond line\n");
    // The expected settings hold only the CA path, not its contents, so a readable file with a
    // single line is enough here.
    write(QStringLiteral("ca.pem"), "-----BEGIN CERTIFICATE-----\n");
    MqttSettings defaults;
    defaults.clientId = QStringLiteral("zr750-ofen-3");
    defaults.prefix = QStringLiteral("zr750/ofen-3");

    MqttSettings full = defaults;
    full.host = QStringLiteral("broker.plant");
    full.port = 8883;
    full.clientId = QStringLiteral("line-7");
    full.prefix = QStringLiteral("plant/hall 2/line7");
    full.username = QStringLiteral("station");
    full.passwordFile = dir.filePath(QStringLiteral("pw"));
    full.password = "s3cret";
    full.hasPassword = true;
    full.caFile = dir.filePath(QStringLiteral("ca.pem"));
    full.keepalive = 60;

    MqttSettings quoted = defaults;
    quoted.username = QStringLiteral(" spaced ");

    struct Case {
        const char *what;
        QByteArray text;
        MqttSettings expected;
    };
    // The BOM, CRLF endings, # and ; comment lines and blanks around = must leave every value
    // untouched; the [later] section shows that a known key outside [mqtt] is ignored.
    const Case cases[] = {
        {"empty section: every default", "[mqtt]\n", defaults},
        {"every key, comments, CRLF, a BOM, blanks around =",
         "\xEF\xBB\xBF# station of line 7\r\n[mqtt]\r\nhost=broker.plant\r\n  port = 8883\r\n; id\r\n"
         "client_id = line-7\r\nprefix = plant/hall 2/line7\r\nusername = station\r\npassword_file = pw\r\n"
         "ca_file = ca.pem\r\nkeepalive = 60\r\n",
         full},
        {"other sections are not ours", "[display]\ntheme = dark\n[mqtt]\n[later]\nhost = ignored\n", defaults},
        {"quotes keep blanks", "[mqtt]\nusername = \" spaced \"\n", quoted},
    };
    // Each good file must come back On with an empty message and settings equal to the expected
    // ones, compared with MqttSettings' ==.
    for (const Case &c : cases) {
        const MqttConfig r = parse(c.text);
        EXPECT_EQ(r.state, MqttConfig::State::On) << c.what << ": " << r.message.toStdString();
        EXPECT_EQ(r.settings, c.expected) << c.what;
        EXPECT_TRUE(r.message.isEmpty()) << c.what;
    }
}

TEST_F(ConfigFile, BadFilesNameFileLineAndKey) {
    write(QStringLiteral("pw"), "x\n");
    // A directory named folder gives ca_file a path that exists but is not a regular file.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString p = path();
    struct Case {
        QByteArray text;
        QString message;  // before "; MQTT publishing is off"
    };
    const Case cases[] = {
        {"[mqtt]\nport = 18830x\n", p + ":2: port: \"18830x\" is not a port number (1-65535)"},
        {"[mqtt]\nport = 0\n", p + ":2: port: \"0\" is not a port number (1-65535)"},
        {"[mqtt]\nport = 65536\n", p + ":2: port: \"65536\" is not a port number (1-65535)"},
        {"[mqtt]\nkeepalive = 2\n", p + ":2: keepalive: \"2\" is not a number of seconds (5-65535)"},
        {"[mqtt]\nhost = a b\n", p + ":2: host: \"a b\" is not a host name or address"},
        {"[mqtt]\nprefix = plant/#\n", p + ":2: prefix: \"plant/#\" holds a wildcard (+ or #)"},
        {"[mqtt]\nprefix = plant/\n", p + ":2: prefix: \"plant/\" is not a topic prefix (levels joined by single /)"},
        {"[mqtt]\n\nhots = x\n",
         p + ":3: hots: unknown key (known: host, port, client_id, prefix, username, password_file, ca_file, "
             "keepalive)"},
        {"[mqtt]\nhost = a\nhost = b\n", p + ":3: host: given twice (first on line 2)"},
        {"[mqtt]\nusername =\n", p + ":2: username: no value"},
        {"[mqtt]\nusername\n", p + ":2: \"username\" is not key = value"},
        {"host = a\n[mqtt]\n", p + ":1: host: outside any section (the keys go under [mqtt])"},
        {"[mqtt\n", p + ":1: \"[mqtt\" is not a section header"},
        {"[mqtt]\n[mqtt]\n", p + ":2: a second [mqtt] section"},
        {"[mqtt]\nhost = ofen\xff\n", p + ":2: the line is not UTF-8 text"},
        {"[mqtt]\nusername = u\npassword_file = missing\n",
         p + ":3: password_file: cannot read " + dir.filePath(QStringLiteral("missing")) + " (no such file)"},
        {"[mqtt]\nca_file = folder\n",
         p + ":2: ca_file: cannot read " + dir.filePath(QStringLiteral("folder")) + " (not a regular file)"},
        {"[mqtt]\npassword_file = pw\n", p + ":2: password_file: a password needs a username"},
    };
    for (const Case &c : cases) {
        const MqttConfig r = parse(c.text);
        EXPECT_EQ(r.state, MqttConfig::State::Error) << c.text.toStdString();
        // Every error message ends with the same suffix, so the table above holds only the part
        // before it.
        EXPECT_EQ(r.message, c.message + QStringLiteral("; MQTT publishing is off")) << c.text.toStdString();
        // Nothing of a half-read file is used.
        EXPECT_EQ(r.settings, MqttSettings{}) << c.text.toStdString();
    }
}

// The second argument of loadMqttConfig decides whether an absent file is an error: false gives
// Off with no message, true gives Error naming the path.
TEST_F(ConfigFile, MissingUnreadableOrSectionless) {
    // No file in the application folder: publishing is simply off.
    MqttConfig r = loadMqttConfig(path(), false, QStringLiteral("h"));
    EXPECT_EQ(r.state, MqttConfig::State::Off);
    EXPECT_TRUE(r.message.isEmpty());
    // A file the user named must be there.
    r = loadMqttConfig(path(), true, QStringLiteral("h"));
    EXPECT_EQ(r.state, MqttConfig::State::Error);
    EXPECT_EQ(r.message, path() + QStringLiteral(": no such file; MQTT publishing is off"));
    // A folder where the file should be.
    QDir(dir.path()).mkdir(QStringLiteral("zr750-monitor.conf"));
    r = loadMqttConfig(path(), false, QStringLiteral("h"));
    EXPECT_EQ(r.state, MqttConfig::State::Error);
    EXPECT_EQ(r.message, path() + QStringLiteral(": cannot read it (not a regular file); MQTT publishing is off"));
    QDir(dir.path()).rmdir(QStringLiteral("zr750-monitor.conf"));
    // A file without our section says so rather than staying silent about a misspelt header.
    write(QStringLiteral("zr750-monitor.conf"), "[mqqt]\nhost = x\n");
    r = loadMqttConfig(path(), false, QStringLiteral("h"));
    EXPECT_EQ(r.state, MqttConfig::State::Off);
    EXPECT_EQ(r.message, path() + QStringLiteral(": no [mqtt] section; MQTT publishing is off"));
}

// topicHostName keeps a host name within one topic level: each of /, + and # becomes _, so a/b+c#
// gives a_b_c_, and an empty name falls back to localhost.
TEST(TopicHostName, DefaultsStayInOneTopicLevel) {
    EXPECT_EQ(topicHostName(QStringLiteral("ofen-3")), QStringLiteral("ofen-3"));
    EXPECT_EQ(topicHostName(QStringLiteral("a/b+c#")), QStringLiteral("a_b_c_"));
    EXPECT_EQ(topicHostName(QString()), QStringLiteral("localhost"));
}

}  // namespace
