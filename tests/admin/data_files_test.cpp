/*
 * Checks the fixed-record layouts of the unit-name and unit-spec files by saving, reading back raw
 * bytes and loading again. The name file holds 32 records of 128 bytes. In each record every text
 * is a little-endian 16-bit byte count followed by its Shift-JIS bytes, and the rest of the record
 * is zero bytes. The spec file holds 32 records of 16 bytes, each made of eight little-endian
 * 16-bit fields. Loading counts broken or missing records in badRecords and keeps the default
 * value for each of them.
 */
#include "support/Files.h"
#include "admin/UnitNameFile.h"
#include "admin/UnitSpecFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace zr750;
using namespace zr750::test;

namespace {

TEST(NameFile, DefaultRecordBytes) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7NAME.DAT");
    ASSERT_TRUE(saveUnitNames(defaultUnitNames(), p));
    const QByteArray all = fileBytes(p);
    // 32 records of 128 bytes each gives 4096 bytes, even for default names.
    ASSERT_EQ(all.size(), 32 * 128);
    // "機器番号0" is 9 bytes in Shift-JIS; then eight "TSn" of 3 bytes, each behind its count.
    QByteArray expect = QByteArray("\x09\x00", 2) + QByteArray(
                                                        "\x8B\x40\x8A\xED\x94\xD4\x8D\x86"
                                                        "0");
    for (int k = 1; k <= 8; ++k) expect += QByteArray("\x03\x00", 2) + "TS" + QByteArray::number(k);
    // 2 + 9 bytes for the unit name, plus 8 × (2 + 3) bytes for the time-signal names, gives 51.
    ASSERT_EQ(expect.size(), 51);
    EXPECT_EQ(all.left(128), expect + QByteArray(128 - 51, '\0'));
    // Record 31 starts at 31 × 128 = 3968. Its name ends in the two digits "31", so the count is
    // 10 (0x0A) instead of 9.
    EXPECT_EQ(all.mid(31 * 128, 12), QByteArray("\x0A\x00\x8B\x40\x8A\xED\x94\xD4\x8D\x86"
                                                "31",
                                                12));
    const auto back = loadUnitNames(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->badRecords, 0);
    EXPECT_EQ(back->names[31].Name, QStringLiteral("機器番号31"));
    EXPECT_EQ(back->names[4].TsName[7], QStringLiteral("TS8"));
}

// Twelve full-width characters take 24 Shift-JIS bytes. Nine such texts need 9 × (2 + 24) = 234
// bytes, which cannot fit in 128.
TEST(NameFile, TooLongForARecordFailsAndLeavesTheFile) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7NAME.DAT");
    ASSERT_TRUE(saveUnitNames(defaultUnitNames(), p));
    const QByteArray before = fileBytes(p);
    auto names = defaultUnitNames();
    const QString twelve = QStringLiteral("あいうえおかきくけこさし");
    names[3].Name = twelve;
    for (auto &ts : names[3].TsName) ts = twelve;
    EXPECT_FALSE(saveUnitNames(names, p));
    // The failed save must leave the earlier file byte for byte.
    EXPECT_EQ(fileBytes(p), before);
    names[3].Name.clear();  // an empty name is a zero count
    for (auto &ts : names[3].TsName) ts = QStringLiteral("TS");
    ASSERT_TRUE(saveUnitNames(names, p));
    // Record 3 now begins with a zero count for the name, followed by the first time-signal count
    // of 2.
    EXPECT_EQ(fileBytes(p).mid(3 * 128, 4), QByteArray("\x00\x00\x02\x00", 4));
}

TEST(NameFile, CorruptRecordKeepsItsDefaults) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7NAME.DAT");
    auto names = defaultUnitNames();
    names[0].Name = QStringLiteral("炉1");
    names[1].Name = QStringLiteral("炉2");
    ASSERT_TRUE(saveUnitNames(names, p));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(128);
    // A count of 127 needs 2 + 127 bytes, one more than the 128-byte record holds.
    f.write(QByteArray("\x7F\x00", 2));  // a count that runs past the record
    f.resize(20 * 128);                  // and the file cut short
    f.close();
    const auto back = loadUnitNames(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->names[0].Name, QStringLiteral("炉1"));
    EXPECT_EQ(back->names[1].Name, QStringLiteral("機器番号1"));
    EXPECT_EQ(back->names[25].Name, QStringLiteral("機器番号25"));
    // Record 1 is broken, and cutting the file to 20 records drops records 20 to 31, which are 12
    // more.
    EXPECT_EQ(back->badRecords, 1 + 12);
    // A file that does not exist gives no result at all rather than a table of defaults.
    EXPECT_EQ(loadUnitNames(dir.filePath("none.DAT")), std::nullopt);
}

TEST(TypeFile, BytesRoundTripAndBadRecords) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7TYPE.DAT");
    UnitSpecTable specs{};
    specs[1] = {6, 1, 13, 0, 2, 0, 0, 0};
    ASSERT_TRUE(saveUnitSpecs(specs, p));
    const QByteArray all = fileBytes(p);
    // 32 records of 16 bytes each gives 512 bytes.
    ASSERT_EQ(all.size(), 32 * 16);
    EXPECT_EQ(all.left(16), QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF", 16));
    // The eight fields 6, 1, 13, 0, 2, 0, 0, 0 are stored low byte first, so 13 becomes 0D 00.
    EXPECT_EQ(all.mid(16, 16), QByteArray("\x06\x00\x01\x00\x0D\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00", 16));
    auto back = loadUnitSpecs(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->specs, specs);
    EXPECT_EQ(back->badRecords, 0);

    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(16);
    f.write(QByteArray("\x40\x00", 2));  // input range 64 is not in the list
    f.close();
    back = loadUnitSpecs(p);
    // The rejected record falls back to a default-constructed record and is counted once in
    // badRecords.
    EXPECT_EQ(back->specs[1], UnitSpecRecord{});
    EXPECT_EQ(back->badRecords, 1);
}

}  // namespace
