#pragma once
// Transfer window: send all settings of a unit to it, or receive them from it.

#include "settings/Transfer.h"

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
    SubDisp_TRS(AppState &state, Services &services, SettingsTransfer &transfer, QWidget *parent = nullptr);

    // mnuCom: the unit list refilled, the screen's unit selected, transfer service on, shown modally.
    void openFor(int unit);

    // Called by the tick in transfer service.
    void SetTRsend();
    void SetTRecive();
    // The end of a send or receive: bar to 0, controls back.
    void afterTransfer();
    // Last of all: one message when items were lost.
    void reportLost();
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
    SettingsTransfer &transfer_;
    TransferResult last_;
    bool lastWasReceive_ = false;
};

}  // namespace zr750
