#pragma once
// Start procedure, communication start-up, the run and the orderly end.

#include "state/AppState.h"
#include "monitor/LineEngine.h"
#include "link/ControllerLink.h"
#include "platform/DeferredPrompts.h"
#include "platform/Prompts.h"
#include "settings/ChangeRecord.h"

#include <QObject>
#include <QString>
#include <memory>

namespace zr750 {

class AlarmHistory;
class AllMonitor;
class DataLogging;
class ZRChart;
class MainDisp;
class OperationCommands;
class MainMenus;
class MqttPublisher;
class SubDisp_History;
class Opuning;
class SettingsScreens;
class SubDisp_Name;
class SubDisp_SSet;
class SubDisp_Tsname;
class SubDisp_Copy;
class SubDisp_Set;
class SubDisp_Tenkey;
class SubDisp_TRS;
class WaitDisp;

class Application : public QObject {
    Q_OBJECT
public:
    // `home`: the application folder, already resolved. `env` resolves the serial ports.
    Application(QString home, Services services, EnvLookup env = systemEnv());
    ~Application() override;

    // The whole life of the program; returns the exit code (not 0 when the start could not go on).
    int run();

    // Steps, public for tests.
    void startProcedure();
    // Line set-up, open, the start-up read asked for; once it has ended, names, main window shown,
    // polling started (at once when there is nothing to read).
    void communicateStart();
    // True once the start-up has handed the line to the poll.
    bool started() const { return started_; }
    // The orderly end: no exchange starts any more, the link is closed.
    void finish();

    AppState &state() { return *state_; }
    Services &services() { return services_; }
    ControllerLink &link() { return *link_; }
    LineEngine &engine() { return *engine_; }
    // Boxes raised from the line's work go through these: shown after it.
    DeferredPrompts &tickPrompts() { return *tickPrompts_; }
    Services &tickServices() { return *tickServices_; }
    Opuning *opuning() { return opuning_.get(); }
    MainDisp *mainDisp() { return main_.get(); }
    SubDisp_Name *nameDialog() { return nameDlg_.get(); }
    SubDisp_Tsname *tsNameDialog() { return tsNameDlg_.get(); }
    SubDisp_SSet *specDialog() { return specDlg_.get(); }
    AlarmHistory *history() { return history_.get(); }
    SubDisp_History *historyDialog() { return historyDlg_.get(); }
    AllMonitor *monitor() { return monitor_.get(); }
    SettingsScreens *settingsScreens() { return screens_.get(); }
    SubDisp_Set *settingsScreen();
    SubDisp_Tenkey *tenkey();
    SubDisp_TRS *transferDialog();
    WaitDisp *waitDialog() { return waitDisp_.get(); }
    SubDisp_Copy *copyDialog();
    MainMenus *menus() { return menus_.get(); }
    // mnuSetDisp after the password: the settings screen on the main window's unit and pattern.
    void openSettingsScreen();
    DataLogging *logging() { return logging_; }
    ZRChart *chart() { return chart_; }
    bool ending() const { return ending_; }
    int exitCode() const { return exitCode_; }

public slots:
    // Ends the program without asking (confirmed end, changed settings, SIGINT, SIGTERM, SIGHUP).
    void endProgram();

private:
    void defaultSetup();
    void systemInit();
    void unitChosen(int index);
    // After the start-up read (or without one): names, the main window, logging, the poll.
    void startUpEnded();
    // The end that a unit's refusal asked for comes after the messages raised before it.
    void endAfterMessages();
    void startPublishing();

    QString home_;
    ClosablePrompts prompts_;
    Services services_;
    std::unique_ptr<DeferredPrompts> tickPrompts_;
    std::unique_ptr<Services> tickServices_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<LineEngine> engine_;
    std::unique_ptr<ChangeRecord> changes_;

    std::unique_ptr<Opuning> opuning_;
    std::unique_ptr<MainDisp> main_;
    std::unique_ptr<SubDisp_Name> nameDlg_;
    std::unique_ptr<SubDisp_Tsname> tsNameDlg_;
    std::unique_ptr<SubDisp_SSet> specDlg_;
    std::unique_ptr<AlarmHistory> history_;
    std::unique_ptr<SubDisp_History> historyDlg_;
    std::unique_ptr<AllMonitor> monitor_;
    std::unique_ptr<WaitDisp> waitDisp_;
    std::unique_ptr<SettingsScreens> screens_;
    DataLogging *logging_ = nullptr;  // owned by the main window
    ZRChart *chart_ = nullptr;
    // Publishing every unit, when the application folder holds a configuration.
    std::unique_ptr<MqttPublisher> publisher_;
    // Last: its dialogs go before the windows they belong to.
    std::unique_ptr<MainMenus> menus_;
    bool ending_ = false;
    bool started_ = false;
    bool looping_ = false;
    int exitCode_ = 0;
};

}  // namespace zr750
