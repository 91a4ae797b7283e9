/*
 * Builds the settings screen and the windows that hang off it, wires them to the line engine and
 * to one another, and sends each job's start, progress and end to the window that owns that job.
 * The constructor creates its objects in a fixed order. The model and keypad come first because
 * the settings screen takes both by reference. The transfer window follows, with callbacks that
 * forward its requests to the engine. The file, copy and compare windows are last, and each is
 * given the settings screen. The settings screen's lineBusyChanged is forwarded to the keypad and
 * to each file window. open() brings the screen forward and, unless a bulk transfer is running,
 * points it at the main window's unit and pattern.
 */
#include "app/SettingsScreens.h"

#include "admin/SubDisp_Compare.h"
#include "admin/SubDisp_Copy.h"
#include "admin/SubDisp_File.h"
#include "admin/SubDisp_LoadSave.h"
#include "admin/SubDisp_Name.h"
#include "admin/SubDisp_SSet.h"
#include "app/WaitDisp.h"
#include "monitor/AllMonitor.h"
#include "monitor/MainDisp.h"
#include "monitor/MonitorRules.h"
#include "monitor/OperationCommands.h"
#include "platform/DataFiles.h"
#include "settings/SettingsModel.h"
#include "settings/SubDisp_Set.h"
#include "settings/SubDisp_TRS.h"
#include "settings/SubDisp_Tenkey.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QProgressBar>
#include <algorithm>

