/*
 * Checks the platform helpers for text and files: Basic-style number, date, Val and Str
 * formatting, rounding into 16 bits, Shift-JIS conversion, and RecordFile's fixed-length records
 * with their readers and writers. The FullDisk fixture limits file size for this process so that
 * writes fail part way, and the tests then check that each file on disk keeps its old bytes.
 */
#include "platform/BasicFormat.h"
#include "platform/RecordFile.h"
#include "platform/Text.h"

#include "support/DiskFull.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace zr750;

namespace {

TEST(BasicFormat, NumberPatterns) {
    struct Case {
        double v;
        const char *pattern;
        const char *text;
    };
    // Patterns round half away from zero, so 2.25 gives 2.3 and -2.25 gives -2.3, and 0.15 gives
    // 0.2 even though the double lies just below the half; a pattern of only '#' shows nothing for
    // 0.4.
    const Case cases[] = {
        {123.4, "###0.0", "123.4"},
        {0, "###0.0", "0.0"},
        {-0.5, "###0.0", "-0.5"},
        {0.05, "##0.00", "0.05"},
        {-0.05, "##0.00", "-0.05"},
        {1.234, "#0.000", "1.234"},
        {5, "#00", "05"},
        {125, "#00", "125"},
        {0, "#00", "00"},
        {2.25, "###0.0", "2.3"},
        {-2.25, "###0.0", "-2.3"},
        {0.15, "###0.0", "0.2"},
        {1234.5, "0", "1235"},
        {0.4, "#", ""},
        {9999.9, "###0.0", "9999.9"},
    };
    for (const auto &c : cases) EXPECT_EQ(fmt::number(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
    EXPECT_EQ(fmt::decimals(-5, 0), "-5");
    EXPECT_EQ(fmt::decimals(12.5, 2), "12.50");
}

TEST(BasicFormat, ValAndStr) {
    struct Case {
        const char *text;
        double v;
    };
    // Val reads the leading numeric text, passes over spaces inside it, stops at the first other
    // character and gives 0 when nothing is read; an exponent with no digits is dropped, and &H
    // hex is taken as 16 bits, so FFFB gives -5.
    const Case cases[] = {
        {"", 0},      {"12", 12},  {" 1 2 ", 12}, {"-5", -5},     {"12.5abc", 12.5},
        {"abc", 0},   {".5", 0.5}, {"-", 0},      {"&HFFFB", -5}, {"&h10", 16},
        {"1e2", 100}, {"3E", 3},   {"+7", 7},     {"0.05", 0.05}, {"-0.0", 0},
    };
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(fmt::Val(c.text), c.v) << c.text;
    // Str puts a space in front of a value that is not negative, where a minus sign would
    // otherwise stand.
    EXPECT_EQ(fmt::Str(5), " 5");
    EXPECT_EQ(fmt::Str(-5), "-5");
}

TEST(BasicFormat, RoundingToInt16TiesToEven) {
    struct Case {
        double v;
        std::optional<int16_t> r;
    };
    // Ties go to the even integer, so 2.5 gives 2 and -3.5 gives -4; 32767.5 rounds to 32768,
    // which is out of range and gives no result, while -32768.5 rounds to -32768 and fits.
    const Case cases[] = {{0.5, 0},           {1.5, 2},
                          {2.5, 2},           {-2.5, -2},
                          {-3.5, -4},         {1234.4, 1234},
                          {32767.4, 32767},   {32767.5, std::nullopt},
                          {-32768.5, -32768}, {-32769, std::nullopt}};
    for (const auto &c : cases) EXPECT_EQ(fmt::toInt16(c.v), c.r) << c.v;
}

TEST(BasicFormat, DateTimePatterns) {
    const QDateTime afternoon(QDate(2026, 3, 7), QTime(15, 5, 9));
    const QDateTime midnight(QDate(2026, 12, 31), QTime(0, 0, 0));
    const QDateTime noon(QDate(2026, 1, 1), QTime(12, 30, 0));
    // Here n is the minute, and with AM/PM present h counts on a 12-hour clock, so midnight shows
    // as 12 AM.
    EXPECT_EQ(fmt::dateTime(afternoon, "h:n:s AM/PM"), "3:5:9 PM");
    EXPECT_EQ(fmt::dateTime(midnight, "h:n:s AM/PM"), "12:0:0 AM");
    EXPECT_EQ(fmt::dateTime(noon, "h:n:s AM/PM"), "12:30:0 PM");
    EXPECT_EQ(fmt::dateTime(afternoon, "yyyy/m/d"), "2026/3/7");
    EXPECT_EQ(fmt::dateTime(afternoon, "yymmdd_"), "260307_");
    EXPECT_EQ(fmt::dateTime(afternoon, "hhmm"), "1505");
    EXPECT_EQ(fmt::dateTime(midnight, "hhmm"), "0000");
}

TEST(ShiftJis, Cp932MappingAndLengths) {
    EXPECT_EQ(text::toSjis(QStringLiteral("ｸﾘｱ")), QByteArray("\xB8\xD8\xB1"));
    EXPECT_EQ(text::toSjis(QStringLiteral("警報")), QByteArray("\x8C\x78\x95\xF1"));
    // Backslash and tilde stay single ASCII bytes in both directions.
    EXPECT_EQ(text::toSjis(QStringLiteral("a\\b~")), QByteArray("a\\b~"));
    EXPECT_EQ(text::fromSjis(QByteArray("\x5C\x7E")), QStringLiteral("\\~"));
    // Two full-width characters take two bytes each and the two digits take one each, 6 in all.
    EXPECT_EQ(text::sjisLength(QStringLiteral("機器01")), 6);
    EXPECT_EQ(text::fromSjis(QByteArray("\x81")), std::nullopt);  // a lead byte with nothing after it
}

TEST(RecordFile, RecordsLittleEndianAndCountedText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("T.DAT");
    // Records are 8 bytes long and numbered from 1; writing record 2 first leaves record 1 as
    // zeros, and the three values are stored little-endian.
    RecordFile f(path, 8);
    RecordWriter w(8);
    w.int16(1).int16(-2).int16(0x1234);
    ASSERT_TRUE(f.write(2, w.bytes()));
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), QByteArray(8, '\0') + QByteArray("\x01\x00\xFE\xFF\x34\x12\x00\x00", 8));
    raw.close();
    EXPECT_EQ(f.recordCount(), 2);
    // Record 3 would lie past the end of the 16-byte file.
    EXPECT_FALSE(f.read(3).has_value());
    RecordReader r(*f.read(2));
    EXPECT_EQ(r.int16(), 1);
    EXPECT_EQ(r.int16(), -2);
    EXPECT_EQ(r.int16(), 0x1234);

    RecordWriter t(8);
    EXPECT_TRUE(t.countedText(QStringLiteral("ｱｲｳ")));
    // countedText writes a 2-byte count of Shift-JIS bytes followed by the bytes, so three
    // half-width characters give a count of 3 and use 5 bytes.
    EXPECT_EQ(t.bytes().left(5), QByteArray("\x03\x00\xB1\xB2\xB3", 5));
    EXPECT_FALSE(t.countedText(QStringLiteral("長い")));  // 2 + 4 bytes do not fit in the 3 left
    RecordReader back(t.bytes());
    EXPECT_EQ(back.countedText(), QStringLiteral("ｱｲｳ"));
    // The count 0x40 asks for 64 bytes where only 2 remain.
    RecordReader bad(QByteArray("\x40\x00xx", 4));
    EXPECT_EQ(bad.countedText(), std::nullopt);  // count runs past the record
}

TEST(RecordFile, WriteAllReplacesWholeAndFailsCleanly) {
    QTemporaryDir dir;
    RecordFile f(dir.filePath("A.DAT"), 4);
    // Twelve bytes make three whole records of 4.
    EXPECT_TRUE(f.writeAll(QByteArray(12, 'x')));
    EXPECT_EQ(f.recordCount(), 3);
    EXPECT_FALSE(f.writeAll(QByteArray(5, 'x')));  // not whole records
    RecordFile nowhere(dir.filePath("missing/A.DAT"), 4);
    EXPECT_FALSE(nowhere.writeAll(QByteArray(4, 'x')));
    EXPECT_FALSE(nowhere.write(1, QByteArray(4, 'x')));
}

// A disk that fills up half way through a write, made with a file-size limit on this process.
class FullDisk : public ::testing::Test {
protected:
    static constexpr qint64 kLimit = 2048;
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void fill() { ASSERT_TRUE(disk_.fill(0, kLimit)); }
    QByteArray bytesOf(const QString &name) {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QTemporaryDir dir_;
    test::DiskFull disk_;
};

TEST_F(FullDisk, WholeFileWriteFailsAndKeepsTheOldFile) {
    const QByteArray old(4096, 'o');
    RecordFile f(dir_.filePath("ZR7NAME.DAT"), 128);
    ASSERT_TRUE(f.writeAll(old));
    fill();
    // 4096 bytes cannot fit under the 2048-byte limit, so writeAll fails and the old contents stay
    // whole.
    EXPECT_FALSE(f.writeAll(QByteArray(4096, 'n')));
    EXPECT_EQ(bytesOf("ZR7NAME.DAT"), old);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"ZR7NAME.DAT"});  // no temporary left

