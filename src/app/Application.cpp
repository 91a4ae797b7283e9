/*
 * Owns every long-lived object of the monitor and runs start-up, the event loop and shutdown in
 * that order. run calls startProcedure, which sets the working folder, makes the data folders,
 * loads the connection, specification and chart settings, and builds the windows and dialogs.
 * communicateStart then configures and opens the controller line, and either starts a start-up
 * read or goes straight to startUpEnded, which shows the main window and starts logging and
 * polling. endProgram can be reached during any of these steps and only sets ending_, so each step
 * checks ending_ before going on; finish does the last teardown after the loop.
 */
#include "app/Application.h"

#include "admin/SubDisp_Copy.h"
#include "admin/SubDisp_History.h"
#include "admin/UnitNameFile.h"
#include "admin/SubDisp_Name.h"
#include "admin/SubDisp_SSet.h"
#include "admin/SubDisp_Tsname.h"
#include "settings/DataInit.h"
#include "state/Messages.h"
#include "app/MainMenus.h"
#include "app/Opuning.h"
#include "app/PublishChanges.h"
#include "app/SettingsScreens.h"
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
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "monitor/MqttConfig.h"
#include "monitor/MqttPublisher.h"

#include <QApplication>
#include <QSysInfo>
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
    : home_(std::move(home)),
      prompts_(services.prompts),
      services_{prompts_, services.clock, services.choosers, services.printers},
      state_(std::make_unique<AppState>()) {
    // Objects that run from the line's work get these deferred prompts, which are shown later and
    // one after another instead of at once.
    tickPrompts_ = std::make_unique<DeferredPrompts>(services_.prompts);
    tickServices_ =
        std::make_unique<Services>(Services{*tickPrompts_, services_.clock, services_.choosers, services_.printers});
    // The link comes first, before any file is touched.
    const QString simOptions = env ? env(QStringLiteral("ZR750_SIM")) : QString();
    // The device name "sim" selects the simulated transport with ZR750_SIM's options; any other
    // name gets a serial transport.
    link_ = std::make_unique<ControllerLink>(std::move(env),
                                             [simOptions](const QString &device) -> std::unique_ptr<Transport> {
                                                 if (device == QLatin1String("sim"))
                                                     return std::make_unique<SimTransport>(simOptions);
                                                 return std::make_unique<SerialTransport>();
                                             });
    engine_ = std::make_unique<LineEngine>(*state_, *link_, *tickPrompts_);
    changes_ = std::make_unique<ChangeRecord>(*state_, *tickPrompts_, services_.clock,
                                              QDir(home_).absoluteFilePath(QStringLiteral("Changes")));
    // Every answered write is recorded by changes_, which is therefore created before this
    // observer is set.
    engine_->exchanger().setWriteObserver([this](const WriteAnswer &a) { changes_->writeAnswered(a); });
    connect(engine_.get(), &LineEngine::endRequested, this, &Application::endAfterMessages);
    connect(engine_.get(), &LineEngine::jobProgress, this, [this](int done, int total) {
        // Progress drives the opening screen's bar only during the start-up read; std::min keeps
        // the value within the maximum if done exceeds total.
        if (state_->line.Job != LineJob::StartupRead || !opuning_) return;
        opuning_->PrgWait->setMaximum(total);
        opuning_->PrgWait->setValue(std::min(done, total));
    });
    connect(engine_.get(), &LineEngine::jobFinished, this, [this](const JobReport &r) {
        // Only the end of the start-up read continues start-up; the end of any other job is
        // ignored here.
        if (r.job == LineJob::StartupRead) startUpEnded();
    });
}

Application::~Application() = default;

// These return null until startProcedure has built screens_.
SubDisp_Set *Application::settingsScreen() { return screens_ ? screens_->screen() : nullptr; }
SubDisp_Tenkey *Application::tenkey() { return screens_ ? screens_->tenkey() : nullptr; }
SubDisp_TRS *Application::transferDialog() { return screens_ ? screens_->transferDialog() : nullptr; }
SubDisp_Copy *Application::copyDialog() { return screens_ ? screens_->copyDialog() : nullptr; }

void Application::endAfterMessages() {
    // Shown before the end, one after the other, and never inside the line's work.
    if (tickPrompts_->idle()) return endProgram();
    connect(tickPrompts_.get(), &DeferredPrompts::drained, this, &Application::endProgram, Qt::SingleShotConnection);
}

