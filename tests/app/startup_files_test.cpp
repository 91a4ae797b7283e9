/*
 * Checks the start-up files at byte level with GoogleTest. The tests write the 8-byte ZR7INIT.DAT
 * connection file and read it back, and list the contents its loader refuses. They check the alarm
 * history file's name and the header that replaces any earlier content. They also check the
 * defaults Datainitial fills in from each unit's input range while keeping values already read.
 */
#include "support/Files.h"
#include "settings/DataInit.h"
#include "state/ConnectionSettings.h"
#include "monitor/HistoryFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace zr750;
using namespace zr750::test;

namespace {

TEST(InitFile, BytesAndRoundTrip) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7INIT.DAT");
    ASSERT_TRUE(saveConnectionSettings({8, 2, 3, 1}, p));
    // The file holds four little-endian 16-bit fields in the given order: 8 is written as 08 00, 2
    // as 02 00, and so on.
    EXPECT_EQ(fileBytes(p), QByteArray("\x08\x00\x02\x00\x03\x00\x01\x00", 8));
    EXPECT_EQ(loadConnectionSettings(p), (ConnectionSettings{8, 2, 3, 1}));
}

TEST(InitFile, UnreadableContentIsRefused) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ZR7INIT.DAT");
    EXPECT_EQ(loadConnectionSettings(p), std::nullopt);  // missing
    // Each case breaks one field: 0 and 33 units are refused, and so are port 8, speed 4 and
    // start-up read 2, while the round trip above shows port 2, speed 3 and read 1 accepted.
    const QByteArray cases[] = {
        QByteArray("\x01\x00\x00\x00", 4),                  // short
        QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00", 8),  // 0 units
        QByteArray("\x21\x00\x00\x00\x00\x00\x00\x00", 8),  // 33 units
        QByteArray("\x01\x00\x08\x00\x00\x00\x00\x00", 8),  // COM9
        QByteArray("\x01\x00\x00\x00\x04\x00\x00\x00", 8),  // fifth speed
        QByteArray("\x01\x00\x00\x00\x00\x00\x02\x00", 8),  // start-up read 2
    };
    for (const auto &b : cases) {
        writeBytes(p, b);
        // The failing case's hex is printed with the failure.
        EXPECT_EQ(loadConnectionSettings(p), std::nullopt) << b.toHex().constData();
    }
}

TEST(HistoryFile, NameAndHeaderBytes) {
    // The name does not zero-pad the month, day, hour or minute.
    EXPECT_EQ(historyFileName(QDateTime(QDate(2024, 3, 7), QTime(9, 5))), "His_2024_3_7_9_5.txt");
    EXPECT_EQ(historyFileName(QDateTime(QDate(2026, 12, 31), QTime(23, 59))), "His_2026_12_31_23_59.txt");
    QTemporaryDir dir;
    const QString p = dir.filePath("h.txt");
    writeBytes(p, "old content that must go");
    ASSERT_TRUE(writeHistoryHeader(p, QDateTime(QDate(2024, 3, 7), QTime(9, 5))));
    // The header pads the date to 2024/03/07 and ends its lines in CRLF; the old content is
    // replaced, not appended to.
    EXPECT_EQ(fileBytes(p), QByteArray("\"ZR-750 Alarm History\",\"    Data  : \",\"2024/03/07\"\r\n"
                                       "\"Time\",\"Channel\",\"Contain\"\r\n"));
    // A missing folder makes the write fail; the folder is not created.
    EXPECT_FALSE(writeHistoryHeader(dir.filePath("no/such/folder/h.txt"), QDateTime::currentDateTime()));
}

TEST(DataInitial, DefaultsFollowEachUnitsInputRange) {
    // Every unit except 5 and 31 keeps input range 0, so the three checked units get three
    // different sets of range defaults.
    UnitSpecTable specs{};
    specs[5].InputRange = 6;
    specs[31].InputRange = 31;
    SettingsTables s;
    // Values read from a unit before a new specification is registered must survive: the unit is still
    // marked as read, and a send would write zeros in their place.
    s.StepTable[3][2][1][0] = 99;
    s.TsBlockTable[3][12][1] = 77;
    s.param(0x3F, 3) = 4;
    s.PidBlockTable[3][0][0] = 12;
    Datainitial(s, specs);
    EXPECT_EQ(s.StepTable[3][2][1][0], 99);
    EXPECT_EQ(s.TsBlockTable[3][12][1], 77);
    EXPECT_EQ(s.param(0x3F, 3), 4);
    // Unit 3's PID entry is not kept like its StepTable, TsBlockTable and 0x3F values: the 12
    // gives way to 25.
    EXPECT_EQ(s.PidBlockTable[3][0][0], 25);  // a listed default is set
    EXPECT_EQ(s.param(0x02, 0), 25);
    EXPECT_EQ(s.param(0x47, 31), 1);
    EXPECT_EQ(s.param(0x27, 0), 1370);
    // Range 0 gives 1370 and −200, range 6 gives 8500 and −1999 for unit 5, and range 31 gives
    // 1560 and −320 for unit 31.
    EXPECT_EQ(s.param(0x2D, 0), -200);
    EXPECT_EQ(s.param(0x2A, 5), 8500);
    EXPECT_EQ(s.param(0x2B, 5), -1999);
    EXPECT_EQ(s.param(0x2C, 31), 1560);
    EXPECT_EQ(s.param(0x28, 31), -320);
    EXPECT_EQ(s.PidBlockTable[17][9], (std::array<int16_t, 5>{25, 200, 50, 50, 10}));
    EXPECT_EQ(s.OutputBlockTable[17][9], (std::array<int16_t, 5>{100, 0, 100, 0, 0}));
}

}  // namespace
