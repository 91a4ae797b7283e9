/*
 * Tests how controller settings become text files and go back into the tables, and how they are
 * copied between units. unitFileBytes and allUnitsFileBytes render SettingsTables as one signed
 * 16-bit value per line. parseValues turns such text back into values, and applyUnitFile or
 * applyAllUnitsFile store them only when the count is exact. readRegularFile and writeWholeFile
 * handle the files on disk, and the copy functions move settings between units, either in the
 * tables or through scripted units on a transfer line.
 */
#include "settings/SettingsCopy.h"
#include "admin/SettingsFile.h"
#include "settings/DataInit.h"
#include "settings/support/SettingsLine.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <sys/stat.h>

using namespace zr750;
using namespace zr750::test;

namespace {

// Tables filled by Datainitial with an empty unit spec; the file bytes of this baseline are pinned
// below.
std::unique_ptr<SettingsTables> defaults() {
    auto t = std::make_unique<SettingsTables>();
    Datainitial(*t, UnitSpecTable{});
    return t;
}

// A hex digest, so a whole file can be pinned in one comparison.
QByteArray sha256(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

TEST(SettingsFile, BytesOfTheDefaults) {
    const auto t = defaults();
    const QByteArray one = unitFileBytes(*t, 0);
    // 1843 newlines, one line per value. Each line is the value, a space and CR LF, with a leading
    // space in place of the minus sign for values that are not negative.
    EXPECT_EQ(one.count('\n'), 1843);
    EXPECT_EQ(one.size(), 9349);
    EXPECT_EQ(sha256(one), "e07c2316d205924c6230833e39ef51281ae6c0e6a54b068d5139e07fcfc21374");
    const QList<QByteArray> rows = one.split('\n');
    EXPECT_EQ(rows[0], " 0 \r");
    EXPECT_EQ(rows[1600], " 25 \r");    // P of block 0
    EXPECT_EQ(rows[1800], " 1370 \r");  // a scale top of input range 0
    EXPECT_EQ(rows[1801], "-200 \r");

    const struct {
        int units;
        int size;
        const char *sha;
    } all[] = {
        {1, 296533, "c63adea8e51913035500bf20d3ae2e342ba29f722798bfec4f30106849fc43c4"},
        {10, 297298, "06ba0c7b2ccba24d811e798347dc60cc1d0ee9adb2841480357dd15c310d9644"},
        {32, 299168, "5f80e5e4d802e897e1f097f898eb3a1a55009eb34139012bcdace6e2954b5814"},
    };
    // All-units files are a fixed 58496 lines plus 15 per unit: 1 unit gives 58511 lines and 32
    // units give 58976.
    for (const auto &a : all) {
        const QByteArray bytes = allUnitsFileBytes(*t, a.units);
        EXPECT_EQ(bytes.count('\n'), 58496 + 15 * a.units);
        EXPECT_EQ(bytes.size(), a.size) << a.units;
        EXPECT_EQ(sha256(bytes), a.sha) << a.units;
    }
}

TEST(SettingsFile, ValuesAtTheEndsOf16Bits) {
    auto t = std::make_unique<SettingsTables>();
    t->StepTable[0][0][0][0] = -32768;
    t->StepTable[0][0][0][1] = -1;
    t->StepTable[0][0][0][3] = 32767;
    // The field left at zero sits between -1 and 32767, and both extremes are written in full
    // without clamping.
    EXPECT_TRUE(unitFileBytes(*t, 0).startsWith("-32768 \r\n-1 \r\n 0 \r\n 32767 \r\n"));
}

TEST(SettingsFile, RoundTripIntoAnotherUnit) {
    auto t = defaults();
    for (int p = 0; p < kPatterns; ++p)
        for (int s = 0; s < kSteps; ++s)
            for (int f = 0; f < kStepFields; ++f) t->StepTable[2][p][s][f] = int16_t(p * 1000 + s * 20 + f - 300);
    t->TsBlockTable[2][15][1] = 77;
    t->param(71, 2) = 5;
    t->param(31, 2) = -9;
    const QByteArray saved = unitFileBytes(*t, 2);
    const auto values = parseValues(saved);
    ASSERT_TRUE(values);
    ASSERT_TRUE(applyUnitFile(*t, 5, *values));
    // Unit 5's file matching unit 2's byte for byte shows that every value landed in its matching
    // field.
    EXPECT_EQ(unitFileBytes(*t, 5), saved);
    EXPECT_EQ(t->StepTable[5], t->StepTable[2]);
    EXPECT_EQ(t->TsBlockTable[5][15][1], 77);
}

TEST(SettingsFile, TheRepeatCountBesideStepNineWins) {
    auto t = std::make_unique<SettingsTables>();
    auto values = *parseValues(unitFileBytes(*t, 0));
    // Each step of pattern 0 carries a copy of the repeat count at index 16*s+14. They are set to
    // 1 through 10, and only step 9's value, 10, reaches PatternTable.
    for (int s = 0; s < kSteps; ++s) values[size_t(16 * s + 14)] = int16_t(s + 1);  // pattern 0's Rep copies
    ASSERT_TRUE(applyUnitFile(*t, 0, values));
    EXPECT_EQ(t->PatternTable[0][0][0], 10);
}

TEST(SettingsFile, StrictValuesAndExactCounts) {
    // One value per line, where LF, CR LF or a lone CR ends a line. Spaces and tabs around a value
    // are dropped, and a plus sign or leading zeros are allowed. The whole input is rejected for
    // any of these: a letter, a decimal point, a value outside -32768 to 32767, a blank line,
    // empty input, a byte order mark, a second number on one line, or a lone minus sign.
    EXPECT_EQ(parseValues("+5\n007\n\t-3 \r 4"), (std::vector<int16_t>{5, 7, -3, 4}));
    for (const char *bad : {"12a\r\n", "1.5\r\n", "32768\r\n", "-32769\r\n", "1,2\r\n", "1\r\n\r\n2\r\n", "", "\r\n",
                            "\xEF\xBB\xBF"
                            "1\r\n",
                            "1 2\r\n", "-\r\n"})
        EXPECT_FALSE(parseValues(QByteArray(bad))) << bad;

    auto t = defaults();
    // Copied before the refused applies, so the memcmp below can show they changed nothing.
    const auto before = *t;
    std::vector<int16_t> v(kUnitFileValues, 1);
    v.pop_back();
    EXPECT_FALSE(applyUnitFile(*t, 0, v));
    v.push_back(1);
    v.push_back(1);
    EXPECT_FALSE(applyUnitFile(*t, 0, v));
    // 7 values beyond 58496 + 15*3 is not a whole number of units, and 58496 alone holds no unit's
    // fixed settings; both are refused.
    EXPECT_FALSE(applyAllUnitsFile(*t, std::vector<int16_t>(58496 + 15 * 3 + 7, 1)));
    EXPECT_FALSE(applyAllUnitsFile(*t, std::vector<int16_t>(58496, 1)));
    // Compares the whole tables byte for byte: a refused apply leaves no partial change.
    EXPECT_TRUE(0 == std::memcmp(&before, t.get(), sizeof before));

    // An all-units file carries the fixed-value settings of as many units as it says, whatever
    // UnitCount is now.
    EXPECT_EQ(allUnitsFixedCount(58496 + 15 * 10), 10);
    EXPECT_TRUE(applyAllUnitsFile(*t, std::vector<int16_t>(58496 + 15 * 10, 3)));
    EXPECT_EQ(t->param(31, 9), 3);  // D of unit 9
    // Units past the tenth keep their earlier values.
    EXPECT_EQ(t->param(31, 10), before.param(31, 10));
    EXPECT_EQ(t->param(15, 31), 3);  // C of every unit
}

TEST(SettingsFile, OnlyRegularFilesAreReadAndAFailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    // A directory is not a regular file, so reading it fails.
    EXPECT_FALSE(readRegularFile(dir.path()));
    const QString fifo = dir.filePath("fifo.dat");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(readRegularFile(fifo));  // returns at once instead of waiting for a writer
    EXPECT_FALSE(readRegularFile(dir.filePath("missing.dat")));

    const QString path = dir.filePath("unit.dat");
    ASSERT_TRUE(writeWholeFile(path, "old\r\n"));
    EXPECT_EQ(*readRegularFile(path), "old\r\n");
    // Neither failed write disturbs unit.dat, as the read after them shows.
    EXPECT_FALSE(writeWholeFile(dir.path(), "x"));  // a folder is never replaced
    EXPECT_FALSE(writeWholeFile(dir.filePath("no/such/folder/unit.dat"), "x"));
    EXPECT_EQ(*readRegularFile(path), "old\r\n");
}

TEST(SettingsCopy, InTheTables) {
    auto t = std::make_unique<SettingsTables>();
    for (int code = 0; code < kParamCodes; ++code) t->param(code, 2) = int16_t(code + 100);
    t->StepTable[2][3][4][5] = 45;
    t->PatternTable[2][3][0] = 8;
    t->TsBlockTable[2][15][0] = 15;
    t->PidBlockTable[2][9][4] = 94;
    copyWholeUnit(*t, 2, 5);
    for (int code = 0; code < kParamCodes; ++code) {
        // copyWholeUnit copies parameter codes 0 to 62, 70 and 71; every other code in unit 5
        // stays 0.
        const bool copied = code <= 62 || code == 70 || code == 71;
        EXPECT_EQ(t->param(code, 5), copied ? code + 100 : 0) << code;
    }
    EXPECT_EQ(t->StepTable[5][3][4][5], 45);
    EXPECT_EQ(t->PatternTable[5][3][0], 8);
    EXPECT_EQ(t->TsBlockTable[5][15][0], 15);
    EXPECT_EQ(t->PidBlockTable[5][9][4], 94);
    EXPECT_EQ(t->param(5, 4), 0);  // other units untouched

    // One pattern's steps to another pattern; the repeat count and chain stay.
    FilecopyallPRG(*t, 2, 6, 3, 7);
    EXPECT_EQ(t->StepTable[6][7][4][5], 45);
    // The steps of unit 2's pattern 3 land in unit 6's pattern 7, but that pattern's repeat count
    // stays 0 instead of taking the source's 8.
    EXPECT_EQ(t->PatternTable[6][7][0], 0);
}

// Controller to controller on scripted units.
TEST(SettingsCopy, BetweenControllers) {
    {
        SettingsLine f;
        f.values[{0, 0x1234}] = 321;
        int redraws = 0;
        // runTask drives the copy to the end; the callback counts redraws, which must happen once.
        const auto r = runTask(copyBetweenUnits(*f.state, *f.transfer, 0, 1, [&] { ++redraws; }));
        EXPECT_TRUE(r.sentAny);
        EXPECT_EQ(r.received.failed + r.sent.failed, 0);
        EXPECT_EQ(redraws, 1);
        EXPECT_EQ(f.progress, 2 * 1933);
        qsizetype writesToOne = 0, readsOfOne = 0;
        bool written = false;
        for (const auto &req : f.peer->requests) {
            const auto q = parseRequest(req);
            writesToOne += q.unit == 1 && q.command == 'P';
            readsOfOne += q.unit == 0 && q.command == ' ' && q.code >= 0x1000;
            // The value is the four hex digits at characters 8 to 11 of the request: 321 is
            // 0x0141.
            if (q.unit == 1 && q.code == 0x1234 && q.command == 'P') written = req.mid(8, 4) == "0141";
        }
        EXPECT_EQ(readsOfOne, 1600 + 182);  // the step and block reads of the source
        EXPECT_EQ(writesToOne, 1843 + 2);   // and the two service sequences' first writes
        EXPECT_TRUE(written);
    }
    {  // A source item that did not arrive: nothing at all goes to the destination.
        SettingsLine f;
        // One silent source item makes that read fail.
        f.special[{0, 0x2301}] = FakeUnits::Answer::Silent;
        // Unit 1's steps in the local tables must also stay as they were.
        const auto before = f.state->settings.StepTable[1];
        const auto r = runTask(copyBetweenUnits(*f.state, *f.transfer, 0, 1));
        EXPECT_FALSE(r.sentAny);
        EXPECT_EQ(r.received.failed, 1);
        for (const auto &req : f.peer->requests) EXPECT_NE(parseRequest(req).command, 'P');
        EXPECT_EQ(f.state->settings.StepTable[1], before);
    }
    {  // No destination: the source was read, nothing is written.
        SettingsLine f;
        // Unit -1 is out of range and is reported as a range error.
        const auto r = runTask(copyBetweenUnits(*f.state, *f.transfer, 0, -1));
        EXPECT_TRUE(r.rangeError);
        EXPECT_FALSE(r.sentAny);
        // Bit 0 is set: source unit 0 was marked as read even though nothing was written.
        EXPECT_EQ(f.state->line.SettingsReadMask, 1u);
    }
    {  // A dead destination is counted, not reported as a success.
        SettingsLine f;
        f.deadUnits << 1;
        const auto r = runTask(copyBetweenUnits(*f.state, *f.transfer, 0, 1));
        // Each of the 1843 writes to the dead unit is counted as failed.
        EXPECT_EQ(r.sent.failed, 1843);
    }
}

}  // namespace
