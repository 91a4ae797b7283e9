/*
 * Shows the alarm history in a 101-row, 4-column grid, with an optional second tab for a change
 * record. fillFromRows fills the grid wholesale from state_.HistoryRows; after that,
 * AlarmHistory's rowWritten and cleared signals keep it current. Every write goes through setCell,
 * which uses 1-based rows. The clear button calls AlarmHistory::clear and is enabled only while
 * the grid's tab is current.
 */
#include "admin/SubDisp_History.h"

#include "admin/ChangeRecordView.h"
#include "monitor/AlarmHistory.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zr750 {

// Returns four fields separated by '|'. Each field starts with '<' and is padded with ASCII spaces
// and U+3000; the constructor measures that padding to size the columns.
QString SubDisp_History::headerFormat() {
    const QString wide(1, QChar(0x3000));
    return QStringLiteral("<日付") + QString(9, u' ') + u'|' + QStringLiteral("<時間") + QString(5, u' ') + wide +
           QString(3, u' ') + u'|' + QStringLiteral("<機器名称") + QString(25, u' ') + u'|' + QStringLiteral("<内容") +
           QString(10, u' ') + wide + wide + wide + QString(49, u' ');
}

SubDisp_History::SubDisp_History(AppState &state, AlarmHistory &history, ChangeRecord *record, QWidget *parent)
    : QDialog(parent), state_(state), history_(history) {
    setObjectName(QStringLiteral("SubDisp_History"));
    setWindowTitle(QStringLiteral("ｱﾗｰﾑﾋｽﾄﾘ画面"));
    auto *lay = new QVBoxLayout(this);
    tabHistory = new QTabWidget(this);
    tabHistory->setObjectName(QStringLiteral("tabHistory"));
    // Rows 1..100 hold history. The 101st row receives the blanking that follows a write to row
    // 100.
    MSFlexGrid1 = new QTableWidget(101, 4, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList rowLabels;
    for (int r = 1; r <= 101; ++r) rowLabels << QString::number(r);
    MSFlexGrid1->setVerticalHeaderLabels(rowLabels);
    // Each heading's padding sets its column's width.
    const QStringList fields = headerFormat().split(u'|');
    const QFontMetrics fm(MSFlexGrid1->font());
    for (int c = 0; c < 4; ++c) {
        const QString padded = fields[c].mid(1);
        auto *item = new QTableWidgetItem(padded.trimmed());
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        MSFlexGrid1->setHorizontalHeaderItem(c, item);
        MSFlexGrid1->setColumnWidth(c, fm.horizontalAdvance(padded) + 8);
    }
    // The last column additionally stretches to fill whatever width is left.
    MSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
    tabHistory->addTab(MSFlexGrid1, QStringLiteral("ｱﾗｰﾑﾋｽﾄﾘ"));
    // Without a record there is no second tab, and `changes` stays nullptr.
    if (record) {
        changes = new ChangeRecordView(state_, *record, this);
        tabHistory->addTab(changes, QStringLiteral("設定変更記録"));
    }
    lay->addWidget(tabHistory, 1);

    auto *buttons = new QHBoxLayout;
    Command1_1 = new QPushButton(QStringLiteral("ｸﾘｱ"), this);
    Command1_1->setObjectName(QStringLiteral("Command1_1"));
    Command1_2 = new QPushButton(QStringLiteral("Return"), this);
    Command1_2->setObjectName(QStringLiteral("Command1_2"));
    buttons->addStretch();
    buttons->addWidget(Command1_1);
    buttons->addWidget(Command1_2);
    lay->addLayout(buttons);
    resize(1000, 560);

    connect(Command1_1, &QPushButton::clicked, &history_, &AlarmHistory::clear);
    // The change record is never cleared from here.
    connect(tabHistory, &QTabWidget::currentChanged, this,
            [this](int index) { Command1_1->setEnabled(tabHistory->widget(index) == MSFlexGrid1); });
    connect(Command1_2, &QPushButton::clicked, this, &QDialog::hide);
    // Row r is copied from HistoryRows[r - 1], and row r + 1 is blanked so the row after the
    // newest entry reads empty.
    connect(&history_, &AlarmHistory::rowWritten, this, [this](int r) {
        for (int c = 0; c < 4; ++c) setCell(r, c, state_.HistoryRows[r - 1][c]);
        for (int c = 0; c < 4; ++c) setCell(r + 1, c, QString());
    });
    connect(&history_, &AlarmHistory::cleared, this, [this] {
        for (int r = 1; r <= 101; ++r)
            for (int c = 0; c < 4; ++c) setCell(r, c, QString());
    });
}

// Rows outside 1..101 are ignored. Writing empty text to a cell that has no item creates nothing,
// so clearing leaves no empty items behind.
void SubDisp_History::setCell(int row, int column, const QString &text) {
    if (row < 1 || row > 101) return;
    QTableWidgetItem *item = MSFlexGrid1->item(row - 1, column);
    if (!item) {
        if (text.isEmpty()) return;
        item = new QTableWidgetItem;
        MSFlexGrid1->setItem(row - 1, column, item);
    }
    item->setText(text);
}

// Does no range check; QTableWidget returns no item for a row outside the grid, so such a row
// reads as an empty string.
QString SubDisp_History::cell(int row, int column) const {
    const QTableWidgetItem *item = MSFlexGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

// Fills only rows 1..100; row 101 is left as it is.
void SubDisp_History::fillFromRows() {
    for (int r = 1; r <= 100; ++r)
        for (int c = 0; c < 4; ++c) setCell(r, c, state_.HistoryRows[r - 1][c]);
}

}  // namespace zr750
