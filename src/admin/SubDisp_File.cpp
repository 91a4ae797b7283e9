/*
 * Copies settings values between units in the in-memory tables only: either a whole unit onto
 * another, or one pattern of one unit onto a pattern of another. The two mode buttons each reveal
 * their group box and disable both mode buttons until closeFrames hides the frames again. In each
 * frame the first button runs the copy and the second closes the frame. A run returns early while
 * bulkTransferRunning reports the line busy, checks the chosen indices, copies, then calls
 * markCopied so the destination is not read back from its unit, and calls refreshSettings so the
 * owner can redraw.
 */
#include "admin/SubDisp_File.h"

#include "settings/UnitList.h"
#include "settings/SettingsCopy.h"
#include "platform/Prompts.h"
#include "state/AppState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

// Both run methods show this message when a chosen unit or pattern index fails its range check.
const QString kUnitRangeText = u"機器番号の選択範囲が範囲外です､修正して再度実行してください"_s;

namespace {
// With auto-default off, a button does not become the dialog's default when it takes focus, so
// Enter does not fire whichever button was focused last.
QPushButton *button(const QString &text, const QString &name, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    return b;
}
}  // namespace

SubDisp_File::SubDisp_File(AppState &state, Services &services, QWidget *parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName(u"SubDisp_File"_s);
    setWindowTitle(u"画面上の設定値ｺﾋﾟｰ"_s);
    // Non-modal, so the settings screen stays usable while this window is open.
    setModal(false);
    lblHelp = new QLabel(
        u"ここでのデータコピーはモニタソフト上の操作です｡ZR-750へは設定値転送モードを実行する必要があります。"_s, this);
    lblHelp->setWordWrap(true);
    cmdFileall = button(u"機器間の設定値ｺﾋﾟｰ"_s, u"cmdFileall"_s, this);
    cmdFilesel = button(u"ﾊﾟﾀｰﾝ間の設定値ｺﾋﾟｰ"_s, u"cmdFilesel"_s, this);
    cmdFileCan = button(u"中止"_s, u"cmdFileCan"_s, this);
    // Lists 0 and 1 are the whole-unit frame's source and destination; lists 2 and 3 are the
    // pattern frame's.
    for (int i = 0; i < 4; ++i) {
        cmbName[i] = new QComboBox(this);
        cmbName[i]->setObjectName(u"cmbName_%1"_s.arg(i));
        cmbName[i]->setMinimumWidth(180);
    }
    for (int i = 0; i < 2; ++i) {
        cmbPtn[i] = new QComboBox(this);
        cmbPtn[i]->setObjectName(u"cmbPtn_%1"_s.arg(i));
        // Item index equals pattern number, so runPattern reads currentIndex as the pattern
        // directly.
        for (int p = 0; p < kPatterns; ++p) cmbPtn[i]->addItem(u"ﾊﾟﾀｰﾝ %1"_s.arg(p));
    }

    frmFileall = new QGroupBox(u"機器間の設定値ｺﾋﾟｰ"_s, this);
    frmFileall->setObjectName(u"frmFileall"_s);
    auto *ga = new QGridLayout(frmFileall);
    ga->addWidget(new QLabel(u"コピー元"_s, frmFileall), 0, 0);
    ga->addWidget(cmbName[0], 0, 1);
    ga->addWidget(new QLabel(u"コピー先"_s, frmFileall), 1, 0);
    ga->addWidget(cmbName[1], 1, 1);
    frmFilesel = new QGroupBox(u"ﾊﾟﾀｰﾝ間の設定値ｺﾋﾟｰ"_s, this);
    frmFilesel->setObjectName(u"frmFilesel"_s);
    auto *gs = new QGridLayout(frmFilesel);
    gs->addWidget(new QLabel(u"機器名称"_s, frmFilesel), 0, 1);
    gs->addWidget(new QLabel(u"パターン番号"_s, frmFilesel), 0, 2);
    gs->addWidget(new QLabel(u"コピー元"_s, frmFilesel), 1, 0);
    gs->addWidget(cmbName[2], 1, 1);
    gs->addWidget(cmbPtn[0], 1, 2);
    gs->addWidget(new QLabel(u"コピー先"_s, frmFilesel), 2, 0);
    gs->addWidget(cmbName[3], 2, 1);
    gs->addWidget(cmbPtn[1], 2, 2);
    // In each frame, index 0 is the run button and index 1 is the cancel button. The pattern
    // frame's buttons sit in columns 1 and 2, so they line up under its unit and pattern lists.
    for (int i = 0; i < 2; ++i) {
        const QString text = i == 0 ? u"実行"_s : u"中止"_s;
        cmdFileallrun[i] = button(text, u"cmdFileallrun_%1"_s.arg(i), frmFileall);
        cmdFileselrun[i] = button(text, u"cmdFileselrun_%1"_s.arg(i), frmFilesel);
        ga->addWidget(cmdFileallrun[i], 2, i);
        gs->addWidget(cmdFileselrun[i], 3, i + 1);
    }

    auto *top = new QHBoxLayout;
    top->addWidget(cmdFileall);
    top->addWidget(cmdFilesel);
    top->addWidget(cmdFileCan);
    auto *v = new QVBoxLayout(this);
    v->addWidget(lblHelp);
    v->addLayout(top);
    v->addWidget(frmFileall);
    v->addWidget(frmFilesel);
    v->addStretch();
    setMinimumWidth(520);

    // The mode buttons stay disabled until closeFrames, so only one frame is ever open at a time.
    connect(cmdFileall, &QPushButton::clicked, this, [this] {
        frmFileall->show();
        cmdFileall->setEnabled(false);
        cmdFilesel->setEnabled(false);
    });
    connect(cmdFilesel, &QPushButton::clicked, this, [this] {
        frmFilesel->show();
        cmdFileall->setEnabled(false);
        cmdFilesel->setEnabled(false);
    });
    // Cancel only hides the window; the frame state is reset by the next openFor.
    connect(cmdFileCan, &QPushButton::clicked, this, &QWidget::hide);
    connect(cmdFileallrun[0], &QPushButton::clicked, this, &SubDisp_File::runWholeUnit);
    connect(cmdFileselrun[0], &QPushButton::clicked, this, &SubDisp_File::runPattern);
    connect(cmdFileallrun[1], &QPushButton::clicked, this, &SubDisp_File::closeFrames);
    connect(cmdFileselrun[1], &QPushButton::clicked, this, &SubDisp_File::closeFrames);
    // The window starts with both frames hidden and both mode buttons enabled.
    closeFrames();
}

