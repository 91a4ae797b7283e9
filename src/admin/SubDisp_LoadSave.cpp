/*
 * Provides load, save and compare for settings data files, shared by a one-unit window and an
 * all-units window that differ only in allUnits_ and in unit(). Three buttons route through
 * Command1_Click: index 0 loads, index 1 saves, and index 2 hides the window and asks for a
 * redraw. Load reads, parses and applies a whole file, then marks the loaded units as file-origin
 * and as read. Save refuses the application's own files and asks before overwriting. Each of the
 * callbacks refreshSettings, valuesLoaded and compareRequested is tested before it is called.
 */
#include "admin/SubDisp_LoadSave.h"

#include "settings/UnitList.h"
#include "admin/SettingsFile.h"
#include "platform/Choosers.h"
#include "platform/Prompts.h"
#include "platform/SafeFiles.h"
#include "state/AppState.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace zr750 {

// The same request serves the load, save and compare choosers.
SaveRequest dataFileRequest() {
    return {u"*.dat(データファイル) (*.dat)"_s, u"dat"_s, QDir::current().absoluteFilePath(u"Setdata"_s)};
}

LoadSaveWindow::LoadSaveWindow(AppState &state, Services &services, bool allUnits, QWidget *parent)
    : QDialog(parent), state_(state), services_(services), allUnits_(allUnits) {
    // Button i calls Command1_Click(i): 0 is load, 1 is save, 2 is close.
    const QString captions[3] = {u"<<Load"_s, u"Save>>"_s, u"終了"_s};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(captions[i], this);
        Command1[i]->setObjectName(u"Command1_%1"_s.arg(i));
        Command1[i]->setAutoDefault(false);
        Command1[i]->setMinimumSize(110, 36);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    cmdCompare = new QPushButton(u"ﾌｧｲﾙと読取値の比較…"_s, this);
    cmdCompare->setObjectName(u"cmdCompare"_s);
    cmdCompare->setAutoDefault(false);
    cmdCompare->setMinimumHeight(36);
    connect(cmdCompare, &QPushButton::clicked, this, &LoadSaveWindow::compare);
}

// Escape goes through the close path, so refreshSettings still runs.
void LoadSaveWindow::reject() { Command1_Click(2); }

void LoadSaveWindow::Command1_Click(int index) {
    // The tables belong to a transfer or copy while one runs.
    if (index != 2 && bulkTransferRunning(state_.line)) return;
    switch (index) {
    case 0: load(); break;
    case 1: save(); break;
    default:
        hide();
        if (refreshSettings) refreshSettings();
        break;
    }
}

void LoadSaveWindow::setLineBusy(bool busy) {
    Command1[0]->setEnabled(!busy);
    Command1[1]->setEnabled(!busy);
    cmdCompare->setEnabled(!busy);
}

void LoadSaveWindow::compare() {
    if (bulkTransferRunning(state_.line) || !compareRequested) return;
    const auto path = services_.choosers.openFile(dataFileRequest());
    // The all-units window passes -1 in place of a unit.
    if (path) compareRequested(allUnits_ ? -1 : unit(), *path);
}

void LoadSaveWindow::load() {
    const auto path = services_.choosers.openFile(dataFileRequest());
    // Cancelling the chooser still redraws the settings screen.
    if (!path) {
        if (refreshSettings) refreshSettings();
        return;
    }
    const QFileInfo info(*path);
    // The file size decides its kind. The one-unit window refuses files larger than kKindBoundary,
    // and the all-units window refuses smaller ones. A file of exactly kKindBoundary bytes passes
    // both checks, and a path that is not a regular file skips them.
    if (info.isFile() && !allUnits_ && info.size() > kKindBoundary) {
        services_.prompts.information(kOneUnitKindText);
        return;
    }
    if (info.isFile() && allUnits_ && info.size() < kKindBoundary) {
        services_.prompts.information(kAllUnitsKindText);
        return;
    }
    // The whole file is read and checked first: a bad value half-way must not leave a unit half replaced.
    const auto bytes = readRegularFile(*path);
    // A failed read, a failed parse and a failed apply all end at the same kFormatText message.
    const auto values = bytes ? parseValues(*bytes) : std::nullopt;
    const int u = unit();
    const bool applied = values && (allUnits_ ? applyAllUnitsFile(state_.settings, *values)
                                              : applyUnitFile(state_.settings, u, *values));
    if (!applied) {
        services_.prompts.information(kFormatText);
        return;
    }
    state_.edit.FileValuesShown = -1;
    // The all-units window marks all 32 units as file-origin; the one-unit window marks only unit
    // u.
    for (int n = 0; n < 32; ++n)
        if (allUnits_ || n == u) state_.edit.Origin[size_t(n)] = ValuesOrigin::File;
    // Loaded units count as read: choosing one must not read it back from its unit over the file.
    state_.line.SettingsReadMask |= allUnits_ ? 0xFFFFFFFFu : unitBit(u);
    // valuesLoaded is called before the redraw.
    if (valuesLoaded) valuesLoaded();
    if (refreshSettings) refreshSettings();
}

