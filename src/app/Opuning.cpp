/*
 * Builds the opening window: a band with the program's name, the connection controls, an OK button
 * and a progress bar. load locks the controls. The communication menu unlocks them. OK then
 * compares the screen's values with those on file: the same values lock the controls again, and
 * new ones are saved before endProgram is emitted, so they apply from the next start. The end menu
 * and closing the window both ask first and emit endProgram only on yes.
 */
#include "app/Opuning.h"

#include "state/ConnectionSettings.h"
#include "controls/CommControls.h"
#include "state/Messages.h"
#include "controls/UpDown.h"
#include "platform/Prompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr750 {

Opuning::Opuning(AppState &state, Services &services, QWidget *parent)
    : QMainWindow(parent), state_(state), services_(services) {
    setObjectName(QStringLiteral("Opuning"));
    setWindowTitle(QStringLiteral("ZR-750 ｵｰﾌﾟﾆﾝｸﾞ"));

    mnuComChg = menuBar()->addAction(QStringLiteral("通信条件(&C)"));
    mnuComChg->setObjectName(QStringLiteral("mnuComChg"));
    mnuEnd = menuBar()->addAction(QStringLiteral("ﾓﾆﾀｿﾌﾄの終了(&E)"));
    mnuEnd->setObjectName(QStringLiteral("mnuEnd"));

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);

    // The picture: the program's name on a furnace-coloured band.
    auto *picture = new QLabel(QStringLiteral("ZR-750\nプログラム調節計 ライン モニタ"), central);
    picture->setObjectName(QStringLiteral("picOpening"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(420, 120);
    picture->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-size: 20px; font-weight: bold;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #7a1e00, stop:1 #e07000); }"));
    outer->addWidget(picture);

    auto *form = new QFormLayout;
    // The control pointers are copied into members. comm() rebuilds the struct from them each time
    // it is called.
    const CommControls comm = CommControls::create(central);
    lblConectDev = comm.lblConectDev;
    updConectDev = comm.updConectDev;
    cmbPort = comm.cmbPort;
    cmbSpeed = comm.cmbSpeed;
    cmbRead = comm.cmbRead;
    auto *devRow = new QHBoxLayout;
    devRow->addWidget(lblConectDev);
    devRow->addWidget(updConectDev);
    devRow->addStretch();
    form->addRow(QStringLiteral("接続台数"), devRow);

    form->addRow(QStringLiteral("通信ポート"), cmbPort);
    form->addRow(QStringLiteral("通信速度"), cmbSpeed);
    form->addRow(QStringLiteral("設定値読取"), cmbRead);
    outer->addLayout(form);

    cmdCommOK = new QPushButton(QStringLiteral("OK"), central);
    cmdCommOK->setObjectName(QStringLiteral("cmdCommOK"));
    outer->addWidget(cmdCommOK, 0, Qt::AlignRight);

    PrgWait = new QProgressBar(central);
    PrgWait->setObjectName(QStringLiteral("PrgWait"));
    PrgWait->setTextVisible(false);
    outer->addWidget(PrgWait);
    setCentralWidget(central);

    connect(mnuComChg, &QAction::triggered, this, &Opuning::mnuComChg_Click);
    connect(mnuEnd, &QAction::triggered, this, &Opuning::mnuEnd_Click);
    connect(cmdCommOK, &QPushButton::clicked, this, &Opuning::cmdCommOK_Click);
    // load runs last, once every control and connection exists.
    load();
}

void Opuning::load() {
    PrgWait->setMinimum(0);
    PrgWait->setValue(0);
    comm().show(state_.conn);
    state_.edit.FileValuesShown = 0;
    setEditable(false);
}

void Opuning::setEditable(bool on) {
    for (QWidget *w : std::initializer_list<QWidget *>{lblConectDev, updConectDev, cmbPort, cmbSpeed, cmbRead})
        w->setEnabled(on);
    // The OK button is hidden while the controls are locked, so it can only be pressed after the
    // communication menu.
    cmdCommOK->setVisible(on);
}

CommControls Opuning::comm() const { return {lblConectDev, updConectDev, cmbPort, cmbSpeed, cmbRead}; }

ConnectionSettings Opuning::screenValues() const { return comm().screenValues(); }

QString Opuning::portText() const { return cmbPort->currentText(); }
QString Opuning::speedText() const { return cmbSpeed->currentText(); }

void Opuning::mnuComChg_Click() { setEditable(true); }

void Opuning::cmdCommOK_Click() {
    // When reading fails, the same message as a failed write is shown and state_.conn is left
    // unchanged.
    const auto onFile = loadConnectionSettings();
    if (!onFile) {
        services_.prompts.information(msg::kInitWriteFailed);
        return;
    }
    // The file's values go into memory even when nothing changed, so memory matches the file.
    state_.conn = *onFile;
    const ConnectionSettings screen = screenValues();
    if (screen == *onFile) {
        setEditable(false);
        return;
    }
    // Memory takes the screen's values before saving. If saving fails, memory keeps the new
    // values, the file keeps the old ones, and the controls stay unlocked.
    state_.conn = screen;
    if (!saveConnectionSettings(screen)) {
        services_.prompts.information(msg::kInitWriteFailed);
        return;
    }
    services_.prompts.information(msg::kCommChangedRestart);
    emit endProgram();
}

void Opuning::mnuEnd_Click() {
    if (services_.prompts.question(msg::kEndQuestion, msg::kEndTitle, PromptIcon::Question)) emit endProgram();
}

void Opuning::closeEvent(QCloseEvent *e) {
    // Closing the opening screen is the same as its end menu.
    e->ignore();
    mnuEnd_Click();
}

}  // namespace zr750
