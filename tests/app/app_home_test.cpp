/*
 * Checks the order in which resolveAppHome picks the application's data folder: the --home
 * argument first, then ZR750_HOME, then the executable's folder when it is writable, and otherwise
 * zr750-monitor under HOME's .local/share. An executable under /usr/bin or /usr/local/bin falls to
 * that last choice even when the folder is writable. Each case gets a fresh temporary folder, with
 * HOME pointed inside it and ZR750_HOME set or cleared through EnvVar, so the machine's own
 * environment cannot sway the result. Every case also requires the chosen folder to exist
 * afterwards.
 */
#include "app/AppHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace zr750;

namespace {

// Sets an environment variable for one scope; the caller's value comes back afterwards.
class EnvVar {
public:
    // had_ is read before any change, so the destructor can tell an unset variable from one that
    // was set to an empty value.
    EnvVar(const char *name, const QByteArray &value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        // A null QByteArray unsets the variable; an empty but non-null value sets it empty.
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    // Puts back the caller's value, or removes the variable if it did not exist before.
    ~EnvVar() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char *name_;
    bool had_;
    QByteArray old_;
};

TEST(AppHome, ChoiceInOrder) {
    enum Where { Arg, Env, Exe, UserData };
    struct Case {
        const char *what;
        bool arg, env;
        const char *exeDir;  // nullptr: a temporary folder
        // Passed as resolveAppHome's third argument, which says whether the executable's folder
        // can be written.
        bool writable;
        Where expected;
    };
    const Case cases[] = {
        {"--home wins over everything", true, true, nullptr, true, Arg},
        {"ZR750_HOME wins over the executable's folder", false, true, nullptr, true, Env},
        {"a writable executable folder", false, false, nullptr, true, Exe},
        {"an executable folder the user cannot write", false, false, nullptr, false, UserData},
        {"installed under /usr, started by root", false, false, "/usr/bin", true, UserData},
        {"installed under /usr/local, started by root", false, false, "/usr/local/bin", true, UserData},
        {"installed under /usr, started by a user", false, false, "/usr/bin", false, UserData},
    };
    for (const Case &c : cases) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString exeDir = c.exeDir ? QString::fromLatin1(c.exeDir) : tmp.filePath(QStringLiteral("bin"));
        QDir().mkpath(tmp.filePath(QStringLiteral("bin")));
        // HOME points inside the temporary folder, so the user-data fallback is created there and
        // nothing reaches the real home.
        EnvVar home("HOME", tmp.filePath(QStringLiteral("user")).toLocal8Bit());
        EnvVar env("ZR750_HOME", c.env ? tmp.filePath(QStringLiteral("env")).toLocal8Bit() : QByteArray());
        const QString arg = c.arg ? tmp.filePath(QStringLiteral("arg")) : QString();

        const QString expected = c.expected == Arg   ? tmp.filePath(QStringLiteral("arg"))
                                 : c.expected == Env ? tmp.filePath(QStringLiteral("env"))
                                 : c.expected == Exe ? exeDir
                                                     : tmp.filePath(QStringLiteral("user/.local/share/zr750-monitor"));
        const QString got = resolveAppHome(arg, exeDir, c.writable);
        EXPECT_EQ(got, expected) << c.what;
        // The chosen folder must exist after the call, in every case.
        EXPECT_TRUE(QFileInfo(got).isDir()) << c.what << ": the folder is created";
    }
}

}  // namespace
