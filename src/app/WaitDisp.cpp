#include "app/WaitDisp.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr750 {

WaitDisp::WaitDisp(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WaitDisp"));
    setWindowTitle(QStringLiteral("ZR-750 設定値読取中"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Nothing else may be clicked while the line is busy with the read.
    setWindowModality(Qt::ApplicationModal);
    auto *lay = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("設定値を読み込んでいます。しばらくお待ちください。"), this);
    text->setObjectName(QStringLiteral("lblWait"));
    lay->addWidget(text);
    PrgWait = new QProgressBar(this);
    PrgWait->setObjectName(QStringLiteral("PrgWait"));
    PrgWait->setRange(0, 1933);
    PrgWait->setTextVisible(false);
    lay->addWidget(PrgWait);
    cmdStop = new QPushButton(QStringLiteral("中断"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setAutoDefault(false);
    lay->addWidget(cmdStop, 0, Qt::AlignRight);
    connect(cmdStop, &QPushButton::clicked, this, &WaitDisp::stopRequested);
    setMinimumWidth(380);
}

// Esc stops the read like the button; the window closes when the read has ended.
void WaitDisp::reject() { emit stopRequested(); }

}  // namespace zr750
