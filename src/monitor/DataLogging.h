#pragma once
// Logging PV and SV of all 32 units to a CSV file at an interval of whole seconds.

#include "state/AppState.h"
#include "controls/ChartSettingsFile.h"
#include "platform/SafeFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QGroupBox>
#include <QObject>
#include <QString>
#include <cstdint>

class QFile;
class QLabel;
class QPushButton;
class QTimer;

namespace zr750 {

class MainDisp;
class UpDown;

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

// The interval frame of the main window.
class frmLogitv : public QGroupBox {
    Q_OBJECT
public:
    explicit frmLogitv(QWidget *parent = nullptr);
    void showInterval(int seconds);
    int shownInterval() const;

    QLabel *lblLogitv;
    UpDown *updLogitv;
    QPushButton *cmdLogitvOK;
};

// The logging menu, the interval frame and the logging timer.
class DataLogging : public QObject {
    Q_OBJECT
public:
    DataLogging(AppState &state, Services &services, MainDisp &main, QString home);

    // Start-up: the interval shown and the naming mode restored.
    void applySettings();
    // Start-up, once the units have been read: logging that was on when the program ended goes on.
    void resume();

    void mnuLognameD_Click();
    // True when a file name was chosen.
    bool mnuLognameS_Click();
    void mnulogin_Click(bool checked);
    void mnuLogitv_Click();
    void cmdLogitvOK_Click();
    void tmrLogitv_Timer();

    // The save dialog's file name: the log file.
    const QString &logFileName() const { return fileName_; }

    frmLogitv *frame;
    QTimer *tmrLogitv;
    LogSchedule schedule;

private:
    bool startLogging();
    void stopLogging();
    void startFailed();
    void setRunningMenus(bool running);
    void saveActive();
    void writeRow(const QDateTime &now);

    AppState &s_;
    Services &services_;
    MainDisp &m_;
    QString home_;
    QString fileName_;
    ChartRecordWriter settingsWriter_;
    bool rowFailed_ = false;
    // The first row waits until every connected unit has been polled.
    bool firstRowWaiting_ = false;
    bool recreatedTold_ = false;
};

}  // namespace zr750
