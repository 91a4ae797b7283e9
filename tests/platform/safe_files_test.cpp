// Opening files that may have been swapped, and knowing the program's own files under any name.

#include "support/Files.h"
#include "platform/SafeFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

using namespace zr750;
using namespace zr750::test;

namespace {

// An application folder with its data files, a history file, and around them the links, FIFOs and
// folders that someone may leave where the program writes.
class SafeFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        home_ = QDir(tmp_.path()).filePath("home");
        ASSERT_TRUE(QDir().mkpath(at("History")));
        ASSERT_TRUE(QDir().mkpath(at("Setdata/dir")));
        for (const char *f : {"ZR7INIT.DAT", "ZR7NAME.DAT", "ZR7PW.DAT", "ZR7CHART.DAT"})
            ASSERT_TRUE(writeBytes(at(f), f));
        history_ = at("History/His.txt");
        ASSERT_TRUE(writeBytes(history_, "history"));
        ASSERT_TRUE(writeBytes(at("Setdata/a.dat"), "a"));
        ASSERT_EQ(::link(native("ZR7NAME.DAT"), native("Setdata/hard.dat")), 0);
        ASSERT_EQ(::link(native("History/His.txt"), native("Setdata/hardhis.dat")), 0);
        ASSERT_EQ(::symlink("../ZR7INIT.DAT", native("Setdata/sym.dat")), 0);
        ASSERT_EQ(::symlink("a.dat", native("Setdata/syma.dat")), 0);
        ASSERT_EQ(::symlink("../ZR7TYPE.DAT", native("Setdata/dangling.dat")), 0);
        ASSERT_EQ(::mkfifo(native("Setdata/fifo"), 0600), 0);
        ASSERT_TRUE(writeBytes(QDir(tmp_.path()).filePath("ZR7ELSE.DAT"), "elsewhere"));
    }
    QString at(const char *rel) const { return QDir(home_).filePath(QString::fromLatin1(rel)); }
    QByteArray native(const char *rel) const { return QFile::encodeName(at(rel)); }

    QTemporaryDir tmp_;
    QString home_, history_;
};

TEST_F(SafeFilesTest, OwnFilesByDeviceAndInode) {
    const struct {
        const char *path;
        bool own;
    } cases[] = {
        {"ZR7NAME.DAT", true},
        {"Setdata/../ZR7PW.DAT", true},
        {"Setdata/hard.dat", true},      // a hard link to ZR7NAME.DAT
        {"Setdata/hardhis.dat", true},   // a hard link to the history file
        {"Setdata/sym.dat", true},       // a link to ZR7INIT.DAT
        {"Setdata/dangling.dat", true},  // a link through which ZR7TYPE.DAT would be made
        {"ZR7TYPE.DAT", true},           // not there yet, but it would be one
        {"zr7new.dat", true},
        {"History/His.txt", true},
        {"Setdata/a.dat", false},
        {"Setdata/syma.dat", false},
        {"Setdata/new.dat", false},
        {"Setdata/ZR7NAME.DAT", false},  // that name in another folder is no data file of ours
        {"../ZR7ELSE.DAT", false},
        {"Setdata/dir", false},
    };
    for (const auto &c : cases) EXPECT_EQ(isOwnFile(at(c.path), home_, history_), c.own) << c.path;
    EXPECT_FALSE(isOwnFile(QString(), home_, history_));
    // Without a history file for this run, its old one is just a file.
    EXPECT_FALSE(isOwnFile(at("Setdata/hardhis.dat"), home_));
}

