#pragma once
// The alarm history viewer: the last 100 events of this run, and the change record of the month.

#include "state/AppState.h"

#include <QDialog>

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zr750 {

class AlarmHistory;
class ChangeRecord;
class ChangeRecordView;

class SubDisp_History : public QDialog {
    Q_OBJECT
public:
    // With `changes`, a second tab shows the change record of the current month.
    SubDisp_History(AppState &state, AlarmHistory &history, ChangeRecord *changes = nullptr,
                    QWidget *parent = nullptr);

    // Copies the ring into the grid (the main window's menu does this before showing it).
    void fillFromRows();
    // Grid row 1..101, column 0..3.
    QString cell(int row, int column) const;

    QTabWidget *tabHistory;
    QTableWidget *MSFlexGrid1;
    ChangeRecordView *changes = nullptr;
    QPushButton *Command1_1;  // "ｸﾘｱ"
    QPushButton *Command1_2;  // "Return"

    // The header as one format string, fields separated by "|".
    static QString headerFormat();

private:
    void setCell(int row, int column, const QString &text);

    AppState &state_;
    AlarmHistory &history_;
};

}  // namespace zr750
