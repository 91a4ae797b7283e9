#pragma once
// Password dialog: asked each time a guarded screen is chosen.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zr750 {

struct AppState;
struct Services;

// A password box that echoes "*".
QLineEdit *makePasswordBox(QWidget *parent, const QString &objectName);

class SubDisp_Pass : public QDialog {
    Q_OBJECT
public:
    SubDisp_Pass(AppState &state, Services &services, QWidget *parent = nullptr);

    // Opens with an empty box and LoginOk 0, runs modally; true only when the right password was given.
    bool ask();

    QLineEdit *txtPassword;
    QPushButton *cmdOK, *cmdCancel;

public slots:
    void reject() override;

protected:
    virtual int runModal() { return exec(); }

private slots:
    void cmdOK_Click();

private:
    AppState &state_;
    Services &services_;
};

}  // namespace zr750
