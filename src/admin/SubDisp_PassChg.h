#pragma once
// Password change dialog: the current password (or the master password), then the new one twice.

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zr750 {

struct AppState;
struct Services;

class SubDisp_PassChg : public QDialog {
    Q_OBJECT
public:
    SubDisp_PassChg(AppState &state, Services &services, QWidget *parent = nullptr);

    // Opens at the first stage with empty boxes, runs modally and empties the boxes afterwards.
    void openDialog();
    // 1: asking for the current password; 2: asking for the new one.
    int stage() const { return stage_; }

    std::array<QLineEdit *, 3> txtPassword{};
    std::array<QLabel *, 3> lblLabels{};
    QPushButton *cmdOK, *cmdCancel;

public slots:
    void reject() override;

protected:
    virtual int runModal() { return exec(); }

private slots:
    void cmdOK_Click();

private:
    void setStage(int stage);
    void retry(QLineEdit *box);

    AppState &state_;
    Services &services_;
    int stage_ = 1;
};

}  // namespace zr750
