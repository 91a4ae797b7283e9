#pragma once
// Transfer window: send all settings of a unit to it, or receive them from it.

#include "settings/Transfer.h"

#include <functional>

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
    // The line's owner, as the window asks it: a send (TransferSend) or receive (TransferReceive) of a
    // unit, true when it was accepted; and the abort of the one that runs.
    struct Line {
        std::function<bool(int16_t mode, int unit)> request;
        std::function<void()> abort;
    };
    SubDisp_TRS(AppState &state, Services &services, Line line, QWidget *parent = nullptr);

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
    // Opens the compare of what a send of the chosen unit would write; nothing is sent.
    QPushButton *cmdTRcompare;
    QProgressBar *prgTRsend;
    QPlainTextEdit *txtSendall;

signals:
    void compareRequested(int unit);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void start(int16_t mode);
    void setIdleControls();

    AppState &state_;
    Services &services_;
    Line line_;
};

}  // namespace zr750
