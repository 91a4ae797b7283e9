#include "app/Application.h"

#include "admin/SubDisp_Copy.h"
#include "admin/SubDisp_File.h"
#include "admin/SubDisp_History.h"
#include "admin/SubDisp_LoadSave.h"
#include "admin/UnitNameFile.h"
#include "admin/SubDisp_Name.h"
#include "admin/SubDisp_SSet.h"
#include "admin/SubDisp_Tsname.h"
#include "settings/DataInit.h"
#include "state/Messages.h"
#include "app/MainMenus.h"
#include "app/Opuning.h"
#include "app/SimTransport.h"
#include "link/SerialTransport.h"
#include "state/ConnectionSettings.h"
#include "app/WaitDisp.h"
#include "controls/ChartSettingsFile.h"
#include "monitor/HistoryFile.h"
#include "monitor/AlarmHistory.h"
#include "monitor/AllMonitor.h"
#include "monitor/ChartHost.h"
#include "monitor/DataLogging.h"
#include "monitor/MainDisp.h"
#include "monitor/OperationCommands.h"
#include "monitor/MonitorRules.h"
#include "monitor/PollCycle.h"
#include "monitor/PollTimer.h"
#include "settings/SettingsModel.h"
#include "settings/SubDisp_Set.h"
#include "settings/SubDisp_TRS.h"
#include "settings/SubDisp_Tenkey.h"
#include "settings/Transfer.h"
#include "platform/Clock.h"
#include "platform/DataFiles.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

