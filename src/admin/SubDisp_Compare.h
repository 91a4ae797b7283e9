#pragma once
// The settings compare: a unit's last received settings beside a data file, another unit's last
// received settings, or the working tables a send would write. It only reads.

#include "settings/SettingsCompare.h"

#include <QDialog>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zr750 {

struct AppState;
struct Services;

class SubDisp_Compare : public QDialog {
    Q_OBJECT
public:
    enum class Against { File = 0, Unit = 1, Send = 2 };

    SubDisp_Compare(AppState &state, Services &services, QWidget *parent = nullptr);

    // `modal`: opened from a modal window, which it must stay usable above.
    // The unit's values against the working tables, which a send writes whole.
    void openSend(int unit, bool modal = false);
    // The unit's values against another unit's.
    void openUnit(int unit, int other, bool modal = false);
    // The unit's values against a data file, without loading it; a file that cannot be read says so.
    void openFile(int unit, const QString &path, bool modal = false);

    // The list again from the tables as they are now.
    void refresh();

    QLabel *lblName;
    QComboBox *cmbName;  // the unit shown: its last received values, on the left
    QGroupBox *frmAgainst;
    std::array<QRadioButton *, 3> optAgainst{};  // by Against
    QLineEdit *txtFile;
    QPushButton *cmdFile;
    QComboBox *cmbOther;
    QCheckBox *chkAll;
    QLabel *lblCount, *lblNote;
    QTreeWidget *tvwCompare;
    QPushButton *cmdRefresh, *cmdEnd;

private:
    void open(int unit, Against against, bool modal);
    void chooseFile();
    bool readFile(const QString &path);
    void fill();

    AppState &state_;
    Services &services_;
    QString filePath_;
    std::optional<std::vector<int16_t>> fileValues_;
    SettingsComparison comparison_;
};

}  // namespace zr750
