#pragma once
// Copy of settings between units on the screen only: a whole unit, or one pattern's steps.

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zr750 {

struct AppState;
struct Services;

extern const QString kUnitRangeText;

class SubDisp_File : public QDialog {
    Q_OBJECT
public:
    SubDisp_File(AppState &state, Services &services, QWidget *parent = nullptr);
    // mnuSvCopy: every list on the settings screen's unit and pattern, no frame shown.
    void openFor(int unit, int pattern);
    // "実行" is off while a transfer or copy owns the tables.
    void setLineBusy(bool busy);

    std::function<void()> refreshSettings;

    std::array<QComboBox *, 4> cmbName{};
    std::array<QComboBox *, 2> cmbPtn{};
    QPushButton *cmdFileall, *cmdFilesel, *cmdFileCan;
    QGroupBox *frmFileall, *frmFilesel;
    std::array<QPushButton *, 2> cmdFileallrun{}, cmdFileselrun{};
    QLabel *lblHelp;

private:
    void runWholeUnit();
    void runPattern();
    void closeFrames();
    void markCopied(int source, int destination);

    AppState &state_;
    Services &services_;
};

}  // namespace zr750
