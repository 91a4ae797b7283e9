#pragma once
// Copy from controller to controller: receive the source, copy in the tables, send to the destination.

#include "monitor/LineEngine.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zr750 {

struct AppState;
struct Services;
class Animation;

class SubDisp_Copy : public QDialog {
    Q_OBJECT
public:
    SubDisp_Copy(AppState &state, Services &services, LineEngine &engine, QWidget *parent = nullptr);
    // mnuDevCopy: both lists on the settings screen's unit, shown.
    void openFor(int unit);

    // The line's progress while the copy runs.
    void showProgress(int done, int total);
    // The copy has ended and the line is back to polling: the window back, and what went wrong.
    void copyEnded(const JobReport &report);
    bool copying() const;
    // Where the animation file is; empty plays nothing.
    QString animationFile;

    std::array<QComboBox *, 2> cmbName{};
    QLabel *Label1;
    Animation *Animation1;
    QProgressBar *ProgressBar1;
    std::array<QPushButton *, 3> cmdFileallrun{};
    // Opens the compare of what the copy would write: the destination's last received values against the
    // source's; nothing is copied.
    QPushButton *cmdCompare;

signals:
    void compareRequested(int destination, int source);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void start();
    void setIdle(bool idle);

    AppState &state_;
    Services &services_;
    LineEngine &engine_;
};

}  // namespace zr750
