#pragma once
// Transfer window: send all settings of a unit to it, or receive them from it.

#include "line/LineEngine.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace zr750 {

struct AppState;
struct Services;

class SubDisp_TRS : public QDialog {
    Q_OBJECT
public:
    SubDisp_TRS(AppState &state, Services &services, LineEngine &engine, QWidget *parent = nullptr);

    // mnuCom: the unit list refilled, the screen's unit selected, shown modally.
    void openFor(int unit);

    // The line's progress while its send or receive runs.
    void showProgress(int done, int total);
    // The end of a send or receive: bar to 0, controls back, then one message when items were lost.
    void transferEnded(const JobReport &report);
    bool running() const;

    QLabel *lblName;
    QComboBox *cmbName;
    QPushButton *cmdTRsend, *cmdTRecive, *cmdTRcancel, *cmdTRend;
    QProgressBar *prgTRsend;
    QPlainTextEdit *txtSendall;

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void start(int16_t mode);
    void setIdleControls();

    AppState &state_;
    Services &services_;
    LineEngine &engine_;
};

}  // namespace zr750
