#include "app/Opuning.h"

#include "app/Messages.h"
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
    picture->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-size: 20px; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #7a1e00, stop:1 #e07000); }"));
    outer->addWidget(picture);

    auto *form = new QFormLayout;
    lblConectDev = new QLabel(central);
    lblConectDev->setObjectName(QStringLiteral("lblConectDev"));
    lblConectDev->setMinimumWidth(40);
    lblConectDev->setFrameShape(QFrame::Panel);
    lblConectDev->setFrameShadow(QFrame::Sunken);
    lblConectDev->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updConectDev = new UpDown(central);
    updConectDev->setObjectName(QStringLiteral("updConectDev"));
    updConectDev->setRange(1, 32);
    connect(updConectDev, &UpDown::valueChanged, lblConectDev,
            [this](int v) { lblConectDev->setText(QString::number(v)); });
    auto *devRow = new QHBoxLayout;
    devRow->addWidget(lblConectDev);
    devRow->addWidget(updConectDev);
    devRow->addStretch();
    form->addRow(QStringLiteral("接続台数"), devRow);

    cmbPort = new QComboBox(central);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    for (int i = 1; i <= 8; ++i) cmbPort->addItem(QStringLiteral("COM%1").arg(i));
    form->addRow(QStringLiteral("通信ポート"), cmbPort);
    cmbSpeed = new QComboBox(central);
    cmbSpeed->setObjectName(QStringLiteral("cmbSpeed"));
    for (const auto &s : kSpeedTexts) cmbSpeed->addItem(s);
    form->addRow(QStringLiteral("通信速度"), cmbSpeed);
    cmbRead = new QComboBox(central);
    cmbRead->setObjectName(QStringLiteral("cmbRead"));
    cmbRead->addItems({QStringLiteral("許可"), QStringLiteral("禁止")});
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
    load();
}

void Opuning::load() {
    PrgWait->setMinimum(0);
    PrgWait->setValue(0);
    updConectDev->setValue(state_.conn.UnitCount);
    lblConectDev->setText(QString::number(state_.conn.UnitCount));
    cmbPort->setCurrentIndex(state_.conn.PortIndex);
    cmbSpeed->setCurrentIndex(state_.conn.SpeedIndex);
    cmbRead->setCurrentIndex(state_.conn.StartupRead);
    state_.edit.FileValuesShown = 0;
    setEditable(false);
}

void Opuning::setEditable(bool on) {
    for (QWidget *w : std::initializer_list<QWidget *>{lblConectDev, updConectDev, cmbPort, cmbSpeed, cmbRead})
        w->setEnabled(on);
    cmdCommOK->setVisible(on);
}

ConnectionSettings Opuning::screenValues() const {
    return {int16_t(lblConectDev->text().toInt()), int16_t(cmbPort->currentIndex()),
            int16_t(cmbSpeed->currentIndex()), int16_t(cmbRead->currentIndex())};
}

QString Opuning::portText() const { return cmbPort->currentText(); }
QString Opuning::speedText() const { return cmbSpeed->currentText(); }

void Opuning::mnuComChg_Click() { setEditable(true); }

void Opuning::cmdCommOK_Click() {
    const auto onFile = loadConnectionSettings();
    if (!onFile) {
        services_.prompts.information(msg::kInitWriteFailed);
        return;
    }
    state_.conn = *onFile;
    const ConnectionSettings screen = screenValues();
    if (screen == *onFile) {
        setEditable(false);
        return;
    }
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
