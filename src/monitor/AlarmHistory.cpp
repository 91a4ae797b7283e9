/*
 * Records alarm and time-signal transitions of each unit. `AlarmChk` tests one bit per kind in the
 * unit's monitored words against the state recorded last time, and writes a history entry only
 * when that bit has changed. `History_Write` fills the next row of a 100-row ring in `AppState`,
 * emits the row and event signals, and appends a line to the history file. `clear` resets the
 * ring.
 */
#include "monitor/AlarmHistory.h"

#include "state/Messages.h"
#include "monitor/HistoryFile.h"
#include "platform/BasicFormat.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <algorithm>

namespace zr750 {

const std::array<HistoryEventKind, 15> &historyEventKinds() {
    // Each entry gives a name, the monitored word to test, the bit within it, and the texts for on
    // and off.
    static const std::array<HistoryEventKind, 15> kinds = {{
        {"Alarm1", 0x86, 2, QStringLiteral("警報１(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がONになりました。"),
         QStringLiteral("警報１(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がOFFになりました。")},
        {"Alarm2", 0x86, 3, QStringLiteral("警報２(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がONになりました。"),
         QStringLiteral("警報２(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がOFFになりました。")},
        {"Alarm3", 0x86, 4, QStringLiteral("警報３(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がONになりました。"),
         QStringLiteral("警報３(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がOFFになりました。")},
        {"Alarm4", 0x86, 5, QStringLiteral("警報４(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がONになりました。"),
         QStringLiteral("警報４(ﾊﾟﾀｰﾝｴﾝﾄﾞ)の出力状態がOFFになりました。")},
        {"LP", 0x86, 6, QStringLiteral("ﾙｰﾌﾟ異常警報の出力状態がONになりました。"),
         QStringLiteral("ﾙｰﾌﾟ異常警報の出力状態がOFFになりました。")},
        {"UPS", 0x86, 7, QStringLiteral("制御入力値(PV)がｵｰﾊﾞｰｽｹｰﾙ状態になりました。"),
         QStringLiteral("制御入力値(PV)のｵｰﾊﾞｰｽｹｰﾙ状態が解消されました。")},
        {"DOWNS", 0x86, 8, QStringLiteral("制御入力値(PV)がｱﾝﾀﾞｰｽｹｰﾙ状態になりました。"),
         QStringLiteral("制御入力値(PV)のｱﾝﾀﾞｰｽｹｰﾙ状態が解消されました。")},
        {"TS1", 0x87, 0, QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ１(RUN)の出力状態がONになりました。"),
         QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ１(RUN)の出力状態がOFFになりました。")},
        {"TS2", 0x87, 1, QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ２(HOLD)の出力状態がONになりました。"),
         QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ２(HOLD)の出力状態がOFFになりました。")},
        {"TS3", 0x87, 2, QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ３(WAIT)の出力状態がONになりました。"),
         QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ３(WAIT)の出力状態がOFFになりました。")},
        {"TS4", 0x87, 3, QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ４(FAST)の出力状態がONになりました。"),
         QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ４(FAST)の出力状態がOFFになりました。")},
        {"TS5", 0x87, 4, QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ５(STOP)の出力状態がONになりました。"),
         QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ５(STOP)の出力状態がOFFになりました。")},
        {"TS6", 0x87, 5, QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ６の出力状態がONになりました。"),
         QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ６の出力状態がOFFになりました。")},
        {"TS7", 0x87, 6, QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ７の出力状態がONになりました。"),
         QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ７の出力状態がOFFになりました。")},
        {"TS8", 0x87, 7, QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ８の出力状態がONになりました。"),
         QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ８の出力状態がOFFになりました。")},
    }};
    return kinds;
}

QString historyMessage(const QString &kindName, int32_t state) {
    for (const auto &k : historyEventKinds())
        if (kindName == QLatin1String(k.name)) return state == 0 ? k.offText : k.onText;
    return {};
}

AlarmHistory::AlarmHistory(AppState &state, Prompts &prompts, Clock &clock, QObject *parent)
    : QObject(parent), state_(state), prompts_(prompts), clock_(clock) {}

void AlarmHistory::AlarmChk(int unit) {
    if (!validUnit(unit)) return;
    const auto &kinds = historyEventKinds();
    auto &recorded = state_.AlarmState[unit];
    for (size_t i = 0; i < kinds.size(); ++i) {
        const bool on = (state_.line.MonitorTable(kinds[i].word, unit) >> kinds[i].bit) & 1;
        // The recorded state is -1 for on and 0 for off; any other stored value matches neither
        // test, so no event is written for that kind.
        if (on && recorded[i] == 0) {
            recorded[i] = -1;
            History_Write(QLatin1String(kinds[i].name), unit, -1);
        } else if (!on && recorded[i] == -1) {
            recorded[i] = 0;
            History_Write(QLatin1String(kinds[i].name), unit, 0);
        }
    }
}

void AlarmHistory::History_Write(const QString &kindName, int unit, int32_t st) {
    // The clamp keeps the write inside the 100 rows even if `HistoryRow` holds a value outside 1
    // to 100.
    const int r = std::clamp<int>(state_.HistoryRow, 1, 100);
    const QDateTime now = clock_.now();
    const QString time = fmt::dateTime(now, QStringLiteral("h:n:s AM/PM"));
    const QString name = validUnit(unit) ? state_.UnitNames[unit].Name : QString();
    const QString text = historyMessage(kindName, st);
    state_.HistoryRows[r - 1] = {fmt::dateTime(now, QStringLiteral("yyyy/m/d")), time, name, text};
    emit rowWritten(r);
    // After row 100 the next write goes to row 1, so the oldest row is overwritten.
    state_.HistoryRow = int16_t(r + 1 > 100 ? 1 : r + 1);
    emit eventWritten(now, unit, name, kindName, st != 0, text);

    // A successful append re-arms the failure notice, so a later failure shows it once more.
    if (appendLine(state_.HistoryFilePath, quotedLine({time, name, text}))) {
        fileFailed_ = false;
    } else if (!fileFailed_) {
        // Once per spell of failures: the poll must not stall behind a box per event.
        fileFailed_ = true;
        prompts_.information(msg::kInitWriteFailed);
    }
}

// Only the in-memory rows are reset; the history file keeps its lines.
void AlarmHistory::clear() {
    state_.HistoryRow = 1;
    for (auto &row : state_.HistoryRows) row = {};
    emit cleared();
}

}  // namespace zr750
