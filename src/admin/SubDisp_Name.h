#pragma once
// Unit-name dialog: the 32 unit names, kept in ZR7NAME.DAT.

#include <QDialog>
#include <array>

class QLineEdit;

namespace zr750 {

struct AppState;
struct Services;

class SubDisp_Name : public QDialog {
    Q_OBJECT
public:
    SubDisp_Name(AppState &state, Services &services, QWidget *parent = nullptr);

    // Start-up: creates ZR7NAME.DAT with the defaults when it is missing, then reads it into UnitNames
    // and the boxes, and emits namesChanged().
    void NameLoad();

signals:
    // UnitNames holds new unit names; the main window applies them (NameSet).
    void namesChanged();

private slots:
    void cmdOK_Click();

private:
    bool storeAndWrite();
    void showNames();

    AppState &state_;
    Services &services_;
    std::array<QLineEdit *, 32> txtName_{};
};

}  // namespace zr750
