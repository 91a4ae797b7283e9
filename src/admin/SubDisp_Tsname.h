#pragma once
// Time-signal-name dialog: the eight time-signal names of one unit.

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;

namespace zr750 {

struct AppState;
struct Services;

class SubDisp_Tsname : public QDialog {
    Q_OBJECT
public:
    SubDisp_Tsname(AppState &state, Services &services, QWidget *parent = nullptr);

    // Puts the unit's eight names into the boxes; false (nothing changed) for a unit outside 0–31.
    bool fillFor(int unit);
    int unit() const { return unit_; }

signals:
    // The unit's time-signal names changed; the main window refreshes its captions (Tsnameset).
    void tsNamesChanged();

private slots:
    void cmdOK_Click();

private:
    AppState &state_;
    Services &services_;
    int unit_ = 0;
    QLabel *lblUnit_ = nullptr;
    std::array<QLineEdit *, 8> txtName_{};
};

}  // namespace zr750
