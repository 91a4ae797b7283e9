#pragma once
// The main window's menu commands that open other screens, and the print commands of the settings
// screen: the password gate in front of the guarded screens, printing, help and the version box.

#include <QObject>
#include <memory>

class QWidget;

namespace zr750 {

class Application;
class SubDisp_About;
class SubDisp_Pass;
class SubDisp_PassChg;
class dlgHelp;
class prnselect;

class MainMenus : public QObject {
    Q_OBJECT
public:
    // Builds the dialogs and connects the menus of the main window and of the settings screen.
    explicit MainMenus(Application &app);
    ~MainMenus() override;

    // The password dialog; true when the right password was given and the program is not ending.
    bool login();

    void mnuName_Click();
    void cmdTSname_Click();
    void mnuSetDisp_Click();
    void mnuPassChg_Click();
    void mnupsel_Click();
    void print(QWidget &window);
    void mnuHelp2_Click();
    void mnuAbout_Click();

    SubDisp_Pass *passDialog() { return pass_.get(); }
    SubDisp_PassChg *passChangeDialog() { return passChg_.get(); }
    prnselect *printerDialog() { return printer_.get(); }
    SubDisp_About *aboutBox() { return about_.get(); }
    dlgHelp *help() { return help_.get(); }

private:
    Application &app_;
    std::unique_ptr<SubDisp_Pass> pass_;
    std::unique_ptr<SubDisp_PassChg> passChg_;
    std::unique_ptr<prnselect> printer_;
    std::unique_ptr<SubDisp_About> about_;
    std::unique_ptr<dlgHelp> help_;
};

}  // namespace zr750