void Application::defaultSetup() {
    // The defaults are used even when saving them fails; the failure is reported after the notice
    // about the defaults.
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
    st.HistoryRow = 1;
    opuning_ = std::make_unique<Opuning>(st, services_);
    connect(opuning_.get(), &Opuning::endProgram, this, &Application::endProgram);

    if (!QFileInfo(home_).isDir() || !QDir::setCurrent(home_)) {
        // Every file would land wherever the program was started from.
        services_.prompts.information(msg::homeFailed(home_));
        // run returns exitCode_, so a home folder that cannot be used ends the program with 1.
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
    // A failed header write is only reported, and start-up goes on.
    if (!writeHistoryHeader(st.HistoryFilePath, start))
        services_.prompts.information(msg::historyFileFailed(st.HistoryFilePath));

    makeFolder(QStringLiteral("Setdata"));
    // endProgram may have run while a box above was open, so from here on each step stops once
    // ending_ is set.
    if (ending_) return;

    if (const auto conn = loadConnectionSettings()) {
        st.conn = *conn;
        // UnitCount is copied into the line state in both branches, so the line state matches the
        // connection settings.
        st.line.UnitCount = conn->UnitCount;
        opuning_->load();
        opuning_->show();
    } else {
        defaultSetup();
    }
    if (ending_) return;

    specDlg_ = std::make_unique<SubDisp_SSet>(st, services_);
    // TypeLoad may open the specification window modally, and the program may end during it.
    specDlg_->TypeLoad();
    if (ending_) return;

    main_ = std::make_unique<MainDisp>(st, services_);
    monitor_ = std::make_unique<AllMonitor>(st, *main_);
    // Redrawn after the step that completed the cycle: the next request goes out first.
    connect(engine_.get(), &LineEngine::monitorsRefreshed, monitor_.get(), &AllMonitor::CRTAllMon,
            Qt::QueuedConnection);
    main_->Form_Load();
    // The settings model is built from the specification that TypeLoad has just loaded, so this
    // order matters.
    Datainitial(st.settings, st.UnitSpec);
    connect(main_.get(), &MainDisp::endConfirmed, this, &Application::endProgram);

    nameDlg_ = std::make_unique<SubDisp_Name>(st, services_, main_.get());
    tsNameDlg_ = std::make_unique<SubDisp_Tsname>(st, services_, main_.get());
    waitDisp_ = std::make_unique<WaitDisp>(main_.get());
    connect(nameDlg_.get(), &SubDisp_Name::namesChanged, main_.get(), &MainDisp::NameSet);
    connect(tsNameDlg_.get(), &SubDisp_Tsname::tsNamesChanged, main_.get(), &MainDisp::Tsnameset);

    // The alarm history gets the deferred services because it runs from the line's work through
    // statusWordRead.
    history_ = std::make_unique<AlarmHistory>(st, *tickServices_);
    connect(engine_.get(), &LineEngine::statusWordRead, history_.get(), &AlarmHistory::AlarmChk);
    historyDlg_ = std::make_unique<SubDisp_History>(st, *history_, changes_.get(), main_.get());
    main_->mnuHyst->setEnabled(true);
    connect(main_->mnuHyst, &QAction::triggered, historyDlg_.get(), [this] {
        historyDlg_->fillFromRows();
        historyDlg_->show();
        historyDlg_->raise();
    });

    // The settings screens need every dialog built above, so they are created after them.
    screens_ = std::make_unique<SettingsScreens>(st, services_, *tickServices_, *engine_, *main_, *monitor_, *specDlg_,
                                                 *nameDlg_, *waitDisp_);
    menus_ = std::make_unique<MainMenus>(*this);
    // activated fires only on a user's choice, not on the setCurrentIndex call in startUpEnded.
    connect(main_->cmbName, qOverload<int>(&QComboBox::activated), this, &Application::unitChosen);

    chart_ = attachChart(st, services_, *main_, *monitor_);
    logging_ = new DataLogging(st, services_, *main_, home_);

    // systemInit uses chart_ and logging_, so it follows their creation.
    systemInit();
    startPublishing();
}

void Application::startPublishing() {
    const MqttConfig config =
        loadMqttConfig(QString::fromLatin1(kConfigFileName), false, QSysInfo::machineHostName());
    // A configuration that cannot be used is said once; nothing of it is used.
    if (!config.message.isEmpty()) tickPrompts_->information(config.message);
    if (config.state != MqttConfig::State::On) return;
    publisher_ = std::make_unique<MqttPublisher>(config.settings, services_.clock,
                                                 MqttPublisher::stderrLog(QStringLiteral("zr750-monitor")));
    publisher_->start();
    connect(history_.get(), &AlarmHistory::eventWritten, publisher_.get(), &MqttPublisher::historyEvent);
    publishChanges(*changes_, *publisher_);
    // pollCycleEnded is called once for every completed polling cycle.
    connect(engine_.get(), &LineEngine::monitorsRefreshed, publisher_.get(),
            [this] { publisher_->pollCycleEnded(*state_); });
}

void Application::openSettingsScreen() {
    if (screens_) screens_->open();
}

void Application::unitChosen(int index) {
    // Read after the job that owns the line, if any, and only if still unread then.
    engine_->requestUnitRead(std::clamp(index, 0, kMaxUnits - 1));
    main_->Tsnameset();
    monitor_->CRTAllMon();
}

void Application::systemInit() {
    auto &st = *state_;
    // An existing chart file takes precedence; with none, the defaults in memory are written so
    // that the next start finds them.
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
    // Port and speed come from the opening screen; framing is fixed at 7 data bits, even parity, 1
    // stop bit and no handshake.
    link_->PortName(opuning_->portText());
    link_->Speed(opuning_->speedText());
    link_->DataBits(QStringLiteral("7"));
    link_->StopBits(QStringLiteral("1"));
    link_->Handshake(QStringLiteral("NONE"));
    link_->Parity(QStringLiteral("Even"));
    link_->LineOption(4);
    if (ending_) return;

    // A line that does not open is tried again every 2 s; polling starts when it appears.
    if (!engine_->open()) services_.prompts.information(msg::kLinkFailed);
    if (ending_) return;
    // E.g. 32 units give 352 steps plus kAllSettingsProgress.
    opuning_->PrgWait->setMaximum(st.line.UnitCount * 11 + kAllSettingsProgress);
    // StartupRead 0 selects reading the units at start-up; start-up then continues in startUpEnded
    // through jobFinished.
    if (st.line.LinkOpen && st.conn.StartupRead == 0) {
        st.line.StartupReadDone = -1;
        engine_->startUp(true);
        return;  // the rest follows the read's end
    }
    if (st.line.LinkOpen) {
        st.line.SettingsReadMask = 0xFFFFFFFFu;
        st.line.StartupReadDone = 0;
        monitor_->CRTAllMon();
    }
    // Reached when the line did not open or start-up reading is off.
    startUpEnded();
}

void Application::startUpEnded() {
    // started_ makes this run only once, whether it is reached through jobFinished or from
    // communicateStart.
    if (ending_ || started_) return;
    started_ = true;
    nameDlg_->NameLoad();
    main_->cmbName->setCurrentIndex(0);
    main_->NameSet();
    opuning_->hide();
    main_->show();
    // Only now do the tables hold what the units measure.
    if (!ending_) logging_->resume();
    if (!ending_) engine_->startPolling();
}

int Application::run() {
    startProcedure();
    if (!ending_) communicateStart();
    if (!ending_) {
        // looping_ tells endProgram whether there is a loop to leave; an end before the loop
        // instead makes run skip exec through ending_.
        looping_ = true;
        QApplication::exec();
        looping_ = false;
    }
    // finish runs on every path, including an end before the loop.
    finish();
    return exitCode_;
}

void Application::endProgram() {
    // A second call does nothing, since several signals lead here.
    if (ending_) return;
    ending_ = true;
    // No exchange starts any more; the one under way is forgotten.
    engine_->end();
    // No box may hold the end: what is open now closes, and nothing more is shown.
    prompts_.close();
    tickPrompts_->discard();
    // Each round closes the topmost modal widget, so nested boxes close innermost first; the
    // 16-round limit ends the loop even if one does not go away.
    for (int i = 0; i < 16; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) break;
        // done(Rejected) ends a dialog's exec loop; any other modal widget is closed.
        if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->done(QDialog::Rejected);
        else modal->close();
    }
    // exit(), not quit(): quit() would first try to close every window, and the main window asks.
    if (main_) main_->allowClose();
    if (looping_) QCoreApplication::exit(0);
}

void Application::finish() {
    // The line is ended again because finish runs after every run, whether or not endProgram was
    // called.
    engine_->end();
    changes_->finish();
    // "offline" goes out while the broker answers, for a few seconds at most.
    if (publisher_) publisher_->stop();
    if (main_) {
        main_->allowClose();
        main_->close();
    }
    if (opuning_) opuning_->hide();
    // The port closes after the publisher has stopped and the windows have closed.
    link_->Close();
    state_->line.LinkOpen = false;
}

}  // namespace zr750
