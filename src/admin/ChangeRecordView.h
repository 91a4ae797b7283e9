#pragma once
// The change record of the current month in the history viewer: newest first, one unit or all.

#include "state/AppState.h"

#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zr750 {

class ChangeRecord;

class ChangeRecordView : public QWidget {
    Q_OBJECT
public:
    ChangeRecordView(const AppState &state, ChangeRecord &record, QWidget *parent = nullptr);

    // Reads the month's rows again and shows those of the chosen unit.
    void reload();

    QComboBox *cmbChgUnit;  // "全機器", then every unit
    QTableWidget *grdChanges;
    QLabel *lblChgCount;
    QPushButton *cmdChgReload;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillUnits();

    const AppState &state_;
    ChangeRecord &record_;
    // Rows come in bursts (a send); the table is read again once the burst has passed.
    QTimer reloadSoon_;
};

}  // namespace zr750
