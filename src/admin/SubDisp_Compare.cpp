/*
 * A read-only dialog that lists a unit's last received settings against one source chosen by the
 * radio buttons: a parsed data file, another unit's received settings, or the working tables. The
 * open functions fill both unit lists and select the source. refresh builds the two CompareSource
 * views and runs compareSettings into comparison_, and fill turns the resulting rows into grouped
 * tree items with difference counts. A data file is read and parsed once into fileValues_, then
 * applied to a copy of the tables on every refresh, so the real tables never change.
 */
#include "admin/SubDisp_Compare.h"

#include "admin/SettingsFile.h"
#include "admin/SubDisp_LoadSave.h"
#include "platform/Choosers.h"
#include "platform/Prompts.h"
#include "settings/UnitList.h"
#include "state/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace zr750 {

namespace {

bool fileKindKnown(const std::vector<int16_t> &values) {
    // A file is usable only if its value count matches the one-unit size or fits an all-units
    // layout.
    return values.size() == size_t(kUnitFileValues) || allUnitsFixedCount(values.size());
}

}  // namespace

SubDisp_Compare::SubDisp_Compare(AppState &state, Services &services, QWidget *parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName(u"SubDisp_Compare"_s);
    setWindowTitle(u"設定値の比較"_s);
    setModal(false);

    lblName = new QLabel(u"機器名称選択"_s, this);
    cmbName = new QComboBox(this);
    cmbName->setObjectName(u"cmbName"_s);
    cmbName->setMinimumWidth(220);

    frmAgainst = new QGroupBox(u"比較する設定値"_s, this);
    frmAgainst->setObjectName(u"frmAgainst"_s);
    const QString captions[3] = {u"設定値ﾃﾞｰﾀﾌｧｲﾙ"_s, u"他の機器の読取値"_s, u"送信する設定値"_s};
    for (int i = 0; i < 3; ++i) {
        optAgainst[size_t(i)] = new QRadioButton(captions[i], frmAgainst);
        optAgainst[size_t(i)]->setObjectName(u"optAgainst_%1"_s.arg(i));
    }
    txtFile = new QLineEdit(frmAgainst);
    txtFile->setObjectName(u"txtFile"_s);
    txtFile->setReadOnly(true);
    cmdFile = new QPushButton(u"ﾌｧｲﾙ選択…"_s, frmAgainst);
    cmdFile->setObjectName(u"cmdFile"_s);
    cmbOther = new QComboBox(frmAgainst);
    cmbOther->setObjectName(u"cmbOther"_s);
    cmbOther->setMinimumWidth(220);
    auto *sendNote = new QLabel(u"(画面の設定値をそのまま送信した場合)"_s, frmAgainst);
    auto *ag = new QGridLayout(frmAgainst);
    ag->addWidget(optAgainst[0], 0, 0);
    ag->addWidget(txtFile, 0, 1);
    ag->addWidget(cmdFile, 0, 2);
    ag->addWidget(optAgainst[1], 1, 0);
    ag->addWidget(cmbOther, 1, 1);
    ag->addWidget(optAgainst[2], 2, 0);
    ag->addWidget(sendNote, 2, 1, 1, 2);
    ag->setColumnStretch(1, 1);

    chkAll = new QCheckBox(u"すべて表示"_s, this);
    chkAll->setObjectName(u"chkAll"_s);
    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    QFont bold = lblCount->font();
    bold.setBold(true);
    lblCount->setFont(bold);
    lblNote = new QLabel(u"空欄は受信していない設定値です(相違に数えます)"_s, this);
    lblNote->setObjectName(u"lblNote"_s);

    tvwCompare = new QTreeWidget(this);
    tvwCompare->setObjectName(u"tvwCompare"_s);
    tvwCompare->setColumnCount(3);
    tvwCompare->setUniformRowHeights(true);
    tvwCompare->setRootIsDecorated(true);
    tvwCompare->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwCompare->header()->setStretchLastSection(false);
    tvwCompare->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tvwCompare->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    tvwCompare->header()->setSectionResizeMode(2, QHeaderView::Interactive);
    tvwCompare->setColumnWidth(1, 190);
    tvwCompare->setColumnWidth(2, 190);

    cmdRefresh = new QPushButton(u"更新"_s, this);
    cmdRefresh->setObjectName(u"cmdRefresh"_s);
    cmdEnd = new QPushButton(u"終了"_s, this);
    cmdEnd->setObjectName(u"cmdEnd"_s);
    for (QPushButton *b : {cmdFile, cmdRefresh, cmdEnd}) b->setAutoDefault(false);
    for (QPushButton *b : {cmdRefresh, cmdEnd}) b->setMinimumSize(110, 34);

    auto *top = new QHBoxLayout;
    top->addWidget(lblName);
    top->addWidget(cmbName);
    top->addStretch();
    auto *counts = new QHBoxLayout;
    counts->addWidget(chkAll);
    counts->addSpacing(24);
    counts->addWidget(lblCount);
    counts->addSpacing(24);
    counts->addWidget(lblNote);
    counts->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRefresh);
    buttons->addWidget(cmdEnd);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(frmAgainst);
    v->addLayout(counts);
    v->addWidget(tvwCompare, 1);
    v->addLayout(buttons);

    // Picking another unit recompares at once.
    connect(cmbName, qOverload<int>(&QComboBox::activated), this, &SubDisp_Compare::refresh);
    // Choosing what to compare with selects that kind of compare.
    connect(cmbOther, qOverload<int>(&QComboBox::activated), this, [this] {
        optAgainst[size_t(Against::Unit)]->setChecked(true);
        refresh();
    });
    for (QRadioButton *o : optAgainst) connect(o, &QRadioButton::clicked, this, &SubDisp_Compare::refresh);
    connect(cmdFile, &QPushButton::clicked, this, &SubDisp_Compare::chooseFile);
    connect(chkAll, &QCheckBox::toggled, this, &SubDisp_Compare::refresh);
    connect(cmdRefresh, &QPushButton::clicked, this, &SubDisp_Compare::refresh);
    // End only hides the window; the chosen file and both lists stay for the next open.
    connect(cmdEnd, &QPushButton::clicked, this, &QDialog::hide);

    // The working tables are the source until another one is chosen.
    optAgainst[size_t(Against::Send)]->setChecked(true);
    resize(880, 640);
}

