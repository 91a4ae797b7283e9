#pragma once
// The main window: menus, unit list, communication settings group and the monitor pages.

#include "state/AppState.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;

namespace zr750 {

class UpDown;

class MainDisp : public QMainWindow {
    Q_OBJECT
public:
    MainDisp(AppState &state, Services &services, QWidget *parent = nullptr);

    // Load handler: runs once before the data initialisation.
    void Form_Load();
    void NameSet();
    void Tsnameset();
    // Lets the window close without asking (the end was confirmed elsewhere).
    void allowClose() { closing_ = true; }
    // Asks whether to end; true when the operator said Yes.
    bool confirmEnd();

    // Menus
    QMenu *mnuFI, *mnuSET, *mnuDisp, *mnuUSE, *mnuHelp, *mnuLog, *mnuLogname;
    QAction *mnupsel, *mnuPrint, *mnuEND;
    QAction *mnuName, *mnuSetDisp;
    QAction *mnuNom, *mnuMin, *mnuMax;
    QAction *mnulogin, *mnuLognameS, *mnuLognameD, *mnuLogitv;
    QAction *mnuHyst, *mnuPassChg, *mnuComm;
    QAction *mnuHelp2, *mnuAbout;

    QComboBox *cmbName;

    // Communication settings group
    QGroupBox *frmCommInit;
    QLabel *lblConectDev;
    UpDown *updConectDev;
    QComboBox *cmbPort, *cmbSpeed, *cmbRead;
    QPushButton *cmdCommOK;

    // Pages the monitors draw on
    QTabWidget *SSTab1;
    QTabWidget *SSTab2;
    QTabBar *TabStrip1;
    QWidget *pageAM32;    // compact page of 32 frames
    QWidget *pageAllMon;  // eight detailed frames under TabStrip1
    QWidget *pageSingle;  // the selected unit

    // Controls the monitor pages create; NameSet and Tsnameset write their captions.
    QList<QLabel *> lblAM32ch;
    QList<QGroupBox *> frmAllMon;
    QList<QLabel *> lblSelts;

public slots:
    void mnuComm_Click();
    void cmdCommOK_Click();

signals:
    void endConfirmed();
    void unitCountChanged();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenus();
    void buildCommGroup(QWidget *parent);

    AppState &state_;
    Services &services_;
    bool closing_ = false;
};

}  // namespace zr750