namespace zr750 {

Application::Application(QString home, Services services, EnvLookup env)
    : home_(std::move(home)), prompts_(services.prompts), services_{prompts_, services.clock, services.choosers, services.printers},
      state_(std::make_unique<AppState>()) {
    tickPrompts_ = std::make_unique<DeferredPrompts>(services_.prompts, [this] { return main_ && main_->tmrComm->inTick(); });
    tickServices_ = std::make_unique<Services>(Services{*tickPrompts_, services_.clock, services_.choosers, services_.printers});
    // The link comes first, before any file is touched.
    const QString simOptions = env ? env(QStringLiteral("ZR750_SIM")) : QString();
    link_ = std::make_unique<ControllerLink>(std::move(env), [simOptions](const QString &device) -> std::unique_ptr<Transport> {
        if (device == QLatin1String("sim")) return std::make_unique<SimTransport>(simOptions);
        return std::make_unique<SerialTransport>();
    });
    exchanger_ = std::make_unique<Exchanger>(*link_, state_->line);
    ops_ = std::make_unique<DataItemOps>(*exchanger_, state_->settings, state_->edit, *tickPrompts_, hooks_);
    hooks_.yield = [this] { yield(); };
    hooks_.advanceProgress = [this] { advanceProgress(); };
    hooks_.waitWindow = [this](bool shown) {
        if (!waitDisp_) return;
        if (shown) {
            waitDisp_->PrgWait->setRange(0, kAllSettingsProgress);
            waitDisp_->PrgWait->setValue(0);
            waitDisp_->show();
        } else {
            waitDisp_->hide();
        }
    };
}

Application::~Application() = default;

void Application::yield() { QCoreApplication::processEvents(); }

void Application::advanceProgress() {
    QProgressBar *bar = nullptr;
    const int16_t tm = state_->edit.TransferMode;
    if (state_->line.PollMode == 0) bar = opuning_ ? opuning_->PrgWait : nullptr;
    else if (copy_ && (tm == TransferCopy || (tm == TransferAbort && copy_->copying())))
        bar = copy_->ProgressBar1;
    else if (trs_ && (tm == TransferSend || tm == TransferReceive || (tm == TransferAbort && trs_->isVisible())))
        bar = trs_->prgTRsend;
    else if (waitDisp_ && waitDisp_->isVisible()) bar = waitDisp_->PrgWait;
    if (bar && bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
}

void Application::defaultSetup() {
    state_->conn = ConnectionSettings{};
    state_->line.UnitCount = state_->conn.UnitCount;
    const bool written = saveConnectionSettings(state_->conn);
    opuning_->load();
    opuning_->show();
    services_.prompts.information(msg::kDefaultSetup);
    if (!written) services_.prompts.information(msg::kInitWriteFailed);
}

void Application::startProcedure() {
    auto &st = *state_;
    st.line.PollMode = 0;
    st.HistoryRow = 1;
    opuning_ = std::make_unique<Opuning>(st, services_);
    connect(opuning_.get(), &Opuning::endProgram, this, &Application::endProgram);

    if (!QFileInfo(home_).isDir() || !QDir::setCurrent(home_)) {
        // Every file would land wherever the program was started from.
        services_.prompts.information(msg::homeFailed(home_));
        exitCode_ = 1;
        endProgram();
        return;
    }
    const QDir here = QDir::current();
    // A regular file under a folder's name is a folder that cannot be made.
    const auto makeFolder = [&](const QString &folder) {
        if (!QFileInfo(here.filePath(folder)).isDir() && !here.mkdir(folder))
            services_.prompts.information(msg::folderFailed(here.absoluteFilePath(folder)));
    };
    makeFolder(QStringLiteral("Logging"));
    makeFolder(QStringLiteral("History"));

    const QDateTime start = services_.clock.now();
    st.HistoryFilePath = here.absoluteFilePath(QStringLiteral("History/") + historyFileName(start));
    if (!writeHistoryHeader(st.HistoryFilePath, start))
        services_.prompts.information(msg::historyFileFailed(st.HistoryFilePath));

    makeFolder(QStringLiteral("Setdata"));
    if (ending_) return;

    if (const auto conn = loadConnectionSettings()) {
        st.conn = *conn;
        st.line.UnitCount = conn->UnitCount;
        opuning_->load();
        opuning_->show();
    } else {
        defaultSetup();
    }
    if (ending_) return;

    st.line.PollMode = 0;
    specDlg_ = std::make_unique<SubDisp_SSet>(st, services_);
    specDlg_->TypeLoad();
    if (ending_) return;

    main_ = std::make_unique<MainDisp>(st, services_);
    monitor_ = std::make_unique<AllMonitor>(st, *main_);
    hooks_.refreshMonitors = [this] { monitor_->CRTAllMon(); };
    main_->Form_Load();
    Datainitial(st.settings, st.UnitSpec);
    connect(main_.get(), &MainDisp::endConfirmed, this, &Application::endProgram);

    nameDlg_ = std::make_unique<SubDisp_Name>(st, services_, main_.get());
    tsNameDlg_ = std::make_unique<SubDisp_Tsname>(st, services_, main_.get());
    waitDisp_ = std::make_unique<WaitDisp>(main_.get());
    connect(waitDisp_.get(), &WaitDisp::stopRequested, this, [this] {
        if (state_->edit.TransferMode == TransferIdle || state_->edit.TransferMode == TransferWrite)
            state_->edit.TransferMode = TransferAbort;
    });
    connect(nameDlg_.get(), &SubDisp_Name::namesChanged, main_.get(), &MainDisp::NameSet);
    connect(tsNameDlg_.get(), &SubDisp_Tsname::tsNamesChanged, main_.get(), &MainDisp::Tsnameset);

    history_ = std::make_unique<AlarmHistory>(st, *tickServices_);
    hooks_.statusChanged = [this](int u) { history_->AlarmChk(u); };
    historyDlg_ = std::make_unique<SubDisp_History>(st, *history_, main_.get());
    main_->mnuHyst->setEnabled(true);
    connect(main_->mnuHyst, &QAction::triggered, historyDlg_.get(), [this] {
        historyDlg_->fillFromRows();
        historyDlg_->show();
        historyDlg_->raise();
    });

    poll_ = std::make_unique<PollCycle>(st, *exchanger_, *ops_, hooks_);
    connect(main_->tmrComm, &PollTimer::timeout, this, [this] { poll_->tick(); });
    connect(main_->tmrComm, &PollTimer::tickEnded, tickPrompts_.get(), &DeferredPrompts::showQueued,
            Qt::QueuedConnection);
    buildSettingsScreens();
    menus_ = std::make_unique<MainMenus>(*this);
    connect(main_->cmbName, qOverload<int>(&QComboBox::activated), this, &Application::unitChosen);

    chart_ = attachChart(st, services_, *main_, *monitor_);
    logging_ = new DataLogging(st, services_, *main_, home_);

    st.line.PollMode = 0;
    systemInit();
}

void Application::buildSettingsScreens() {
    auto &st = *state_;
    model_ = std::make_unique<SettingsModel>(st.settings, st.edit, st.UnitSpec, services_.prompts);
    transfer_ = std::make_unique<SettingsTransfer>(st, *exchanger_, *ops_, services_.prompts, hooks_);
    tenkey_ = std::make_unique<SubDisp_Tenkey>(st, services_, main_.get());
    // Its redraws run from the tick too (after a receive, after a write).
    setDisp_ = std::make_unique<SubDisp_Set>(st, *tickServices_, *model_, *tenkey_);
    // Its report of lost items comes at the end of a transfer, inside the tick.
    trs_ = std::make_unique<SubDisp_TRS>(st, *tickServices_, *transfer_, setDisp_.get());
    setDisp_->readUnit = [this](int u) { readUnitSettings(u); };

    hooks_.waitNotice = [this](bool shown) { setDisp_->showWaitNotice(shown); };
    hooks_.refreshSettingsScreen = [this] { setDisp_->SetDispUpDate(); };
    hooks_.refreshSettingsBlocks = [this] { setDisp_->CRTextsetBLKandFIX(); };
    hooks_.endProgram = [this] { endProgram(); };
    hooks_.refreshMonitors = [this] {
        monitor_->CRTAllMon();
        setDisp_->monitorRefreshed();
    };

    auto &t = poll_->transfer;
    t.SetTRsend = [this] {
        setDisp_->setTransferRunning(true);
        trs_->SetTRsend();
    };
    t.SetTRecive = [this] {
        setDisp_->setTransferRunning(true);
        trs_->SetTRecive();
    };
    t.afterTransfer = [this] {
        trs_->afterTransfer();
        setDisp_->setTransferRunning(false);
    };
    t.afterReceive = [this] { setDisp_->SetDispUpDate(); };
    t.transferEnded = [this] { trs_->reportLost(); };

    connect(setDisp_.get(), &SubDisp_Set::transferRequested, trs_.get(), &SubDisp_TRS::openFor);
    connect(setDisp_.get(), &SubDisp_Set::specRequested, specDlg_.get(), [this] { specDlg_->openWindow(); });
    connect(specDlg_.get(), &SubDisp_SSet::registered, setDisp_.get(), &SubDisp_Set::SetDispUpDate);
    connect(nameDlg_.get(), &SubDisp_Name::namesChanged, setDisp_.get(), &SubDisp_Set::refillUnits);
    connect(main_.get(), &MainDisp::unitCountChanged, setDisp_.get(), &SubDisp_Set::refillUnits);

    loadSave_ = std::make_unique<SubDisp_LoadSave>(st, services_, setDisp_.get());
    allLoadSave_ = std::make_unique<SubDisp_AllLoadSave>(st, services_, setDisp_.get());
    fileCopy_ = std::make_unique<SubDisp_File>(st, services_, setDisp_.get());
    // Its reports come at the end of a copy, inside the tick.
    copy_ = std::make_unique<SubDisp_Copy>(st, *tickServices_, *transfer_, setDisp_.get());
    copy_->animationFile = findDataFile(QStringLiteral("Filecopy.avi"));
    connect(setDisp_.get(), &SubDisp_Set::lineBusyChanged, tenkey_.get(), &SubDisp_Tenkey::setLineBusy);
    connect(setDisp_.get(), &SubDisp_Set::lineBusyChanged, loadSave_.get(), &LoadSaveWindow::setLineBusy);
    connect(setDisp_.get(), &SubDisp_Set::lineBusyChanged, allLoadSave_.get(), &LoadSaveWindow::setLineBusy);
    connect(setDisp_.get(), &SubDisp_Set::lineBusyChanged, fileCopy_.get(), &SubDisp_File::setLineBusy);
    const auto redraw = [this] { setDisp_->SetDispUpDate(); };
    loadSave_->refreshSettings = allLoadSave_->refreshSettings = fileCopy_->refreshSettings = redraw;
    copy_->refreshSettings = redraw;
    loadSave_->valuesLoaded = allLoadSave_->valuesLoaded = [this] { monitor_->CurrentStep = -1; };
    t.copyUnits = [this] {
        setDisp_->setTransferRunning(true);
        copy_->copyUnits();
    };
    t.copyEnded = [this] {
        setDisp_->setTransferRunning(false);
        copy_->copyEnded();
    };
    for (QAction *a : {setDisp_->mnuyunit, setDisp_->mnuAllyunit, setDisp_->mnuSvCopy, setDisp_->mnuDevCopy})
        a->setEnabled(true);
    setDisp_->mnuLoadSave->setEnabled(true);
    connect(setDisp_->mnuyunit, &QAction::triggered, this, [this] { loadSave_->openFor(setDisp_->unit()); });
    connect(setDisp_->mnuAllyunit, &QAction::triggered, this, [this] {
        allLoadSave_->show();
        allLoadSave_->raise();
    });
    connect(setDisp_->mnuSvCopy, &QAction::triggered, this,
            [this] { fileCopy_->openFor(setDisp_->unit(), setDisp_->pattern()); });
    connect(setDisp_->mnuDevCopy, &QAction::triggered, this, [this] { copy_->openFor(setDisp_->unit()); });

    commands_ = new OperationCommands(st, services_, *monitor_, *main_);
    connect(commands_, &OperationCommands::patternChoice, this, [this](int u) {
        EntryTarget t;
        t.unit = u;
        t.editItemNo = 95;
        t.format = fieldFormat(state_->settings, state_->UnitSpec, 95, u, 0);
        tenkey_->open(t, QString::number(state_->settings.param(0x3F, u)), QStringLiteral(" 0～9 "));
    });
}

void Application::openSettingsScreen() {
    setDisp_->show();
    setDisp_->raise();
    setDisp_->activateWindow();
    // A running transfer owns the screen's unit: only bring the screen forward.
    if (bulkTransferRunning(state_->edit)) return;
    setDisp_->refillUnits();
    const int unit = std::clamp(main_->cmbName->currentIndex(), 0, std::max(0, state_->line.UnitCount - 1));
    // The pattern the main window shows for that unit, from the tables (its label may be stale).
    const auto &m = state_->line.MonitorTable;
    const int pattern =
        shownPattern(m(code::Status, unit), m(code::PtnStep, unit), state_->settings.param(code::PatternToRun, unit));
    setDisp_->selectUnit(unit);
    if (ending_) return;
    setDisp_->selectPattern(pattern >= 0 && pattern < kPatterns ? pattern : 0);
}

void Application::readUnitSettings(int unit) {
    if (state_->line.SettingsReadMask & unitBit(unit)) return;
    const bool wasActive = main_->tmrComm->isActive();
    main_->tmrComm->stop();
    ops_->readAllSettings(std::clamp(unit, 0, kMaxUnits - 1));
    // The wait window's stop asks with TransferMode 4; it belongs to this read only.
    if (state_->edit.TransferMode == TransferAbort && !ending_) settleTransferMode(state_->edit);
    if (wasActive && !ending_) main_->tmrComm->start();
}

void Application::unitChosen(int index) {
    // The poll keeps off the line while the chosen unit's settings are read.
    const bool wasActive = main_->tmrComm->isActive();
    main_->tmrComm->stop();
    ops_->readAllSettings(std::clamp(index, 0, kMaxUnits - 1));
    if (state_->edit.TransferMode == TransferAbort && !ending_) settleTransferMode(state_->edit);
    if (wasActive && !ending_) main_->tmrComm->start();
    main_->Tsnameset();
    if (hooks_.refreshMonitors) hooks_.refreshMonitors();
}

void Application::systemInit() {
    auto &st = *state_;
    if (const auto loaded = loadChartFile()) {
        st.chart = loaded->chart;
        st.logging = loaded->logging;
        if (loaded->badRecords) services_.prompts.information(msg::fileDamaged(kChartFile));
    } else if (!saveChartFile(st.chart, st.logging)) {
        services_.prompts.information(msg::kInitWriteFailed);
    }
    applyChartSettings(*chart_, st.chart);
    logging_->applySettings();
}

void Application::communicateStart() {
    auto &st = *state_;
    link_->PortName(opuning_->portText());
    link_->Speed(opuning_->speedText());
    link_->DataBits(QStringLiteral("7"));
    link_->StopBits(QStringLiteral("1"));
    link_->Handshake(QStringLiteral("NONE"));
    link_->Parity(QStringLiteral("Even"));
    link_->LineOption(4);
    yield();
    if (ending_) return;

    st.line.LinkOpen = link_->OpenLink();
    if (!st.line.LinkOpen) services_.prompts.information(msg::kLinkFailed);
    opuning_->PrgWait->setMaximum(st.line.UnitCount * 11 + kAllSettingsProgress);
    if (st.line.LinkOpen) {
        if (st.conn.StartupRead == 0) {
            st.line.StartupReadDone = -1;
            ops_->readAllMonitored();
            ops_->readAllSettings(0);
        } else {
            st.line.SettingsReadMask = 0xFFFFFFFFu;
            st.line.StartupReadDone = 0;
            if (hooks_.refreshMonitors) hooks_.refreshMonitors();
        }
    }
    if (ending_) return;
    nameDlg_->NameLoad();
    main_->cmbName->setCurrentIndex(0);
    main_->NameSet();
    opuning_->hide();
    main_->show();
    // Only now do the tables hold what the units measure.
    if (!ending_) logging_->resume();
    st.line.PollMode = 1;
    link_->EnableLink(true);
    main_->tmrComm->start();
}

int Application::run() {
    startProcedure();
    if (!ending_) communicateStart();
    if (!ending_) {
        looping_ = true;
        QApplication::exec();
        looping_ = false;
    }
    finish();
    return exitCode_;
}

void Application::endProgram() {
    if (ending_) return;
    ending_ = true;
    state_->line.ShutdownRequested = -1;
    // Long reads in progress end at their next item.
    state_->edit.TransferMode = TransferAbort;
    // No box may hold the end: what is open now closes, and nothing more is shown.
    prompts_.close();
    tickPrompts_->discard();
    for (int i = 0; i < 16; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->done(QDialog::Rejected);
        else modal->close();
    }
    // exit(), not quit(): quit() would first try to close every window, and the main window asks.
    if (main_) main_->allowClose();
    if (looping_) QCoreApplication::exit(0);
}

void Application::finish() {
    if (main_) {
        main_->tmrComm->stop();
        main_->allowClose();
        main_->close();
    }
    if (opuning_) opuning_->hide();
    link_->Close();
    state_->line.LinkOpen = false;
}

}  // namespace zr750