void SubDisp_Compare::openSend(int unit, bool modal) { open(unit, Against::Send, modal); }

void SubDisp_Compare::openUnit(int unit, int other, bool modal) {
    // cmbOther is filled first so that open reads the requested other unit as its current index
    // and keeps it through its own refill.
    fillUnitList(cmbOther, state_, other);
    open(unit, Against::Unit, modal);
}

void SubDisp_Compare::openFile(int unit, const QString &path, bool modal) {
    // A file that cannot be read leaves the window as it was.
    if (!readFile(path)) return;
    open(unit, Against::File, modal);
}

void SubDisp_Compare::open(int unit, Against against, bool modal) {
    // The other unit's choice is kept across refills. On the first open, while the list is still
    // empty, it starts at the unit itself.
    const int other = cmbOther->count() ? cmbOther->currentIndex() : unit;
    fillUnitList(cmbName, state_, unit);
    fillUnitList(cmbOther, state_, other);
    optAgainst[size_t(against)]->setChecked(true);
    // Above a modal window only a modal one takes input; its modality changes only while hidden.
    if (isVisible() && (windowModality() == Qt::ApplicationModal) != modal) hide();
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    // The rows are compared before showing, so the window never appears with stale rows.
    refresh();
    show();
    raise();
    activateWindow();
}

void SubDisp_Compare::chooseFile() {
    const auto path = services_.choosers.openFile(dataFileRequest());
    // A cancelled chooser or an unreadable file keeps the current source and file; readFile has
    // already shown its message.
    if (!path || !readFile(*path)) return;
    optAgainst[size_t(Against::File)]->setChecked(true);
    refresh();
}

bool SubDisp_Compare::readFile(const QString &path) {
    const auto bytes = readRegularFile(path);
    auto values = bytes ? parseValues(*bytes) : std::nullopt;
    // A bad file leaves filePath_ and fileValues_ from the last good file as they were.
    if (!values || !fileKindKnown(*values)) {
        services_.prompts.information(kFormatText);
        return false;
    }
    filePath_ = path;
    fileValues_ = std::move(values);
    txtFile->setText(QDir::toNativeSeparators(path));
    return true;
}

