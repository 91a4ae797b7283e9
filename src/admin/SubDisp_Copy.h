#pragma once
// Copy from controller to controller: receive the source, copy in the tables, send to the destination.

#include "admin/SettingsCopy.h"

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
    SubDisp_Copy(AppState &state, Services &services, SettingsTransfer &transfer, QWidget *parent = nullptr);
    // mnuDevCopy: both lists on the settings screen's unit, shown.
    void openFor(int unit);

    // The copy in the tick (TransferMode 5): receive, check, copy in the tables, send.
    void copyUnits();
    // After the tick has returned the line to polling: the window back, and what went wrong.
    void copyEnded();
    bool copying() const;

    std::function<void()> refreshSettings;
    // Where the animation file is; empty plays nothing.
    QString animationFile;

    std::array<QComboBox *, 2> cmbName{};
    QLabel *Label1;
    Animation *Animation1;
    QProgressBar *ProgressBar1;
    std::array<QPushButton *, 3> cmdFileallrun{};

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void start();
    void setIdle(bool idle);

    AppState &state_;
    Services &services_;
    SettingsTransfer &transfer_;
    UnitCopyResult result_;
};

}  // namespace zr750
