#pragma once
// The logging menu of the main window: PV and SV of all 32 units to a CSV file at an interval of whole
// seconds. The file's bytes and the rows are LogRows' work.

#include "state/AppState.h"
#include "controls/ChartSettingsFile.h"
#include "monitor/LogRows.h"

#include <QGroupBox>
#include <QObject>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

namespace zr750 {

class MainDisp;
class UpDown;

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
    LogWriter writer;

private:
    bool startLogging();
    void stopLogging();
    void startFailed();
    void setRunningMenus(bool running);
    void saveActive();

    AppState &s_;
    Services &services_;
    MainDisp &m_;
    QString home_;
    QString fileName_;
    ChartRecordWriter settingsWriter_;
};

}  // namespace zr750
