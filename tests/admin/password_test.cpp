// ZR7PW.DAT: the record a password change writes, and what a login reads back from any file.

#include "support/Files.h"
#include "admin/Password.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace zr750;
using namespace zr750::test;

namespace {

// Turns hex text into raw bytes, so an expected record can be written as its count field followed
// by its content.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
// Builds the zero padding that fills each record out to its fixed 128 bytes.
QByteArray zeros(int n) { return QByteArray(n, '\0'); }

// One write case: the password given to writePassword and the exact file bytes it must leave.
struct Encoded {
    const char *label;
    QString password;
    QByteArray record;  // empty: refused
};

class PasswordRecord : public ::testing::TestWithParam<Encoded> {};

// The pre-filled file stands in for an older, longer password, so the test can check both
// outcomes: a refused write leaves it as it was, and an accepted one replaces it.
TEST_P(PasswordRecord, WritesTheWholeRecordOrNothing) {
    const Encoded &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ZR7PW.DAT");
    // Seeds a longer valid record: count 8, "abcdefgh" and 118 zeros, which is 2+8+118 = 128
    // bytes.
    ASSERT_TRUE(writeBytes(path, hex("0800") + "abcdefgh" + zeros(118)));
    const QByteArray before = fileBytes(path);

    // writePassword must report success exactly when the row expects a record, and failure when
    // the expected record is empty.
    EXPECT_EQ(writePassword(c.password, path), !c.record.isEmpty());
    if (c.record.isEmpty()) {
        EXPECT_EQ(fileBytes(path), before);
        return;
    }
    // Checks the table itself: every accepted case must be a full 128-byte record.
    ASSERT_EQ(c.record.size(), 128);
    // Nothing of the longer password before it is left behind.
    EXPECT_EQ(fileBytes(path), c.record);
    // The new record must read back as Text with the same characters, so writing and reading agree
    // on the encoding.
    const StoredPassword back = readStoredPassword(path);
    EXPECT_EQ(back.kind, StoredPassword::Text);
    EXPECT_EQ(back.text, c.password);
}

// A record is a two-byte little-endian byte count, the encoded bytes, then zeros up to 128; "abc"
// gives count 3, three bytes and 123 zeros. The count is in bytes, not characters, so two
// full-width characters give 4. At most 126 bytes fit: 126 ASCII or 63 two-byte characters pass,
// while 127 or 64 are refused, as is any character the encoding cannot hold.
const Encoded kEncoded[] = {
    {"Empty", QString(), hex("0000") + zeros(126)},
    {"Ascii", QStringLiteral("abc"), hex("0300616263") + zeros(123)},
    {"HalfWidthKana", QStringLiteral("ﾊﾟｽ"), hex("0300CADFBD") + zeros(123)},
    {"FullWidth", QStringLiteral("パス"), hex("040083708358") + zeros(122)},
    {"FullWidthTilde", QStringLiteral("～"), hex("02008160") + zeros(124)},
    {"LongestAscii", QString(126, QLatin1Char('a')), hex("7E00") + QByteArray(126, 'a')},
    {"LongestKanji", QString(63, QChar(0x3042)), hex("7E00") + QByteArray("\x82\xA0").repeated(63)},
    {"AsciiTooLong", QString(127, QLatin1Char('a')), {}},
    {"KanjiTooLong", QString(64, QChar(0x3042)), {}},
    {"Emoji", QStringLiteral("a😀"), {}},
    {"WaveDash", QStringLiteral("〜"), {}},  // U+301C has no code in windows-31j
};
// Names each instance after its label, so a failure shows which password broke.
INSTANTIATE_TEST_SUITE_P(Passwords, PasswordRecord, ::testing::ValuesIn(kEncoded),
                         [](const auto &info) { return std::string(info.param.label); });

// One read case: the raw file bytes and the kind and text readStoredPassword must return for them.
struct Stored {
    const char *label;
    QByteArray file;
    StoredPassword::Kind kind;
    QString text;
};

class StoredFile : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredFile, ReadsAsLoginSeesIt) {
    const Stored &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ZR7PW.DAT");
    ASSERT_TRUE(writeBytes(path, c.file));
    const StoredPassword got = readStoredPassword(path);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.text, c.text);
    // A malformed file matches no input, not even the empty password.
    if (c.kind == StoredPassword::Malformed) {
        EXPECT_FALSE(got.matches(QString()));
        EXPECT_FALSE(got.matches(QStringLiteral("qezmor")));
    }
}