void SubDisp_Compare::refresh() {
    // An empty unit list gives index -1, which is taken as unit 0.
    const int unit = std::max(0, cmbName->currentIndex());
    const QString name = cmbName->currentText();
    const CompareSource left = CompareSource::ofReceived(state_.received, unit);
    QString rightHeader;
    std::unique_ptr<SettingsTables> fileTables;
    // right stays empty only when the file source is chosen before any file has been read.
    std::optional<CompareSource> right;
    if (optAgainst[size_t(Against::File)]->isChecked()) {
        rightHeader = filePath_.isEmpty() ? u"ファイル"_s : u"ファイル (%1)"_s.arg(QFileInfo(filePath_).fileName());
        if (fileValues_) {
            // What loading it would leave for this unit: a one-unit file replaces the unit whole; from an
            // all-units file that names fewer units, the fixed-value settings stay as they are.
            fileTables = std::make_unique<SettingsTables>(state_.settings);
            // The kind of file is told by its count alone, with kUnitFileValues meaning one unit.
            // Only the copy changes; the real tables stay as they are.
            if (fileValues_->size() == size_t(kUnitFileValues)) applyUnitFile(*fileTables, unit, *fileValues_);
            else applyAllUnitsFile(*fileTables, *fileValues_);
            right = CompareSource::ofTables(*fileTables, unit);
        }
    } else if (optAgainst[size_t(Against::Unit)]->isChecked()) {
        const int other = std::max(0, cmbOther->currentIndex());
        rightHeader = u"読取値 (%1)"_s.arg(cmbOther->currentText());
        right = CompareSource::ofReceived(state_.received, other);
    } else {
        rightHeader = u"送信する値 (%1)"_s.arg(name);
        right = CompareSource::ofTables(state_.settings, unit);
    }
    tvwCompare->setHeaderLabels({u"設定項目"_s, u"読取値 (%1)"_s.arg(name), rightHeader});
    // chkAll is passed on so that compareSettings decides which rows come back. With no right
    // side, comparison_ is reset to empty.
    comparison_ = right ? compareSettings(left, *right, state_.UnitSpec, chkAll->isChecked()) : SettingsComparison{};
    if (!right) {
        tvwCompare->clear();
        // The empty file case shows a prompt to choose a file in place of the counts.
        lblCount->setText(u"比較するﾌｧｲﾙを選択してください"_s);
        lblNote->hide();
        return;
    }
    fill();
}

void SubDisp_Compare::fill() {
    const bool all = chkAll->isChecked();
    // Repainting is paused while the rows are rebuilt and turned back on at the end.
    tvwCompare->setUpdatesEnabled(false);
    tvwCompare->clear();
    const QColor groupBack(0xE6, 0xE6, 0xE6), differs(0xC0, 0x00, 0x00);
    QFont groupFont = tvwCompare->font(), diffFont = tvwCompare->font();
    groupFont.setBold(true);
    diffFont.setBold(true);

    QList<QTreeWidgetItem *> groups;
    QTreeWidgetItem *group = nullptr;
    QString groupName;
    int groupDiffs = 0;
    // Stores the finished group's difference count in its UserRole data, where the expand step
    // reads it, and adds the count to the heading only when it is nonzero.
    const auto closeGroup = [&] {
        if (!group) return;
        if (groupDiffs > 0) group->setText(0, u"%1   相違 %2 件"_s.arg(groupName).arg(groupDiffs));
        group->setData(0, Qt::UserRole, groupDiffs);
    };
    for (const CompareRow &r : comparison_.rows) {
        // A new group starts whenever the name changes between consecutive rows, so the rows must
        // arrive grouped. A name that comes back later starts a second group with the same name.
        if (!group || r.group != groupName) {
            closeGroup();
            group = new QTreeWidgetItem(QStringList{r.group});
            group->setFirstColumnSpanned(true);
            group->setFont(0, groupFont);
            for (int c = 0; c < 3; ++c) group->setBackground(c, groupBack);
            groups << group;
            groupName = r.group;
            groupDiffs = 0;
        }
        auto *item = new QTreeWidgetItem(group, QStringList{r.label, r.left, r.right});
        // Each row keeps its item code in UserRole.
        item->setData(0, Qt::UserRole, int(r.code));
        for (int c = 1; c < 3; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (r.differs) {
            ++groupDiffs;
            for (int c = 0; c < 3; ++c) {
                item->setForeground(c, differs);
                if (c > 0) item->setFont(c, diffFont);
            }
        }
    }
    closeGroup();
    // When only differing rows are listed and none are found, one disabled line says so. When all
    // rows are shown, an empty result stays empty.
    if (groups.isEmpty() && !all) {
        auto *none = new QTreeWidgetItem(QStringList{u"相違する設定値はありません"_s});
        none->setFlags(Qt::NoItemFlags);
        none->setFirstColumnSpanned(true);
        groups << none;
    }
    tvwCompare->addTopLevelItems(groups);
    // With every row shown, the groups that differ are the ones open.
    for (QTreeWidgetItem *g : groups) g->setExpanded(!all || g->data(0, Qt::UserRole).toInt() > 0);
    tvwCompare->scrollToTop();
    tvwCompare->setUpdatesEnabled(true);

    // The total comes from comparison_, not from counting the groups shown.
    lblCount->setText(u"相違 %1 件"_s.arg(comparison_.differences));
    // The note about blank values shows only when compareSettings reports unknown values on either
    // side.
    lblNote->setVisible(comparison_.unknownLeft || comparison_.unknownRight);
}

}  // namespace zr750