// Each unit list is refilled through fillUnitList with `unit`. A pattern outside 0..kPatterns-1,
// for example -1, selects pattern 0 in both pattern lists.
void SubDisp_File::openFor(int unit, int pattern) {
    for (QComboBox *c : cmbName) fillUnitList(c, state_, unit);
    for (QComboBox *c : cmbPtn) c->setCurrentIndex(pattern >= 0 && pattern < kPatterns ? pattern : 0);
    closeFrames();
    show();
    raise();
}

// Only the two run buttons follow `busy`; the run methods also check bulkTransferRunning
// themselves, so a click that slips through still does nothing.
void SubDisp_File::setLineBusy(bool busy) {
    cmdFileallrun[0]->setEnabled(!busy);
    cmdFileselrun[0]->setEnabled(!busy);
}

void SubDisp_File::closeFrames() {
    frmFileall->hide();
    frmFilesel->hide();
    cmdFileall->setEnabled(true);
    cmdFilesel->setEnabled(true);
}

// Sets the destination's bit in SettingsReadMask and records its origin as ScreenCopy from unit
// `s`, stored as int8_t.
void SubDisp_File::markCopied(int s, int d) {
    // The destination now holds values to be sent: choosing it must not read them back from its unit,
    // as after a load from a file.
    state_.line.SettingsReadMask |= unitBit(d);
    state_.edit.Origin[size_t(d)] = ValuesOrigin::ScreenCopy;
    state_.edit.OriginUnit[size_t(d)] = int8_t(s);
}

void SubDisp_File::runWholeUnit() {
    // The tables belong to a transfer or copy while one runs.
    if (bulkTransferRunning(state_.line)) return;
    // An empty list gives currentIndex -1, which goes through validUnit like any other index.
    const int s = cmbName[0]->currentIndex(), d = cmbName[1]->currentIndex();
    if (!validUnit(s) || !validUnit(d)) {
        services_.prompts.information(kUnitRangeText);
        return;
    }
    // The frame's cancel button stays disabled from the copy through the redraw.
    cmdFileallrun[1]->setEnabled(false);
    copyWholeUnit(state_.settings, s, d);
    markCopied(s, d);
    if (refreshSettings) refreshSettings();
    cmdFileallrun[1]->setEnabled(true);
    closeFrames();
}

void SubDisp_File::runPattern() {
    if (bulkTransferRunning(state_.line)) return;
    const int s = cmbName[2]->currentIndex(), d = cmbName[3]->currentIndex();
    const int ps = cmbPtn[0]->currentIndex(), pd = cmbPtn[1]->currentIndex();
    // Pattern indices are bounds-checked here directly, and failing them gives the same message as
    // an out-of-range unit.
    if (!validUnit(s) || !validUnit(d) || ps < 0 || ps >= kPatterns || pd < 0 || pd >= kPatterns) {
        services_.prompts.information(kUnitRangeText);
        return;
    }
    // Arguments are source unit, destination unit, source pattern, destination pattern, in that
    // order.
    FilecopyallPRG(state_.settings, s, d, ps, pd);
    markCopied(s, d);
    if (refreshSettings) refreshSettings();
    // After either copy the frame closes and the mode buttons are enabled again.
    closeFrames();
}

}  // namespace zr750
