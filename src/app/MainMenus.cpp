/*
 * Connects the main window's menu actions, the name button of the single-unit view, and the
 * settings screen's printer and print actions to their handlers. The name, station-name and
 * settings screens go through login first, which asks for the password and then still refuses if
 * the program has begun to end. Choosing a printer, printing, help and the version box open
 * without a password. The constructor reads the main window, the monitor and the settings screen
 * from Application at once, so these must already exist when it runs.
 */
#include "app/MainMenus.h"

#include "admin/ScreenPrint.h"
#include "admin/SubDisp_About.h"
#include "admin/SubDisp_Name.h"
#include "admin/SubDisp_Pass.h"
#include "admin/SubDisp_PassChg.h"
#include "admin/SubDisp_Tsname.h"
#include "admin/prnselect.h"
#include "app/Application.h"
#include "monitor/AllMonitor.h"
#include "monitor/MainDisp.h"
#include "platform/HelpViewer.h"
#include "platform/Printers.h"
#include "settings/SubDisp_Set.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

namespace zr750 {

MainMenus::MainMenus(Application &app) : app_(app) {
    MainDisp *main = app.mainDisp();
    Services &services = app.services();
    // Every dialog here gets the main window as its parent.
    pass_ = std::make_unique<SubDisp_Pass>(app.state(), services, main);
    passChg_ = std::make_unique<SubDisp_PassChg>(app.state(), services, main);
    printer_ = std::make_unique<prnselect>(app.state(), main);
    about_ = std::make_unique<SubDisp_About>(main);
    help_ = std::make_unique<dlgHelp>(main);

    connect(main->mnuName, &QAction::triggered, this, &MainMenus::mnuName_Click);
    connect(app.monitor()->single().tsName, &QPushButton::clicked, this, &MainMenus::cmdTSname_Click);
    connect(main->mnuSetDisp, &QAction::triggered, this, &MainMenus::mnuSetDisp_Click);
    connect(main->mnuPassChg, &QAction::triggered, this, &MainMenus::mnuPassChg_Click);
    connect(main->mnupsel, &QAction::triggered, this, &MainMenus::mnupsel_Click);
    connect(main->mnuPrint, &QAction::triggered, this, [this] { print(*app_.mainDisp()); });
    connect(main->mnuHelp2, &QAction::triggered, this, &MainMenus::mnuHelp2_Click);
    connect(main->mnuAbout, &QAction::triggered, this, &MainMenus::mnuAbout_Click);
    // Each action is enabled only after its handler has been connected above.
    for (QAction *a : {main->mnuName, main->mnuSetDisp, main->mnuPassChg, main->mnupsel, main->mnuPrint, main->mnuHelp2,
                       main->mnuAbout})
        a->setEnabled(true);

    // The settings screen may not exist; then only the main window's menus are connected.
    if (SubDisp_Set *set = app.settingsScreen()) {
        connect(set->mnupsel, &QAction::triggered, this, &MainMenus::mnupsel_Click);
        // The lambda looks the settings screen up again when it is clicked; it does not keep
        // `set`.
        connect(set->mnuPrint, &QAction::triggered, this, [this] { print(*app_.settingsScreen()); });
        set->mnupsel->setEnabled(true);
        set->mnuPrint->setEnabled(true);
    }
}

MainMenus::~MainMenus() = default;

// The ending flag is checked after the dialog returns, because an end can be asked for while the
// dialog is open.
bool MainMenus::login() { return pass_->ask() && !app_.ending(); }

void MainMenus::mnuName_Click() {
    if (!login()) return;
    app_.nameDialog()->exec();
}

void MainMenus::cmdTSname_Click() {
    if (!login()) return;
    // The station-name dialog is filled for the unit chosen in the main window's name box. It
    // opens only when fillFor returns true.
    if (app_.tsNameDialog()->fillFor(app_.mainDisp()->cmbName->currentIndex())) app_.tsNameDialog()->exec();
}

void MainMenus::mnuSetDisp_Click() {
    if (!login()) return;
    app_.openSettingsScreen();
}

void MainMenus::mnuPassChg_Click() { passChg_->openDialog(); }

void MainMenus::mnupsel_Click() {
    Printers &printers = app_.services().printers;
    choosePrinter(*printer_, app_.state(), printers.names(), printers.defaultName());
}

void MainMenus::print(QWidget &window) { printWindow(window, app_.state(), app_.services()); }

void MainMenus::mnuHelp2_Click() { help_->showHelp(); }

void MainMenus::mnuAbout_Click() {
    about_->show();
    about_->raise();
    about_->activateWindow();
}

}  // namespace zr750
