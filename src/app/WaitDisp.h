#pragma once
// Shown while the settings of a newly chosen unit are read from it.

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace zr750 {

class WaitDisp : public QDialog {
    Q_OBJECT
public:
    explicit WaitDisp(QWidget *parent = nullptr);
    QProgressBar *PrgWait;
    // Stops the read at its next exchange; what was read so far stays.
    QPushButton *cmdStop;

signals:
    void stopRequested();

protected:
    void reject() override;
};

}  // namespace zr750
