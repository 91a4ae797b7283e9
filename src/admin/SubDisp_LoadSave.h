#pragma once
// Load and save windows of the settings data files: one unit, or all units.

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace zr750 {

struct AppState;
struct Services;
struct SaveRequest;

// The settings data files' chooser: "*.dat", starting in Setdata.
SaveRequest dataFileRequest();

class LoadSaveWindow : public QDialog {
    Q_OBJECT
public:
    // After a load, a save or "終了": the settings screen redraws from the tables.
    std::function<void()> refreshSettings;
    // After a load: the selected unit's step marker starts again.
    std::function<void()> valuesLoaded;

    // The compare of a chosen file against a unit's last received values, without loading it; the unit is
    // the window's, or −1 (the all-units window) for the settings screen's.
    std::function<void(int unit, const QString &path)> compareRequested;

    std::array<QPushButton *, 3> Command1{};
    QPushButton *cmdCompare;

    void Command1_Click(int index);
    // Load and save are off while a transfer or copy owns the tables.
    void setLineBusy(bool busy);

protected:
    LoadSaveWindow(AppState &state, Services &services, bool allUnits, QWidget *parent);
    void reject() override;
    virtual int unit() const { return 0; }

    AppState &state_;
    Services &services_;

private:
    void load();
    void save();
    void compare();
    // True when a file was written, by this save or by the one more chance after a "No".
    bool saveOnce(bool askAgain);

    bool allUnits_;
};

class SubDisp_LoadSave : public LoadSaveWindow {
    Q_OBJECT
public:
    SubDisp_LoadSave(AppState &state, Services &services, QWidget *parent = nullptr);
    // mnuyunit: the unit list refilled, the settings screen's unit selected, shown.
    void openFor(int unit);

    QLabel *lblFileall;
    QComboBox *cmbName;

protected:
    int unit() const override;
};

class SubDisp_AllLoadSave : public LoadSaveWindow {
    Q_OBJECT
public:
    SubDisp_AllLoadSave(AppState &state, Services &services, QWidget *parent = nullptr);
    QLabel *lblAll;
};

}  // namespace zr750
