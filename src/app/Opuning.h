#pragma once
// The opening screen: start-up progress and the communication settings for the next start.

#include "state/AppState.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zr750 {

class UpDown;
struct CommControls;

class Opuning : public QMainWindow {
    Q_OBJECT
public:
    Opuning(AppState &state, Services &services, QWidget *parent = nullptr);

    // Fills the controls from the settings in memory and locks them.
    void load();
    ConnectionSettings screenValues() const;
    QString portText() const;
    QString speedText() const;

    QProgressBar *PrgWait;
    QLabel *lblConectDev;
    UpDown *updConectDev;
    QComboBox *cmbPort;
    QComboBox *cmbSpeed;
    QComboBox *cmbRead;
    QPushButton *cmdCommOK;
    QAction *mnuComChg;
    QAction *mnuEnd;

public slots:
    void mnuComChg_Click();
    void cmdCommOK_Click();
    void mnuEnd_Click();

signals:
    // The program must end now (settings changed, or the operator chose to end).
    void endProgram();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void setEditable(bool on);
    CommControls comm() const;

    AppState &state_;
    Services &services_;
};

}  // namespace zr750