namespace zr750 {

// Passing the main window as QObject parent makes Qt destroy this object along with the main
// window.
SettingsScreens::SettingsScreens(AppState &st, Services &services, Services &reports, LineEngine &engine,
                                 MainDisp &main, AllMonitor &monitor, SubDisp_SSet &spec, SubDisp_Name &names,
                                 WaitDisp &wait)
    : QObject(&main), state_(st), engine_(engine), main_(main), monitor_(monitor), wait_(wait) {
    // The model has to exist before setDisp_ is built, since the settings screen holds a reference
    // to it and to the keypad.
    model_ = std::make_unique<SettingsModel>(st.settings, st.edit, st.UnitSpec, services.prompts);
    tenkey_ = std::make_unique<SubDisp_Tenkey>(st, services, &main);
    // Its redraws follow the line's work (after a receive, after a write).
    setDisp_ = std::make_unique<SubDisp_Set>(st, reports, *model_, *tenkey_);
    // Its report of lost items comes at the end of a transfer.
    SubDisp_TRS::Line line;
    // Chooses send or receive by the mode. It reports true only when the engine answers Accepted,
    // so any other answer is false to the transfer window.
    line.request = [this](int16_t mode, int unit) {
        const auto answer = mode == TransferSend ? engine_.requestSend(unit) : engine_.requestReceive(unit);
        return answer == LineEngine::Answer::Accepted;
    };
    line.abort = [this] { engine_.abort(); };
    // The callbacks are moved into the transfer window, which from then on reaches the engine only
    // through them.
    trs_ = std::make_unique<SubDisp_TRS>(st, reports, std::move(line), setDisp_.get());
    // The settings screen asks for a unit's settings through this hook, so it never holds the
    // engine itself.
    setDisp_->readUnit = [this](int u) { engine_.requestUnitRead(u); };

    connect(&engine, &LineEngine::writeWaiting, setDisp_.get(), &SubDisp_Set::showWaitNotice);
    connect(&engine, &LineEngine::settingsChanged, setDisp_.get(), &SubDisp_Set::SetDispUpDate);
    connect(&engine, &LineEngine::blocksChanged, setDisp_.get(), &SubDisp_Set::CRTextsetBLKandFIX);
    // Queued, so monitorRefreshed runs on a later turn of the event loop instead of inside the
    // engine's emit.
    connect(&engine, &LineEngine::monitorsRefreshed, setDisp_.get(), &SubDisp_Set::monitorRefreshed,
            Qt::QueuedConnection);
    connect(&engine, &LineEngine::jobStarted, this, &SettingsScreens::jobStarted);
    connect(&engine, &LineEngine::jobProgress, this, &SettingsScreens::jobProgress);
    connect(&engine, &LineEngine::jobFinished, this, &SettingsScreens::jobFinished);
    // The stop button aborts only while the current job is a unit read. A click that arrives after
    // the job has changed does nothing.
    connect(&wait, &WaitDisp::stopRequested, &engine, [this] {
        if (state_.line.Job == LineJob::UnitRead) engine_.abort();
    });

    connect(setDisp_.get(), &SubDisp_Set::transferRequested, trs_.get(), &SubDisp_TRS::openFor);
    connect(setDisp_.get(), &SubDisp_Set::specRequested, &spec, [&spec] { spec.openWindow(); });
    connect(&spec, &SubDisp_SSet::registered, setDisp_.get(), &SubDisp_Set::SetDispUpDate);
    connect(&names, &SubDisp_Name::namesChanged, setDisp_.get(), &SubDisp_Set::refillUnits);
    // The unit list is refilled both when names change and when the unit count changes, so it
    // matches both.
    connect(&main, &MainDisp::unitCountChanged, setDisp_.get(), &SubDisp_Set::refillUnits);

    loadSave_ = std::make_unique<SubDisp_LoadSave>(st, services, setDisp_.get());
    allLoadSave_ = std::make_unique<SubDisp_AllLoadSave>(st, services, setDisp_.get());
    fileCopy_ = std::make_unique<SubDisp_File>(st, services, setDisp_.get());
    // Its reports come at the end of a copy.
    copy_ = std::make_unique<SubDisp_Copy>(st, reports, engine, setDisp_.get());
    copy_->animationFile = findDataFile(QStringLiteral("Filecopy.avi"));
    connect(setDisp_.get(), &SubDisp_Set::lineBusyChanged, tenkey_.get(), &SubDisp_Tenkey::setLineBusy);
    connect(setDisp_.get(), &SubDisp_Set::lineBusyChanged, loadSave_.get(), &LoadSaveWindow::setLineBusy);
    connect(setDisp_.get(), &SubDisp_Set::lineBusyChanged, allLoadSave_.get(), &LoadSaveWindow::setLineBusy);
    connect(setDisp_.get(), &SubDisp_Set::lineBusyChanged, fileCopy_.get(), &SubDisp_File::setLineBusy);
    const auto redraw = [this] { setDisp_->SetDispUpDate(); };
    // The chained assignment gives all three windows the same redraw of the settings screen.
    loadSave_->refreshSettings = allLoadSave_->refreshSettings = fileCopy_->refreshSettings = redraw;
    // Only the two load/save windows get this hook. The file copy window gets the redraw but not
    // this.
    loadSave_->valuesLoaded = allLoadSave_->valuesLoaded = [this] { monitor_.CurrentStep = -1; };

    for (QAction *a : {setDisp_->mnuyunit, setDisp_->mnuAllyunit, setDisp_->mnuSvCopy, setDisp_->mnuDevCopy})
        a->setEnabled(true);
    setDisp_->mnuLoadSave->setEnabled(true);
    // The unit is read when the action fires, not at construction, so the window opens on whatever
    // unit the screen shows then.
    connect(setDisp_->mnuyunit, &QAction::triggered, this, [this] { loadSave_->openFor(setDisp_->unit()); });
    connect(setDisp_->mnuAllyunit, &QAction::triggered, this, [this] {
        // show() alone would leave an already open window behind others. raise() brings it to the
        // front.
        allLoadSave_->show();
        allLoadSave_->raise();
    });
    connect(setDisp_->mnuSvCopy, &QAction::triggered, this,
            [this] { fileCopy_->openFor(setDisp_->unit(), setDisp_->pattern()); });
    connect(setDisp_->mnuDevCopy, &QAction::triggered, this, [this] { copy_->openFor(setDisp_->unit()); });

    // Each window's compare shows what it is about to write against what the unit last reported.
    compare_ = std::make_unique<SubDisp_Compare>(st, services, setDisp_.get());
    setDisp_->mnuCompare->setEnabled(true);
    connect(setDisp_->mnuCompare, &QAction::triggered, this, [this] { compare_->openSend(setDisp_->unit()); });
    // The transfer window is modal: the compare must be too, to take input above it.
    connect(trs_.get(), &SubDisp_TRS::compareRequested, this, [this](int u) { compare_->openSend(u, true); });
    // A negative unit means the settings screen's current unit. For example, u = -1 compares the
    // file against the unit shown on the screen.
    loadSave_->compareRequested = allLoadSave_->compareRequested = [this](int u, const QString &path) {
        compare_->openFile(u < 0 ? setDisp_->unit() : u, path);
    };
    connect(copy_.get(), &SubDisp_Copy::compareRequested, this,
            [this](int destination, int source) { compare_->openUnit(destination, source); });

    commands_ = new OperationCommands(st, services, monitor, main);
    // Opens the keypad on edit item 95 for unit u. It is prefilled with that unit's parameter 0x3F
    // and uses the field format for item 95.
    connect(commands_, &OperationCommands::patternChoice, this, [this](int u) {
        EntryTarget t;
        t.unit = u;
        t.editItemNo = 95;
        t.format = fieldFormat(state_.settings, state_.UnitSpec, 95, u, 0);
        tenkey_->open(t, QString::number(state_.settings.param(0x3F, u)), QStringLiteral(" 0～9 "));
    });
}

SettingsScreens::~SettingsScreens() = default;

// Each job start and end in this class goes through here to the settings screen.
void SettingsScreens::setLineBusy(bool busy) { setDisp_->setTransferRunning(busy); }

// Only unit reads show the wait window. Receive, send and copy instead mark the line busy.
void SettingsScreens::jobStarted(LineJob job, int unit) {
    switch (job) {
    case LineJob::UnitRead:
        // Unit 0 is read at start-up without the window; any other unit shows it.
        if (unit != 0) {
            // The range and value are reset on each read because the same wait window is reused
            // for every unit.
            wait_.PrgWait->setRange(0, kAllSettingsProgress);
            wait_.PrgWait->setValue(0);
            wait_.show();
        }
        break;
    case LineJob::Receive:
    case LineJob::Send:
    case LineJob::Copy: setLineBusy(true); break;
    default: break;
    }
}

// The window is chosen from state_.line.Job, not from a parameter, so progress goes to whatever
// job the state holds at that moment.
void SettingsScreens::jobProgress(int done, int total) {
    switch (state_.line.Job) {
    case LineJob::UnitRead:
        // QProgressBar ignores values outside its range, so clamping keeps the bar full instead of
        // frozen when done passes the maximum. The visibility test skips unit 0's read, which
        // shows no window.
        if (wait_.isVisible()) wait_.PrgWait->setValue(std::min(done, wait_.PrgWait->maximum()));
        break;
    case LineJob::Receive:
    case LineJob::Send: trs_->showProgress(done, total); break;
    case LineJob::Copy: copy_->showProgress(done, total); break;
    default: break;
    }
}

// Runs for every kind of job before the switch, so an open compare window always reflects the
// latest reports.
void SettingsScreens::jobFinished(const JobReport &r) {
    // What the units reported has changed.
    if (compare_->isVisible()) compare_->refresh();
    switch (r.job) {
    case LineJob::UnitRead:
        // Hiding is harmless when the window never appeared, as with unit 0's read.
        wait_.hide();
        // Redraws only when the unit just read is the one the visible screen shows.
        if (setDisp_->isVisible() && r.unit == setDisp_->unit()) setDisp_->SetDispUpDate();
        break;
    case LineJob::Receive:
        setLineBusy(false);
        trs_->transferEnded(r);
        // A receive brings new values, so the screen is redrawn. A send leaves the screen's values
        // as they were and skips this.
        setDisp_->SetDispUpDate();
        break;
    case LineJob::Send:
        setLineBusy(false);
        trs_->transferEnded(r);
        break;
    case LineJob::Copy:
        setLineBusy(false);
        copy_->copyEnded(r);
        break;
    default: break;
    }
}

// The screen comes forward first in every case. Only then is its unit and pattern changed.
void SettingsScreens::open() {
    setDisp_->show();
    setDisp_->raise();
    setDisp_->activateWindow();
    // A running transfer owns the screen's unit: only bring the screen forward.
    if (bulkTransferRunning(state_.line)) return;
    setDisp_->refillUnits();
    // Clamps the main window's index to a valid unit. An index of -1 gives 0, index 5 with
    // UnitCount 4 gives 3, and UnitCount 0 gives max(0, -1) = 0.
    const int unit = std::clamp(main_.cmbName->currentIndex(), 0, std::max(0, state_.line.UnitCount - 1));
    // The pattern the main window shows for that unit, from the tables (its label may be stale).
    const auto &m = state_.line.MonitorTable;
    // The pattern is worked out from the monitor table's status and step plus the unit's
    // pattern-to-run setting.
    const int pattern =
        shownPattern(m(code::Status, unit), m(code::PtnStep, unit), state_.settings.param(code::PatternToRun, unit));
    setDisp_->selectUnit(unit);
    // Any result outside 0..kPatterns-1, such as -1, selects pattern 0.
    setDisp_->selectPattern(pattern >= 0 && pattern < kPatterns ? pattern : 0);
}

}  // namespace zr750
