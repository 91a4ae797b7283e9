#pragma once
// The communication settings controls, the same on the opening screen and in the main window.

#include "state/ConnectionSettings.h"

class QComboBox;
class QLabel;
class QWidget;

namespace zr750 {

class UpDown;

struct CommControls {
    QLabel *lblConectDev;
    UpDown *updConectDev;
    QComboBox *cmbPort;
    QComboBox *cmbSpeed;
    QComboBox *cmbRead;

    static CommControls create(QWidget *parent);
    void show(const ConnectionSettings &s) const;
    ConnectionSettings screenValues() const;
};

}  // namespace zr750