void LoadSaveWindow::save() {
    if (saveOnce(true) && refreshSettings) refreshSettings();
}

// The first call passes askAgain true. A "No" to overwriting reopens the chooser once with
// askAgain false, so a second "No" returns false. A cancelled chooser also returns false, and
// save() then skips the redraw.
bool LoadSaveWindow::saveOnce(bool askAgain) {
    const auto path = services_.choosers.saveFile(dataFileRequest());
    if (!path) return false;
    // The application folder is the current one.
    if (isOwnFile(*path, QDir::currentPath(), state_.HistoryFilePath)) {
        services_.prompts.information(saveTargetRefusedText(*path));
        return false;
    }
    if (QFileInfo::exists(*path) && !services_.prompts.question(kOverwriteText, QString(), PromptIcon::Exclamation)) {
        // One more chance to pick another name; a "No" there ends the save.
        return askAgain && saveOnce(false);
    }
    // The all-units file holds state_.line.UnitCount units' data.
    const QByteArray bytes =
        allUnits_ ? allUnitsFileBytes(state_.settings, state_.line.UnitCount) : unitFileBytes(state_.settings, unit());
    // A write failure shows the same message as a bad file on load.
    if (!writeWholeFile(*path, bytes)) {
        services_.prompts.information(kFormatText);
        return false;
    }
    return true;
}

SubDisp_LoadSave::SubDisp_LoadSave(AppState &state, Services &services, QWidget *parent)
    : LoadSaveWindow(state, services, false, parent) {
    setObjectName(u"SubDisp_LoadSave"_s);
    setWindowTitle(u"Load/Save (1ﾕﾆｯﾄ)"_s);
    setModal(false);
    lblFileall = new QLabel(u"機器名称"_s, this);
    lblFileall->setObjectName(u"lblFileall"_s);
    cmbName = new QComboBox(this);
    cmbName->setObjectName(u"cmbName_0"_s);
    cmbName->setMinimumWidth(200);
    auto *g = new QGridLayout(this);
    g->addWidget(lblFileall, 0, 0);
    g->addWidget(cmbName, 0, 1, 1, 2);
    for (int i = 0; i < 3; ++i) g->addWidget(Command1[i], 1, i);
    g->addWidget(cmdCompare, 2, 0, 1, 3);
}

void SubDisp_LoadSave::openFor(int u) {
    fillUnitList(cmbName, state_, u);
    show();
    raise();
}

// An empty list gives currentIndex -1, which is clamped to unit 0.
int SubDisp_LoadSave::unit() const { return std::max(0, cmbName->currentIndex()); }

// This window has no unit list and keeps the base unit(), which returns 0. Load's per-unit marking
// is skipped here because allUnits_ is true.
SubDisp_AllLoadSave::SubDisp_AllLoadSave(AppState &state, Services &services, QWidget *parent)
    : LoadSaveWindow(state, services, true, parent) {
    setObjectName(u"SubDisp_AllLoadSave"_s);
    setWindowTitle(u"Load/Save (32ﾕﾆｯﾄ)"_s);
    setModal(false);
    lblAll = new QLabel(u"32ﾕﾆｯﾄ分の全設定値"_s, this);
    auto *g = new QGridLayout(this);
    g->addWidget(lblAll, 0, 0, 1, 3);
    for (int i = 0; i < 3; ++i) g->addWidget(Command1[i], 1, i);
    g->addWidget(cmdCompare, 2, 0, 1, 3);
}

}  // namespace zr750
