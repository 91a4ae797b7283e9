#pragma once
// The settings screen and the windows that belong to it (transfer, keypad, files, copies), how they
// open, and the unit reads their choices ask the line for.

#include "monitor/LineEngine.h"
#include "state/AppState.h"

#include <QObject>
#include <memory>

namespace zr750 {

class AllMonitor;
class MainDisp;
class OperationCommands;
class SettingsModel;
class SubDisp_AllLoadSave;
class SubDisp_Compare;
class SubDisp_Copy;
class SubDisp_File;
class SubDisp_LoadSave;
class SubDisp_SSet;
class SubDisp_Set;
class SubDisp_Tenkey;
class SubDisp_TRS;
class SubDisp_Name;
class WaitDisp;

class SettingsScreens : public QObject {
    Q_OBJECT
public:
    // `reports`: services whose boxes are shown after the line work that raised them.
    SettingsScreens(AppState &state, Services &services, Services &reports, LineEngine &engine, MainDisp &main,
                    AllMonitor &monitor, SubDisp_SSet &spec, SubDisp_Name &names, WaitDisp &wait);
    ~SettingsScreens() override;

    // mnuSetDisp after the password: the settings screen on the main window's unit and pattern.
    void open();

    SubDisp_Set *screen() { return setDisp_.get(); }
    SubDisp_Tenkey *tenkey() { return tenkey_.get(); }
    SubDisp_TRS *transferDialog() { return trs_.get(); }
    SubDisp_Copy *copyDialog() { return copy_.get(); }
    SubDisp_Compare *compareWindow() { return compare_.get(); }

private:
    void jobStarted(LineJob job, int unit);
    void jobProgress(int done, int total);
    void jobFinished(const JobReport &report);
    void setLineBusy(bool busy);

    AppState &state_;
    LineEngine &engine_;
    MainDisp &main_;
    AllMonitor &monitor_;
    WaitDisp &wait_;
    std::unique_ptr<SettingsModel> model_;
    std::unique_ptr<SubDisp_Tenkey> tenkey_;
    std::unique_ptr<SubDisp_Set> setDisp_;
    std::unique_ptr<SubDisp_TRS> trs_;
    std::unique_ptr<SubDisp_LoadSave> loadSave_;
    std::unique_ptr<SubDisp_AllLoadSave> allLoadSave_;
    std::unique_ptr<SubDisp_File> fileCopy_;
    std::unique_ptr<SubDisp_Copy> copy_;
    std::unique_ptr<SubDisp_Compare> compare_;
    OperationCommands *commands_ = nullptr;
};

}  // namespace zr750
