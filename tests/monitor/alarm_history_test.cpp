/*
 * Checks AlarmHistory.AlarmChk, which compares a unit's alarm word (monitor 0x86) and its TS word
 * (0x87) with the state it saw before. For each change it appends a quoted CRLF line to the
 * history file, fills the next row of a 100-row ring in AppState and emits rowWritten and
 * eventWritten. The fixture uses a file in a temporary directory, a fixed clock so times are
 * predictable, and scripted prompts that record every message shown.
 */
#include "monitor/AlarmHistory.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace zr750;

namespace {

struct HistoryFixture {
    QTemporaryDir dir;
    AppState state;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(15, 5, 9))};
    Services services{prompts, clock};
    AlarmHistory history{state, services};
    QList<int> rows;
    QStringList passedOn;  // what eventWritten hands to the publisher

    HistoryFixture() {
        state.HistoryFilePath = dir.filePath("His.txt");
        // Records the row number of each rowWritten signal; row numbers start at 1.
        QObject::connect(&history, &AlarmHistory::rowWritten, [this](int r) { rows << r; });
        QObject::connect(
            &history, &AlarmHistory::eventWritten,
            [this](const QDateTime &t, int u, const QString &name, const QString &kind, bool on, const QString &text) {
                passedOn << QStringLiteral("%1 %2 %3 %4 %5 %6")
                                .arg(t.toString(Qt::ISODate))
                                .arg(u)
                                .arg(name, kind)
                                .arg(on ? "on" : "off", text);
            });
    }
    // Sets both words of the unit, then runs one check, as a poll would.
    void words(int unit, int16_t alarm, int16_t ts) {
        state.line.MonitorTable(0x86, unit) = alarm;
        state.line.MonitorTable(0x87, unit) = ts;
        history.AlarmChk(unit);
    }
    QByteArray file() const {
        // Returns empty when the file cannot be opened.
        QFile f(state.HistoryFilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST(AlarmHistory, SwitchOnAndOffLinesExactBytes) {
    HistoryFixture f;
    f.state.UnitNames[2].Name = QStringLiteral("炉2");
    f.words(2, 0x04, 0);
    // An alarm that stays on writes nothing more.
    f.words(2, 0x04, 0);  // stays on: nothing more
    f.clock.set(QDateTime(QDate(2026, 3, 7), QTime(0, 0, 5)));
    f.words(2, 0, 0);
    // The expected bytes quote the time in 12-hour form without zero padding, with hour 0 shown as
    // 12, followed by the unit name and the message.
    const QByteArray on =
        "\"3:5:9 PM\",\"\x98\x46\x32\",\""
        "\x8C\x78\x95\xF1\x82\x50(\xCA\xDF\xC0\xB0\xDD\xB4\xDD\xC4\xDE)"
        "\x82\xCC\x8F\x6F\x97\xCD\x8F\xF3\x91\xD4\x82\xAA"
        "ON"
        "\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81\x42\"\r\n";
    const QByteArray off =
        "\"12:0:5 AM\",\"\x98\x46\x32\",\""
        "\x8C\x78\x95\xF1\x82\x50(\xCA\xDF\xC0\xB0\xDD\xB4\xDD\xC4\xDE)"
        "\x82\xCC\x8F\x6F\x97\xCD\x8F\xF3\x91\xD4\x82\xAA"
        "OFF"
        "\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81\x42\"\r\n";
    EXPECT_EQ(f.file(), on + off);
    EXPECT_EQ(f.rows, (QList<int>{1, 2}));
    EXPECT_EQ(f.state.HistoryRows[0][0], "2026/3/7");
    EXPECT_EQ(f.state.HistoryRows[1][1], "12:0:5 AM");
    EXPECT_EQ(f.state.HistoryRows[1][2], QStringLiteral("炉2"));
    // The same events, with the time the file's lines were made from, go to whoever publishes them.
    EXPECT_EQ(f.passedOn,
              (QStringList{QStringLiteral("2026-03-07T15:05:09 2 炉2 Alarm1 on ") + historyMessage("Alarm1", -1),
                           QStringLiteral("2026-03-07T00:00:05 2 炉2 Alarm1 off ") + historyMessage("Alarm1", 0)}));
}

TEST(AlarmHistory, ChangesOfOnePollInTableOrder) {
    HistoryFixture f;
    // Three alarm bits and TS bits 0 and 7 change in one poll; the rows follow the table's order,
    // not the bits' order.
    f.words(0, int16_t(0x100 | 0x40 | 0x08), 0x81);
    QStringList got;
    for (int r = 0; r < 5; ++r) got << f.state.HistoryRows[r][3];
    EXPECT_EQ(got, (QStringList{historyMessage("Alarm2", -1), historyMessage("LP", -1), historyMessage("DOWNS", -1),
                                historyMessage("TS1", -1), historyMessage("TS8", -1)}));
    // Clearing everything writes the five matching off rows into rows 5 to 9.
    f.words(0, 0, 0);
    EXPECT_EQ(f.state.HistoryRows[7][3], QStringLiteral("制御入力値(PV)のｱﾝﾀﾞｰｽｹｰﾙ状態が解消されました。"));
    EXPECT_EQ(f.state.HistoryRows[6][3], QStringLiteral("ﾙｰﾌﾟ異常警報の出力状態がOFFになりました。"));
}

TEST(AlarmHistory, RingOfHundredAndClearKeepsTheFile) {
    HistoryFixture f;
    // 101 alternating on and off events wrap the ring of 100, so event 101 lands in row 1 again
    // and HistoryRow moves on to 2.
    for (int i = 0; i < 101; ++i) f.words(0, (i % 2) ? 0 : 0x04, 0);
    EXPECT_EQ(f.rows.last(), 1);
    EXPECT_EQ(f.state.HistoryRow, 2);
    EXPECT_EQ(f.state.HistoryRows[0][3], historyMessage("Alarm1", -1));  // event 101 replaced event 1
    EXPECT_EQ(f.state.HistoryRows[99][3], historyMessage("Alarm1", 0));
    const QByteArray before = f.file();
    EXPECT_EQ(before.count('\n'), 101);
    // clear empties the ring and resets HistoryRow but leaves the file untouched.
    f.history.clear();
    EXPECT_EQ(f.state.HistoryRow, 1);
    EXPECT_TRUE(f.state.HistoryRows[0][3].isEmpty());
    EXPECT_EQ(f.file(), before);
    f.words(0, 0x04, 0);
    EXPECT_EQ(f.rows.last(), 1);
}

TEST(AlarmHistory, FileFailureIsToldOnceAndEventsStayInTheRing) {
    HistoryFixture f;
    // The parent directory does not exist, so every file write fails.
    f.state.HistoryFilePath = f.dir.filePath("missing/His.txt");
    f.words(0, 0x04, 0);
    f.words(0, 0x0C, 0);
    // Two failed writes show the message only once.
    EXPECT_EQ(
        f.prompts.texts(),
        QStringList{QStringLiteral("ファイルに書き込み出来ません。ファイルが開かれていないか確認してください。")});
    EXPECT_EQ(f.state.HistoryRows[1][3], historyMessage("Alarm2", -1));
    EXPECT_EQ(f.state.AlarmState[0][1], -1);  // not retried
}

}  // namespace
