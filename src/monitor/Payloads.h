#pragma once
// The topics and the bytes of every message the publisher sends (UTF-8 JSON).

#include "state/AppState.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace zr750 {

struct Topics {
    explicit Topics(const QString &prefix);
    QByteArray status;
    QByteArray events;
    QByteArray changes;
    std::array<QByteArray, kMaxUnits> units;  // <prefix>/units/<n>
};

// "2026-01-01T09:05:01.250Z"
QByteArray isoUtc(const QDateTime &t);

// A unit's message without its closing time: what decides whether the unit changed.
QByteArray unitBody(const AppState &s, int unit);
QByteArray withTime(const QByteArray &body, const QDateTime &t);
inline QByteArray unitPayload(const AppState &s, int unit, const QDateTime &t) {
    return withTime(unitBody(s, unit), t);
}

// One line of the alarm history, or a communication error starting or ending.
struct PublishedEvent {
    QDateTime time;
    int unit = 0;
    QString name;
    QString kind;  // "Alarm1" … "TS8", "CommError"
    bool on = false;
    QString text;  // as the history file has it
};
QByteArray eventPayload(const PublishedEvent &e);

// One row of the change record, as its file has it.
struct PublishedChange {
    QDateTime time;
    int unit = 0;
    QString name;
    QString setting;
    QString code;
    QString oldValue;  // empty: never received
    QString newValue;
    QString source;
    QString outcome;
};
QByteArray changePayload(const PublishedChange &c);

inline constexpr char kCommErrorKind[] = "CommError";
QString commErrorText(bool on);

// {"state":"online","dropped_events":0}; the will has no count.
QByteArray statusPayload(bool online, qint64 droppedEvents);
QByteArray willPayload();

// The text as a JSON string, quotes included.
QByteArray jsonString(const QString &s);
// A shown number as a JSON number, decimals kept; null when the text is none.
QByteArray jsonNumber(const QString &shown);

}  // namespace zr750