TEST_F(SafeFilesTest, OpeningRefusesLinksFifosFoldersAndOwnFiles) {
    const QList<FileId> own = ownFiles(home_, history_);
    const auto W = QIODevice::WriteOnly;
    const auto A = QIODevice::WriteOnly | QIODevice::Append;
    const struct {
        const char *path;
        QIODevice::OpenMode mode;
        bool followLinks;
        OpenResult result;
    } cases[] = {
        {"Setdata/a.dat", A, false, OpenResult::Opened},
        {"Setdata/a.dat", A | QIODevice::NewOnly, false, OpenResult::Failed},
        {"Setdata/new.dat", A | QIODevice::ExistingOnly, false, OpenResult::Missing},
        {"Setdata/new.dat", A | QIODevice::NewOnly, false, OpenResult::Opened},
        {"Nowhere/new.dat", A, false, OpenResult::Missing},
        {"Setdata/syma.dat", A, false, OpenResult::Link},
        {"Setdata/syma.dat", A, true, OpenResult::Opened},
        {"Setdata/sym.dat", W | QIODevice::Truncate, true, OpenResult::Refused},
        {"Setdata/hard.dat", W | QIODevice::Truncate, false, OpenResult::Refused},
        {"Setdata/hardhis.dat", A, false, OpenResult::Refused},
        {"Setdata/fifo", A, false, OpenResult::NotRegular},
        {"Setdata/fifo", QIODevice::ReadOnly, false, OpenResult::NotRegular},
        {"Setdata/dir", A, false, OpenResult::NotRegular},
        {"Setdata/dir", QIODevice::ReadOnly, false, OpenResult::NotRegular},
        {"ZR7NAME.DAT", QIODevice::ReadOnly, false, OpenResult::Opened},  // reading harms nothing
    };
    for (const auto &c : cases) {
        QFile f;
        EXPECT_EQ(openChecked(f, at(c.path), c.mode, {c.followLinks, own}), c.result) << c.path;
        EXPECT_EQ(f.isOpen(), c.result == OpenResult::Opened) << c.path;
    }
    QFile device;
    EXPECT_EQ(openChecked(device, QStringLiteral("/dev/null"), A), OpenResult::NotRegular);
    // What was refused kept every byte, truncation included.
    for (const char *f : {"ZR7INIT.DAT", "ZR7NAME.DAT"}) EXPECT_EQ(fileBytes(at(f)), QByteArray(f));
    EXPECT_EQ(fileBytes(history_), "history");
}

TEST_F(SafeFilesTest, ChartFileLinkedToAnotherDataFile) {
    EXPECT_FALSE(sharesAnotherDataFile(at("ZR7CHART.DAT")));
    ASSERT_TRUE(QFile::remove(at("ZR7CHART.DAT")));
    ASSERT_EQ(::link(native("ZR7NAME.DAT"), native("ZR7CHART.DAT")), 0);
    EXPECT_TRUE(sharesAnotherDataFile(at("ZR7CHART.DAT")));
    ASSERT_TRUE(QFile::remove(at("ZR7CHART.DAT")));
    ASSERT_EQ(::symlink("ZR7PW.DAT", native("ZR7CHART.DAT")), 0);
    EXPECT_TRUE(sharesAnotherDataFile(at("ZR7CHART.DAT")));
    // A link to a file of its own elsewhere is the operator's business.
    ASSERT_TRUE(QFile::remove(at("ZR7CHART.DAT")));
    ASSERT_EQ(::symlink("../ZR7ELSE.DAT", native("ZR7CHART.DAT")), 0);
    EXPECT_FALSE(sharesAnotherDataFile(at("ZR7CHART.DAT")));
}

TEST_F(SafeFilesTest, SmallFilesOnly) {
    ASSERT_TRUE(writeBytes(at("Setdata/ten"), QByteArray(10, 'x')));
    EXPECT_EQ(readSmallFile(at("Setdata/ten"), 10), QByteArray(10, 'x'));
    EXPECT_EQ(readSmallFile(at("Setdata/ten"), 9), std::nullopt);
    EXPECT_EQ(readSmallFile(at("Setdata/fifo"), 10), std::nullopt);  // at once, with no writer
    EXPECT_EQ(readSmallFile(at("Setdata/dir"), 10), std::nullopt);
    EXPECT_EQ(readSmallFile(QStringLiteral("/dev/zero"), 10), std::nullopt);
    EXPECT_EQ(readSmallFile(at("Setdata/none"), 10), std::nullopt);
}

}  // namespace
