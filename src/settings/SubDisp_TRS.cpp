/*
 * Runs the modal window that sends a whole unit's settings to it or receives them from it. The
 * buttons ask the line's owner through Line::request and Line::abort, and the owner reports back
 * through showProgress and transferEnded. Whether a transfer runs is read from the shared AppState
 * line job, not kept in the window, so every button handler and the close path consult running().
 * While a transfer runs only cancel stays enabled, and setIdleControls gives the rest back once
 * transferEnded arrives.
 */
#include "settings/SubDisp_TRS.h"

#include "settings/UnitList.h"
#include "platform/Prompts.h"
#include "state/AppState.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace zr750 {

SubDisp_TRS::SubDisp_TRS(AppState &state, Services &services, Line line, QWidget *parent)
    : QDialog(parent), state_(state), services_(services), line_(std::move(line)) {
    setObjectName(u"SubDisp_TRS"_s);
    setWindowTitle(u"設定値の送受信"_s);

    lblName = new QLabel(u"機器名称選択"_s, this);
    cmbName = new QComboBox(this);
    cmbName->setObjectName(u"cmbName"_s);
    cmbName->setMinimumWidth(220);
    cmdTRsend = new QPushButton(u"ZR-750へ送信"_s, this);
    cmdTRsend->setObjectName(u"cmdTRsend"_s);
    cmdTRecive = new QPushButton(u"ZR-750から受信"_s, this);
    cmdTRecive->setObjectName(u"cmdTRecive"_s);
    cmdTRcancel = new QPushButton(u"中断"_s, this);
    cmdTRcancel->setObjectName(u"cmdTRcancel"_s);
    cmdTRend = new QPushButton(u"終了"_s, this);
    cmdTRend->setObjectName(u"cmdTRend"_s);
    cmdTRcompare = new QPushButton(u"送信する設定値の比較…"_s, this);
    cmdTRcompare->setObjectName(u"cmdTRcompare"_s);
    for (QPushButton *b : {cmdTRsend, cmdTRecive, cmdTRcancel, cmdTRend, cmdTRcompare}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
    }
    prgTRsend = new QProgressBar(this);
    prgTRsend->setObjectName(u"prgTRsend"_s);
    prgTRsend->setRange(0, kAllSettingsProgress);
    prgTRsend->setValue(0);
    txtSendall = new QPlainTextEdit(this);
    txtSendall->setObjectName(u"txtSendall"_s);
    txtSendall->setReadOnly(true);
    txtSendall->setPlainText(
        u"設定値の送信又は受信を行うZR-750の機器番号を選択します｡\r\n"
        u"ZR-750へ送信ボタン又はZR-750から受信ボタンを押してください｡\r\n"
        u"データ転送中にエラーが発生した場合は終了後に再度データ転送を実行してください｡\r\n"_s);
    txtSendall->setMinimumWidth(560);
    txtSendall->setFixedHeight(txtSendall->fontMetrics().lineSpacing() * 4 + 12);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(cmbName, 0, 1, 1, 3);
    grid->addWidget(txtSendall, 1, 0, 1, 4);
    grid->addWidget(cmdTRcompare, 2, 2, 1, 2);
    grid->addWidget(prgTRsend, 3, 0, 1, 4);
    grid->addWidget(cmdTRsend, 4, 0);
    grid->addWidget(cmdTRecive, 4, 1);
    grid->addWidget(cmdTRcancel, 4, 2);
    grid->addWidget(cmdTRend, 4, 3);

    connect(cmdTRsend, &QPushButton::clicked, this, [this] { start(TransferSend); });
    connect(cmdTRecive, &QPushButton::clicked, this, [this] { start(TransferReceive); });
    // Only asks: the transfer stops at its next exchange, and its end gives the buttons back.
    connect(cmdTRcancel, &QPushButton::clicked, this, [this] {
        if (running() && line_.abort) line_.abort();
    });
    connect(cmdTRcompare, &QPushButton::clicked, this, [this] {
        // A combo with no selection has index -1, which std::max turns into unit 0.
        if (!running()) emit compareRequested(std::max(0, cmbName->currentIndex()));
    });
    // Ignored while a transfer runs, so the window cannot end under a live job; Esc and the close
    // box also end up here.
    connect(cmdTRend, &QPushButton::clicked, this, [this] {
        if (running()) return;
        hide();
        done(Accepted);
    });
}

bool SubDisp_TRS::running() const { return state_.line.Job == LineJob::Send || state_.line.Job == LineJob::Receive; }

// exec blocks in the dialog's own event loop until done() is reached through cmdTRend, directly or
// via reject.
void SubDisp_TRS::openFor(int unit) {
    fillUnitList(cmbName, state_, unit);
    prgTRsend->setValue(0);
    setIdleControls();
    exec();
}

// Send and receive need an open link, and the other controls are always enabled when idle. Cancel
// is never disabled; when idle its handler does nothing.
void SubDisp_TRS::setIdleControls() {
    const bool open = state_.line.LinkOpen;
    cmbName->setEnabled(true);
    cmdTRend->setEnabled(true);
    cmdTRcompare->setEnabled(true);
    cmdTRsend->setEnabled(open);
    cmdTRecive->setEnabled(open);
}

// A missing or refused request leaves every control as it was, so nothing is locked without a
// transfer behind it. On acceptance everything except cancel goes off until transferEnded.
void SubDisp_TRS::start(int16_t mode) {
    if (!state_.line.LinkOpen) return;
    const int unit = cmbName->currentIndex();
    if (!line_.request || !line_.request(mode, unit)) return;
    prgTRsend->setRange(0, kAllSettingsProgress);
    prgTRsend->setValue(0);
    for (QWidget *w : std::initializer_list<QWidget *>{cmbName, cmdTRend, cmdTRsend, cmdTRecive, cmdTRcompare})
        w->setEnabled(false);
}

// The range follows each report's total and done is clamped, e.g. done 120 of total 100 shows a
// full bar. Reports arriving after the job ended are dropped, so they cannot refill the bar
// transferEnded reset.
void SubDisp_TRS::showProgress(int done, int total) {
    if (!running()) return;
    prgTRsend->setRange(0, total);
    prgTRsend->setValue(std::min(done, total));
}

// With programEnded set the program is shutting down after its own message, so nothing more is
// reported. An aborted send that also lost items shows two messages, the abort count first; an
// aborted receive reports only its failures.
void SubDisp_TRS::transferEnded(const JobReport &r) {
    prgTRsend->setValue(0);
    setIdleControls();
    if (r.programEnded) return;
    const bool receive = r.job == LineJob::Receive;
    if (!receive && r.sent.aborted)
        services_.prompts.information(sendAbortedText(r.sent.done, SettingsTransfer::sendItemCount()));
    const int failed = receive ? r.received.failed : r.sent.failed;
    if (failed > 0) services_.prompts.information(receive ? receiveFailuresText(failed) : sendFailuresText(failed));
}

void SubDisp_TRS::reject() {
    // The close box and Esc end the window only when nothing runs.
    if (running()) return;
    cmdTRend->click();
}

// The event is always ignored and reject decides; only cmdTRend's handler actually ends the
// dialog, so closing during a transfer leaves the window open.
void SubDisp_TRS::closeEvent(QCloseEvent *e) {
    e->ignore();
    reject();
}

}  // namespace zr750
