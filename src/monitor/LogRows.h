#pragma once
// The logging CSV without windows: its bytes, its name, the targets it may take, the row schedule and
// the writer that puts rows into it. The desktop program's logging menu and zr750-monitord both drive
// the writer.

#include "platform/SafeFiles.h"
#include "state/AppState.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QFile;

namespace zr750 {

class Prompts;

namespace msg {
inline const QString kLogOverwrite = QStringLiteral("同一名称のファイルが存在します。上書きしますか？");
inline const QString kLogCancelled = QStringLiteral("ロギングを中止します。");
// Our own wording: a target that would destroy the program's own files.
inline QString logTargetRefused(const QString &path) {
    return QStringLiteral("このファイル(%1)にはロギングできません。\r\n別のファイル名を選択してください。").arg(path);
}
inline QString logRecreated(const QString &path) {
    return QStringLiteral(
               "ロギングファイル(%1)が見つからないため、新しく作成しました。\r\nロギングはこのファイルに続けます。")
        .arg(path);
}
}  // namespace msg

// Lines 1 and 2 of a log file, Shift-JIS, CR LF.
QByteArray logHeader(const UnitNameTable &names);
// One row: the date, the time, then SV and PV of units 0..31. A unit whose value cannot be
// formatted, or that has a communication error (its values are stale), keeps its two fields,
// empty, so the columns stay under their headers.
QByteArray logRow(const QDateTime &t, const AppState &state);
// home/Logging/yymmdd_hhmm.csv
QString defaultLogName(const QString &home, const QDateTime &t);
// False for a target that must never be overwritten: one of the program's own data files or the
// run's history file under any name, a link, or something that is not a regular file (a FIFO
// would block).
bool acceptableLogTarget(const QString &path, const QString &home, const QString &historyFile);
// Appends all of `bytes` or nothing: a short write is cut back to the size before it. The file is
// opened for appending unless the caller has opened it.
bool appendWhole(QFile &file, const QByteArray &bytes);

enum class LogWrite { Written, HeaderWritten, Refused, Failed };
// Appends a row to the log file, which is checked at every opening since it may have been swapped:
// never through a link, never into anything but a regular file, never into one of `own`. A file
// that is gone (or empty) is made again and gets `header` before the row.
LogWrite appendLogRow(const QString &path, const QByteArray &header, const QByteArray &row, const QList<FileId> &own);

// When rows are due, on absolute time (seconds since the epoch), so that midnight, a suspend or a
// clock step never stalls logging or writes two rows in one second.
class LogSchedule {
public:
    void start(qint64 now, int interval) {
        interval_ = interval;
        NextLogTime = now + interval;
    }
    // True when a row is due at `now`; the next one is then due an interval later.
    bool tick(qint64 now) {
        if (now >= NextLogTime) {
            NextLogTime = now + interval_;
            return true;
        }
        if (NextLogTime - now > interval_) NextLogTime = now + interval_;  // the clock went back
        return false;
    }
    qint64 NextLogTime = 0;

private:
    int interval_ = 1;
};

enum class LogStart { Started, Refused, Failed };

// The rows of one log file, written on schedule from the unit tables, from a tick every 200 ms. What
// goes wrong with a row is told once through `prompts` until a row is written again.
class LogWriter {
public:
    // Replace: the file is begun anew, as the operator asked. Append: nothing there is overwritten; a
    // file that holds anything gets the rows after it.
    enum class Mode { Replace, Append };

    LogWriter(const AppState &state, Prompts &prompts, QString home);

    // Writes the header, and the first row once every unit has been polled (until then the first row
    // waits, since tables never filled hold no measurements). Refused: nothing is written, ever. Failed:
    // the file could not be written; the caller tells it, and the writer keeps the schedule (the first
    // row that can be written begins the file) until stop().
    LogStart start(const QString &path, const QDateTime &now, int interval, Mode mode = Mode::Replace);
    void stop() { running_ = false; }
    bool running() const { return running_; }
    const QString &fileName() const { return path_; }

    // A row when one is due at `now`.
    void tick(const QDateTime &now);
    // Tells a failure of logging unless one has been told since the last row that was written.
    void reportFailure(const QString &text);

    LogSchedule schedule;

private:
    void writeRow(const QDateTime &now);

    const AppState &s_;
    Prompts &prompts_;
    QString home_;
    QString path_;
    int interval_ = 1;
    bool running_ = false;
    bool rowFailed_ = false;
    bool firstRowWaiting_ = false;
    // The file has had its header from us: a header written later means it was made again.
    bool begun_ = false;
    bool recreatedTold_ = false;
};

}  // namespace zr750
