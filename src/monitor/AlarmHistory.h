#pragma once
// Switch-on and switch-off events of alarms and time signals: the ring of the last 100 and the
// history file of the run.

#include "state/AppState.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>

namespace zr750 {

struct HistoryEventKind {
    const char *name;  // "Alarm1" … "TS8"
    int word;          // 0x86 alarm word or 0x87 time-signal word
    int bit;
    QString onText;
    QString offText;
};

const std::array<HistoryEventKind, 15> &historyEventKinds();
// The text of a kind by its name and state (0 off, anything else on); empty for an unknown name.
QString historyMessage(const QString &kindName, int32_t state);

class AlarmHistory : public QObject {
    Q_OBJECT
public:
    AlarmHistory(AppState &state, Prompts &prompts, Clock &clock, QObject *parent = nullptr);
    AlarmHistory(AppState &state, Services &services, QObject *parent = nullptr)
        : AlarmHistory(state, services.prompts, services.clock, parent) {}

    // Compares the unit's alarm and time-signal words with what was last recorded.
    void AlarmChk(int unit);
    void History_Write(const QString &kindName, int unit, int32_t state);
    // Empties the ring; the file keeps every event.
    void clear();

signals:
    // Row r (1..100) holds a new event; row r + 1 of the grid is to be emptied.
    void rowWritten(int row);
    void cleared();
    // Every event as the history file records it, with its time, for those who pass it on.
    void eventWritten(const QDateTime &when, int unit, const QString &name, const QString &kind, bool on,
                      const QString &text);

private:
    AppState &state_;
    Prompts &prompts_;
    Clock &clock_;
    bool fileFailed_ = false;
};

}  // namespace zr750
