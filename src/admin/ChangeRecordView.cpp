/*
 * Builds the change-record panel: a unit chooser, a count label, a reload button and a read-only
 * table. reload asks ChangeRecord for the current month's rows of the chosen unit and rebuilds the
 * table from them. Each recorded signal restarts a short single-shot timer while the panel is
 * visible, so a burst of rows causes one reload. Showing the panel refreshes the unit names and
 * reloads.
 */
#include "admin/ChangeRecordView.h"

#include "settings/ChangeRecord.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zr750 {

using namespace Qt::StringLiterals;

namespace {
// Must equal both the number of header labels and the size of the cells array built in reload.
constexpr int kColumns = 9;
}

ChangeRecordView::ChangeRecordView(const AppState &state, ChangeRecord &record, QWidget *parent)
    : QWidget(parent), state_(state), record_(record) {
    setObjectName(u"frmChanges"_s);
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"機器選択"_s, this));
    cmbChgUnit = new QComboBox(this);
    cmbChgUnit->setObjectName(u"cmbChgUnit"_s);
    cmbChgUnit->setMinimumContentsLength(16);
    top->addWidget(cmbChgUnit);
    lblChgCount = new QLabel(this);
    lblChgCount->setObjectName(u"lblChgCount"_s);
    top->addSpacing(16);
    top->addWidget(lblChgCount);
    top->addStretch();
    cmdChgReload = new QPushButton(u"再読込"_s, this);
    cmdChgReload->setObjectName(u"cmdChgReload"_s);
    top->addWidget(cmdChgReload);
    lay->addLayout(top);

    grdChanges = new QTableWidget(0, kColumns, this);
    grdChanges->setObjectName(u"grdChanges"_s);
    grdChanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdChanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdChanges->setHorizontalHeaderLabels({u"日時"_s, u"機器"_s, u"機器名称"_s, u"設定項目"_s, u"ｺｰﾄﾞ"_s,
                                           u"変更前"_s, u"変更後"_s, u"変更元"_s, u"結果"_s});
    grdChanges->verticalHeader()->setVisible(false);
    grdChanges->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdChanges->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    lay->addWidget(grdChanges, 1);

    // Each recorded signal restarts the timer, so reload runs 300 ms after the last row of a
    // burst. For example, rows at 0, 100 and 200 ms give one reload at 500 ms.
    reloadSoon_.setSingleShot(true);
    reloadSoon_.setInterval(300);
    connect(&reloadSoon_, &QTimer::timeout, this, &ChangeRecordView::reload);
    // While hidden, nothing reloads; showEvent catches up when the panel appears.
    connect(&record_, &ChangeRecord::recorded, this, [this] {
        if (isVisible()) reloadSoon_.start();
    });
    // activated fires only on a user choice, not on the setCurrentIndex in fillUnits, so refilling
    // the names does not trigger a reload.
    connect(cmbChgUnit, qOverload<int>(&QComboBox::activated), this, &ChangeRecordView::reload);
    connect(cmdChgReload, &QPushButton::clicked, this, &ChangeRecordView::reload);
    fillUnits();
}

void ChangeRecordView::fillUnits() {
    // Keeps the chosen entry across the refill. Before the first fill the index is -1, and max
    // turns that into 0, the all-units entry.
    const int kept = cmbChgUnit->currentIndex();
    cmbChgUnit->clear();
    cmbChgUnit->addItem(u"全機器"_s);
    // Entry n+1 is unit n, which is why reload subtracts one from the index.
    for (int n = 0; n < 32; ++n) cmbChgUnit->addItem(u"%1: %2"_s.arg(n).arg(state_.UnitNames[size_t(n)].Name));
    cmbChgUnit->setCurrentIndex(std::max(kept, 0));
}

void ChangeRecordView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fillUnits();  // names may have changed
    reload();
}

void ChangeRecordView::reload() {
    // Entry 0 ("全機器") becomes -1 and is passed to currentMonth as the unit.
    const int unit = cmbChgUnit->currentIndex() - 1;
    const auto rows = record_.currentMonth(unit);
    // Stops repainting while every cell is replaced, and turns it back on once the rows are
    // filled.
    grdChanges->setUpdatesEnabled(false);
    grdChanges->clearContents();
    grdChanges->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const ChangeRow &c = rows[size_t(r)];
        const QString cells[kColumns] = {c.time.toString(u"yyyy/MM/dd hh:mm:ss"_s),
                                         QString::number(c.unit),
                                         c.unitName,
                                         c.setting,
                                         c.code,
                                         c.oldValue,
                                         c.newValue,
                                         c.source,
                                         c.outcome};
        // The table takes ownership of each new item; clearContents deletes them on the next
        // reload.
        for (int col = 0; col < kColumns; ++col) grdChanges->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    grdChanges->setUpdatesEnabled(true);
    // Shows the file name of the month's record and the number of rows displayed.
    lblChgCount->setText(u"%1　%2 件"_s.arg(QFileInfo(record_.currentFile()).fileName()).arg(rows.size()));
}

}  // namespace zr750