// Reading is looser than writing: a short file is accepted and only the counted bytes are used, so
// count 2 over "abc" gives "ab". These make a file Malformed: a count above 126, a count read as
// negative (FFFF), a count past the end of the file, a count that ends inside a two-byte
// character, or a file too short to hold the count. Two different byte pairs can decode to the
// same character.
const Stored kStored[] = {
    {"EmptyFile", {}, StoredPassword::Text, QString()},
    {"ShortFile", hex("0300616263"), StoredPassword::Text, QStringLiteral("abc")},
    {"TailIgnored", hex("0200616263") + zeros(123), StoredPassword::Text, QStringLiteral("ab")},
    {"NecSelectedKanji", hex("0200ED40"), StoredPassword::Text, QStringLiteral("纊")},
    {"IbmKanji", hex("0200FA5C"), StoredPassword::Text, QStringLiteral("纊")},
    {"CountTooLarge", hex("7F00") + zeros(126), StoredPassword::Malformed, {}},
    {"NegativeCount", hex("FFFF") + zeros(126), StoredPassword::Malformed, {}},
    {"CountPastEnd", hex("05006162"), StoredPassword::Malformed, {}},
    {"HalfACharacter", hex("010081"), StoredPassword::Malformed, {}},
    {"OneByte", hex("00"), StoredPassword::Malformed, {}},
};
INSTANTIATE_TEST_SUITE_P(Files, StoredFile, ::testing::ValuesIn(kStored),
                         [](const auto &info) { return std::string(info.param.label); });

// With no file, only the empty password is accepted, and reading must not create the file.
TEST(StoredPassword, NoFileIsTheEmptyPasswordAndStaysNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ZR7PW.DAT");
    const StoredPassword got = readStoredPassword(path);
    EXPECT_EQ(got.kind, StoredPassword::Text);
    EXPECT_TRUE(got.matches(QString()));
    EXPECT_FALSE(got.matches(QStringLiteral("a")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// matches is exact: a different case, extra spaces or a prefix all fail.
TEST(StoredPassword, ComparisonIsExact) {
    const StoredPassword abc{StoredPassword::Text, QStringLiteral("abc")};
    EXPECT_TRUE(abc.matches(QStringLiteral("abc")));
    for (const char *typed : {"ABC", "abc ", " abc", "ab", "qezmor"})
        EXPECT_FALSE(abc.matches(QString::fromLatin1(typed))) << typed;
}

// A directory at the path reads as ReadFailed, not as a password, and writePassword refuses it
// without removing the directory.
TEST(StoredPassword, FolderOrFifoOfThatNameCannotBeRead) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("ZR7PW.DAT");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(readStoredPassword(folder).kind, StoredPassword::ReadFailed);
    EXPECT_FALSE(writePassword(QStringLiteral("abc"), folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Opening a FIFO would block until a writer comes.
    const QString fifo = dir.filePath("fifo");
    // If this assertion is reached at all, the read did not wait on the FIFO.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(readStoredPassword(fifo).kind, StoredPassword::ReadFailed);
}

TEST(StoredPassword, OnlyItsOwnerCanReadTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ZR7PW.DAT");
    // Returns the file's permission bits, or 0 if stat fails.
    const auto mode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    // A 022 umask on its own would give 0644, so getting 0600 shows that writePassword sets the
    // mode itself. The old mask is restored before the read-back.
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(writePassword(QStringLiteral("abc"), path));
    EXPECT_EQ(mode(), 0600u);
    // A file that others could read, from before: the next change closes it too.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_TRUE(writePassword(QStringLiteral("x"), path));
    EXPECT_EQ(mode(), 0600u);
    ::umask(oldMask);
    EXPECT_EQ(readStoredPassword(path).text, QStringLiteral("x"));
}

TEST(StoredPassword, ReadOnlyFileIsNotReplaced) {
    // Root can write whatever the permission bits say, so the refusal could not be observed.
    if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    QTemporaryDir dir;
    const QString path = dir.filePath("ZR7PW.DAT");
    ASSERT_TRUE(writePassword(QStringLiteral("abc"), path));
    // With the owner able only to read, the next write must fail and the old record must stay
    // readable.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    EXPECT_FALSE(writePassword(QStringLiteral("x"), path));
    EXPECT_EQ(readStoredPassword(path).text, QStringLiteral("abc"));
}

}  // namespace
