/*
 * Checks the order in which findDataFile looks for a named file. Each case builds a fresh tree
 * holding prefix/bin, prefix/share/zr750-monitor and home, and creates the file in the places the
 * case asks for. The lookup must return the home copy first, then the share copy, and otherwise an
 * empty string. A directory under the file's name in home must not count as the file.
 */
#include "platform/DataFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zr750;

namespace {

// The installed layout: <prefix>/bin/zr750-monitor beside <prefix>/share/zr750-monitor/, and an
// application folder elsewhere.
TEST(DataFiles, ApplicationFolderFirstThenInstalledShare) {
    enum Where { None, Home, Share };
    struct Case {
        const char *what;
        bool inHome, inShare, homeHasFolder;
        Where expected;
    };
    const Case cases[] = {
        {"only installed", false, true, false, Share},
        {"only in the application folder", true, false, false, Home},
        {"the operator's copy replaces the installed one", true, true, false, Home},
        {"nowhere", false, false, false, None},
        {"a folder of that name is no file", false, true, true, Share},
    };
    for (const Case &c : cases) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QDir root(tmp.path());
        root.mkpath(QStringLiteral("prefix/bin"));
        root.mkpath(QStringLiteral("prefix/share/zr750-monitor"));
        root.mkpath(QStringLiteral("home"));
        const QString name = QStringLiteral("Filecopy.avi");
        const QString homeFile = root.filePath(QStringLiteral("home/") + name);
        const QString shareFile = root.filePath(QStringLiteral("prefix/share/zr750-monitor/") + name);
        auto touch = [](const QString &p) {
            QFile f(p);
            return f.open(QIODevice::WriteOnly);
        };
        if (c.inHome) {
            ASSERT_TRUE(touch(homeFile));
        }
        // mkpath on the file's own path makes a directory where the home copy would be, so the
        // lookup must pass over it and return the share file.
        if (c.homeHasFolder) {
            ASSERT_TRUE(root.mkpath(homeFile));
        }
        if (c.inShare) {
            ASSERT_TRUE(touch(shareFile));
        }

        // None maps to a null QString, so a lookup that finds nothing must return an empty string.
        const QString expected = c.expected == Home ? homeFile : c.expected == Share ? shareFile : QString();
        EXPECT_EQ(
            findDataFile(name, root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("prefix/bin"))),
            expected)
            << c.what;
    }
}

}  // namespace
