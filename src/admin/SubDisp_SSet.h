#pragma once
// Specification window: the hardware each unit is declared to have, two units at a time.

#include <QDialog>
#include <array>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zr750 {

struct AppState;
struct Services;

class SubDisp_SSet : public QDialog {
    Q_OBJECT
public:
    SubDisp_SSet(AppState &state, Services &services, QWidget *parent = nullptr);

    // Start-up: reads ZR7TYPE.DAT into UnitSpec; without the file every unit gets the defaults and the
    // window is shown modally so that the operator registers a specification.
    void TypeLoad();
    // Opens at units 0 and 1 and runs modally (the settings screen's menu); returns the dialog result.
    int openWindow();
    // Shows units 0 and 1 and the buttons that fit whether ZR7TYPE.DAT exists.
    void prepareOpening();

    // Current first unit of the pair shown.
    int firstUnit() const { return current_; }
    void fillFor(int first);
    void takeValues(int first);

signals:
    // A new specification was written and the settings model reset; the settings screen redraws.
    void registered();

protected:
    virtual int runModal() { return exec(); }

private slots:
    void updDev_Change(int value);
    void cmdOK_Click();

private:
    QGroupBox *buildFrame(int k);

    AppState &state_;
    Services &services_;
    int current_ = 0;

    QSpinBox *updDev_ = nullptr;
    QPushButton *cmdCancel_ = nullptr;
    std::array<QGroupBox *, 2> frmDev_{};
    std::array<QComboBox *, 2> cmbSSReng_{};
    std::array<QComboBox *, 2> cmbSSA1_{};
    std::array<QComboBox *, 2> cmbSSA2_{};
    std::array<QRadioButton *, 4> optLA_{};
    std::array<QRadioButton *, 6> optDx_{};
    std::array<QRadioButton *, 4> optTx_{};
    std::array<QRadioButton *, 4> optTs_{};
    std::array<QRadioButton *, 4> optType_{};
};

}  // namespace zr750