    RecordFile fresh(dir_.filePath("ZR7TYPE.DAT"), 128);  // a first start on a full disk
    EXPECT_FALSE(fresh.writeAll(QByteArray(4096, 't')));
    EXPECT_FALSE(fresh.exists());
}

TEST_F(FullDisk, RecordWriteAndAppendLeaveNoPart) {
    RecordFile f(dir_.filePath("R.DAT"), 1000);
    ASSERT_TRUE(f.write(1, QByteArray(1000, 'a')));
    ASSERT_TRUE(appendWhole(dir_.filePath("H.txt"), QByteArray(1500, 'h')));
    fill();
    EXPECT_FALSE(f.write(3, QByteArray(1000, 'c')));  // would end at 3000
    EXPECT_EQ(bytesOf("R.DAT"), QByteArray(1000, 'a'));
    // The 1500 bytes already there plus 1000 would reach 2500, past 2048, so nothing is appended;
    // 500 more ends at 2000 and fits.
    EXPECT_FALSE(appendWhole(dir_.filePath("H.txt"), QByteArray(1000, 'i')));
    EXPECT_EQ(bytesOf("H.txt"), QByteArray(1500, 'h'));
    EXPECT_TRUE(appendWhole(dir_.filePath("H.txt"), QByteArray(500, 'j')));  // what fits still goes
    EXPECT_EQ(bytesOf("H.txt").size(), 2000);
}

TEST(RecordFile, OnlyRegularFilesAreOpened) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("ZR7INIT.DAT");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    RecordFile f(fifo, 8);
    EXPECT_EQ(f.read(1), std::nullopt);  // would block for a writer if opened
    EXPECT_EQ(f.recordCount(), std::nullopt);
    EXPECT_FALSE(f.write(1, QByteArray(8, 'x')));
    EXPECT_FALSE(appendWhole(fifo, "x"));
    EXPECT_EQ(RecordFile(dir.path(), 8).read(1), std::nullopt);  // a folder
}

}  // namespace
