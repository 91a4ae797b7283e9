#pragma once
// Shown while the settings of a newly chosen unit are read from it.

#include <QDialog>

class QProgressBar;

namespace zr750 {

class WaitDisp : public QDialog {
    Q_OBJECT
public:
    explicit WaitDisp(QWidget *parent = nullptr);
    QProgressBar *PrgWait;
};

}  // namespace zr750
