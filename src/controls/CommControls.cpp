/*
 * Builds the communication controls on a parent, fills them from a ConnectionSettings and reads
 * them back. The unit count is stepped by an UpDown but read from its label, so create links the
 * two: each change of the stepper rewrites the label text. show sets both directly, and
 * screenValues takes the count from the label and the rest from the combo indices.
 */
#include "controls/CommControls.h"

#include "controls/UpDown.h"

#include <QComboBox>
#include <QLabel>

namespace zr750 {

CommControls CommControls::create(QWidget *parent) {
    CommControls c;
    c.lblConectDev = new QLabel(parent);
    c.lblConectDev->setObjectName(QStringLiteral("lblConectDev"));
    c.lblConectDev->setFrameShape(QFrame::Panel);
    c.lblConectDev->setFrameShadow(QFrame::Sunken);
    c.lblConectDev->setMinimumWidth(40);
    c.lblConectDev->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.updConectDev = new UpDown(parent);
    c.updConectDev->setObjectName(QStringLiteral("updConectDev"));
    // One to 32 units.
    c.updConectDev->setRange(1, 32);
    // The lambda captures the label pointer, not c, because c is returned by value.
    QLabel *label = c.lblConectDev;
    QObject::connect(c.updConectDev, &UpDown::valueChanged, label,
                     [label](int v) { label->setText(QString::number(v)); });
    c.cmbPort = new QComboBox(parent);
    c.cmbPort->setObjectName(QStringLiteral("cmbPort"));
    // Port index 0 is COM1, index 7 is COM8.
    for (int i = 1; i <= 8; ++i) c.cmbPort->addItem(QStringLiteral("COM%1").arg(i));
    c.cmbSpeed = new QComboBox(parent);
    c.cmbSpeed->setObjectName(QStringLiteral("cmbSpeed"));
    for (const auto &s : kSpeedTexts) c.cmbSpeed->addItem(s);
    c.cmbRead = new QComboBox(parent);
    c.cmbRead->setObjectName(QStringLiteral("cmbRead"));
    c.cmbRead->addItems({QStringLiteral("許可"), QStringLiteral("禁止")});
    return c;
}

void CommControls::show(const ConnectionSettings &s) const {
    updConectDev->setValue(s.UnitCount);
    // Set here as well because setValue emits nothing when the value is already the same.
    lblConectDev->setText(QString::number(s.UnitCount));
    cmbPort->setCurrentIndex(s.PortIndex);
    cmbSpeed->setCurrentIndex(s.SpeedIndex);
    cmbRead->setCurrentIndex(s.StartupRead);
}

ConnectionSettings CommControls::screenValues() const {
    // Order: unit count, port, speed, startup read. A label that is not a number gives a count of
    // 0.
    return {int16_t(lblConectDev->text().toInt()), int16_t(cmbPort->currentIndex()), int16_t(cmbSpeed->currentIndex()),
            int16_t(cmbRead->currentIndex())};
}

}  // namespace zr750
