#pragma once
// The record of every change to a controller: one CSV row per answered write that changed something,
// in Changes/changes_YYYYMM.csv of the application folder. Rows that cannot be written yet are kept in
// memory, in order, and written when the disk takes them again.

#include "link/Exchange.h"
#include "state/AppState.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

namespace zr750 {

class Clock;
class Prompts;

struct ChangeRow {
    QDateTime time;
    int unit = 0;
    QString unitName;
    QString setting;
    QString code;  // four upper-case hex digits
    QString oldValue;
    QString newValue;
    QString source;
    QString outcome;
    bool operator==(const ChangeRow &) const = default;
};

namespace msg {
// Our own wording.
inline QString changeRecordFailed(const QString &path) {
    return QStringLiteral("変更記録ファイル(%1)に書き込めません。\r\n記録はメモリに保持し、書き込めるようになり次第書き込みます。")
        .arg(path);
}
}  // namespace msg

// The columns' headings, the first line of every month's file.
QByteArray changeHeaderBytes();
// One row: every field quoted (a quote inside doubled), Shift-JIS, CR LF.
QByteArray changeRowBytes(const ChangeRow &row);
// "changes_YYYYMM.csv" for the month of `date`.
QString changeFileName(const QDate &date);
// The rows of a change file, oldest first; lines that are not rows (the heading, a damaged line) are
// skipped.
std::vector<ChangeRow> parseChangeRows(const QByteArray &bytes);

// The row for an answered write, or nullopt when it changed nothing (the unit already held the value)
// or wrote no setting. Call it before `state.received` takes the written value.
std::optional<ChangeRow> describeWrite(const AppState &state, const WriteAnswer &answer, const QDateTime &now);

class ChangeRecord : public QObject {
    Q_OBJECT
public:
    // `folder`: the application folder's Changes folder, made when the first row is written.
    ChangeRecord(const AppState &state, Prompts &prompts, Clock &clock, QString folder, QObject *parent = nullptr);
    ~ChangeRecord() override;

    // For the exchanger's write observer.
    void writeAnswered(const WriteAnswer &answer);
    // Writes what waits; on failure the message is shown once and a retry is set.
    bool flush();
    // The program ends: what waits is written if it can be, and the files are synced.
    void finish();

    QString folder() const { return folder_; }
    QString currentFile() const;
    size_t waiting() const { return waiting_.size(); }
    // The current month's rows, newest first: those in its file and those still waiting to be written.
    // `unit` −1: every unit.
    std::vector<ChangeRow> currentMonth(int unit = -1) const;

signals:
    // A row was made (before it is on disk): for the publisher and the viewer.
    void recorded(const zr750::ChangeRow &row);

private:
    const AppState &state_;
    Prompts &prompts_;
    Clock &clock_;
    QString folder_;
    std::deque<ChangeRow> waiting_;
    std::vector<QString> written_;  // files to sync at the end
    QTimer retry_;
    bool failureTold_ = false;
};

}  // namespace zr750
