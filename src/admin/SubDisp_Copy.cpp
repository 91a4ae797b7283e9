/*
 * Dialog that starts a copy of all settings from one unit to another through LineEngine and
 * follows it to the end. start fixes the source and target and asks the engine for the job.
 * showProgress and copyEnded are called from outside to move the bar and report results, and
 * copyEnded puts the dialog back to idle. Whether a copy is running is read from the shared line
 * state, so setIdle, the buttons and closing all go through copying() rather than a flag of their
 * own.
 */
#include "admin/SubDisp_Copy.h"

#include "settings/UnitList.h"
#include "admin/SubDisp_File.h"
#include "platform/Animation.h"
#include "platform/Prompts.h"
#include "state/AppState.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace zr750 {

SubDisp_Copy::SubDisp_Copy(AppState &state, Services &services, LineEngine &engine, QWidget *parent)
    : QDialog(parent), state_(state), services_(services), engine_(engine) {
    setObjectName(u"SubDisp_Copy"_s);
    setWindowTitle(u"機器間の設定値ｺﾋﾟｰ"_s);
    setModal(false);
    for (int i = 0; i < 2; ++i) {
        cmbName[i] = new QComboBox(this);
        cmbName[i]->setObjectName(u"cmbName_%1"_s.arg(i));
        cmbName[i]->setMinimumWidth(200);
    }
    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    Animation1 = new Animation(this);
    Animation1->setObjectName(u"Animation1"_s);
    Animation1->setMinimumSize(240, 80);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    // The initial range is twice kAllSettingsProgress, and showProgress replaces it with the total
    // it is given.
    ProgressBar1->setRange(0, 2 * kAllSettingsProgress);
    ProgressBar1->setValue(0);
    const QString captions[3] = {u"実行"_s, u"中断"_s, u"終了"_s};
    for (int i = 0; i < 3; ++i) {
        cmdFileallrun[i] = new QPushButton(captions[i], this);
        cmdFileallrun[i]->setObjectName(u"cmdFileallrun_%1"_s.arg(i));
        cmdFileallrun[i]->setAutoDefault(false);
        cmdFileallrun[i]->setMinimumHeight(34);
    }
    cmdCompare = new QPushButton(u"コピーする設定値の比較…"_s, this);
    cmdCompare->setObjectName(u"cmdCompare"_s);
    cmdCompare->setAutoDefault(false);
    cmdCompare->setMinimumHeight(34);
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(u"コピー元"_s, this), 0, 0);
    g->addWidget(cmbName[0], 0, 1, 1, 2);
    g->addWidget(new QLabel(u"コピー先"_s, this), 1, 0);
    g->addWidget(cmbName[1], 1, 1, 1, 2);
    g->addWidget(cmdCompare, 2, 1, 1, 2);
    g->addWidget(Animation1, 3, 0, 1, 3);
    g->addWidget(Label1, 4, 0, 1, 3);
    g->addWidget(ProgressBar1, 5, 0, 1, 3);
    for (int i = 0; i < 3; ++i) g->addWidget(cmdFileallrun[i], 6, i);

    connect(cmdFileallrun[0], &QPushButton::clicked, this, &SubDisp_Copy::start);
    connect(cmdCompare, &QPushButton::clicked, this, [this] {
        if (!copying())
            emit compareRequested(std::max(0, cmbName[1]->currentIndex()), std::max(0, cmbName[0]->currentIndex()));
    });
    // Only asks: the copy stops at its next exchange, and its end gives the window back.
    connect(cmdFileallrun[1], &QPushButton::clicked, this, [this] {
        if (copying()) engine_.abort();
    });
    // End does nothing while a copy runs, so the window cannot be hidden mid-copy.
    connect(cmdFileallrun[2], &QPushButton::clicked, this, [this] {
        if (copying()) return;
        Animation1->close();
        hide();
    });
    setIdle(true);
}

// Returns true only while the shared line state names a copy as the running job.
bool SubDisp_Copy::copying() const { return state_.line.Job == LineJob::Copy; }

void SubDisp_Copy::openFor(int unit) {
    for (QComboBox *c : cmbName) fillUnitList(c, state_, unit);
    setIdle(true);
    show();
    raise();
}

void SubDisp_Copy::setIdle(bool idle) {
    // Run needs the link to be open as well as idle. The link state is read only at each call, so
    // a change shows after the next setIdle.
    cmdFileallrun[0]->setEnabled(idle && state_.line.LinkOpen);
    cmdFileallrun[2]->setEnabled(idle);
    cmdFileallrun[1]->setEnabled(!idle);
    cmdCompare->setEnabled(idle);
    for (QComboBox *c : cmbName) c->setEnabled(idle);
}

void SubDisp_Copy::start() {
    // The request is refused when the link is closed or any bulk transfer is running.
    if (!state_.line.LinkOpen || bulkTransferRunning(state_.line)) return;
    // Both units are fixed now; nothing that moves the lists later changes where the copy goes.
    const int source = std::max(0, cmbName[0]->currentIndex());
    // The target index is passed as it is and the engine judges it. Only an accepted request locks
    // the window.
    if (engine_.requestCopy(source, cmbName[1]->currentIndex()) != LineEngine::Answer::Accepted) return;
    setIdle(false);
    ProgressBar1->setRange(0, 2 * kAllSettingsProgress);
    ProgressBar1->setValue(0);
    Label1->setText(u"コピー中…"_s);
    // The animation plays only when a file is set and opens.
    if (!animationFile.isEmpty() && Animation1->open(animationFile)) Animation1->play();
}

void SubDisp_Copy::showProgress(int done, int total) {
    // Progress that arrives while no copy runs is dropped.
    if (!copying()) return;
    ProgressBar1->setRange(0, total);
    // done is capped at total so the bar never overruns.
    ProgressBar1->setValue(std::min(done, total));
}

void SubDisp_Copy::copyEnded(const JobReport &r) {
    Animation1->close();
    ProgressBar1->setValue(0);
    Label1->clear();
    setIdle(true);
    // No messages are shown when the report marks the program as ending.
    if (r.programEnded) return;
    if (r.rangeError) services_.prompts.information(kUnitRangeText);
    // An abort is reported only if something was sent, stating how many of sendItemCount items
    // went.
    if (r.sentAny && r.sent.aborted)
        services_.prompts.information(sendAbortedText(r.sent.done, SettingsTransfer::sendItemCount()));
    if (r.received.failed > 0) services_.prompts.information(receiveFailuresText(r.received.failed));
    if (r.sent.failed > 0) services_.prompts.information(sendFailuresText(r.sent.failed));
}

void SubDisp_Copy::reject() {
    // The close box and Esc end the window only when nothing runs.
    if (!copying()) cmdFileallrun[2]->click();
}

void SubDisp_Copy::closeEvent(QCloseEvent *e) {
    // The close event is always ignored here; reject decides whether the window goes.
    e->ignore();
    reject();
}

}  // namespace zr750
