/*
 * Builds the settings window, with five tabbed pages of value labels and lists, and keeps it in
 * step with the shared AppState. Every label is made by makeRow from the valueLabels table and
 * kept by name in rows_, lists in combos_, and captions in extra_, so setShown can hide a field
 * together with its header by name alone. Every input also goes into lockable_ for applyLock. A
 * double-click on a label opens the shared numeric entry, whose stored signal returns to
 * entryStored, while a list choice goes straight to storeEdit. Redraws go through draw, which
 * waits until the window is shown and always ends in SetDispSpec.
 */
#include "settings/SubDisp_Set.h"

#include "settings/UnitList.h"
#include "platform/Prompts.h"
#include "settings/Keypad.h"
#include "settings/SettingFields.h"
#include "settings/SubDisp_Tenkey.h"
#include "settings/WriteQueue.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

// Accepting the event keeps the double-click from also reaching the parent widget.
void ValueLabel::mouseDoubleClickEvent(QMouseEvent *e) {
    emit doubleClicked();
    e->accept();
}

ProfileView::ProfileView(const AppState &state, QWidget *parent) : QWidget(parent), state_(state) {
    setObjectName(u"picSprog"_s);
    setMinimumSize(360, 120);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// Clamping keeps the table indexing in paintEvent in bounds, whatever unit or pattern is passed
// in.
void ProfileView::showPattern(int unit, int pattern) {
    unit_ = std::clamp(unit, 0, kMaxUnits - 1);
    pattern_ = std::clamp(pattern, 0, kPatterns - 1);
    update();
}

// Draws the pattern as a polyline, from the start value at the left edge to each step's set value.
// Step s ends at (s+1)/10 of the width, so ten steps fill it. Values are scaled between Sl at the
// bottom and Sh at the top.
void ProfileView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    const auto &t = state_.settings;
    const int16_t sh = t.param(ParamCode::Sh, unit_), sl = t.param(ParamCode::Sl, unit_);
    const double h = height() - 1, w = width() - 1;
    // For example, with Sl 0, Sh 1000 and a height of 121, h is 120, and a value of 250 maps to y
    // = 120 − 120 × 0.25 = 90.
    const auto y = [&](int16_t v) {
        // Settings not read yet leave Sh = Sl: the line lies in the middle.
        return sh == sl ? h / 2 : h - h * (double(v) - sl) / (double(sh) - sl);
    };
    QPointF from(0, y(t.param(50, unit_)));  // Stsv: where the program starts
    for (int s = 0; s < kSteps; ++s) {
        // Element [0] of a step is its set value. Both coordinates are rounded to whole pixels.
        const QPointF to(std::round(w * (s + 1) / 10.0), std::round(y(t.StepTable[unit_][pattern_][s][0])));
        p.drawLine(from, to);
        from = to;
    }
}

namespace {
constexpr int kValueWidth = 64;

// Word wrap lets a long caption take more lines instead of widening its column.
QLabel *caption(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// A page scrolls when the screen is smaller than the page: the window still fits on a laptop's screen.
QScrollArea *scrolled(QWidget *page) {
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // Resizable, so the page also grows with the window when there is room.
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

QString stepHeader(int s) { return u"ｽﾃｯﾌﾟ %1"_s.arg(s); }
// "ﾌﾞﾛｯｸ 0" … "ﾌﾞﾛｯｸ15": the number right-aligned in two places.
QString blockHeader(int b) { return u"ﾌﾞﾛｯｸ"_s + QString::number(b).rightJustified(2, u' '); }
}  // namespace

// All widgets are built first. The stored connection then routes every accepted numeric entry back
// to this window.
SubDisp_Set::SubDisp_Set(AppState &state, Services &services, SettingsModel &model, SubDisp_Tenkey &tenkey,
                         QWidget *parent)
    : QMainWindow(parent), state_(state), services_(services), model_(model), tenkey_(tenkey) {
    setObjectName(u"SubDisp_Set"_s);
    setWindowTitle(u"ZR-750 設定画面"_s);
    build();
    connect(&tenkey_, &SubDisp_Tenkey::stored, this, &SubDisp_Set::entryStored);
}

// Entries for another unit, or for a step field of a pattern not shown, are ignored, because no
// label on the screen currently holds those values.
void SubDisp_Set::entryStored(const EntryTarget &t) {
    if (t.unit != unit()) return;
    const SettingField *field = fieldByEditItemNo(t.editItemNo);
    if (!field || (field->Table == SettingTable::Step && t.pattern != pattern())) return;
    // Only the edited field: other fields' stored values were not touched, so a redraw here would only
    // repeat their range message as if this entry had been put back. Values the entry moved in the
    // table too (Sh, Sl) are redrawn after the write.
    for (const auto &spec : valueLabels()) {
        if (spec.editItemNo != t.editItemNo) continue;
        const Row &row = rows_[spec.name];
        // Single and Pattern labels have one widget, so index 0 is used. Step and block labels
        // take the entry's index, which is checked against the row's size.
        const int i = spec.kind == LabelKind::Single || spec.kind == LabelKind::Pattern ? 0 : t.index;
        if (i >= 0 && size_t(i) < row.labels.size())
            row.labels[size_t(i)]->setText(valueText(state_, spec, t.unit, t.pattern, i));
    }
    // The profile is redrawn after every stored field, since a step's set value may have changed.
    picSprog->showPattern(t.unit, pattern());
}

// Creates count() labels for the spec. Arrays get names such as lblSV_3, while single labels keep
// the plain name. The spec pointer comes from the static table, so the lambdas may hold it. The
// name must be in valueLabels, and its edit item must have a field.
void SubDisp_Set::makeRow(const QString &name, QWidget *parent) {
    const ValueLabelSpec *spec = valueLabelByName(name);
    Row row{spec, {}, nullptr};
    for (int i = 0; i < spec->count(); ++i) {
        auto *l = new ValueLabel(parent);
        l->setObjectName(spec->count() > 1 ? u"%1_%2"_s.arg(name).arg(i) : name);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(kValueWidth);
        l->setToolTip(fieldByEditItemNo(spec->editItemNo)->Caption);
        connect(l, &ValueLabel::doubleClicked, this, [this, spec, i] { labelDoubleClicked(*spec, i); });
        row.labels.push_back(l);
        // Every label is lockable, so applyLock disables it during auto-tuning or a transfer.
        lockable_.push_back(l);
    }
    rows_.insert(name, row);
}

// List entries come from the field's ComboItems, so a list position equals the stored value.
// drawCombos and comboActivated both rely on this.
QComboBox *SubDisp_Set::makeCombo(const QString &name, int editItemNo) {
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->addItems(fieldByEditItemNo(editItemNo)->ComboItems);
    box->setEditable(false);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Only the operator's choice acts; setting the position from the tables raises nothing.
    connect(box, qOverload<int>(&QComboBox::activated), this,
            [this, editItemNo, box](int pos) { comboActivated(editItemNo, box, pos); });
    combos_.insert(name, box);
    lockable_.push_back(box);
    return box;
}

// Builds a titled two-column frame with one row per name: a stretching caption on the left and the
// value on the right. Names starting with cmb become lists whose item is looked up in comboFields;
// all others become single labels. Each caption goes into extra_, so setShown hides it with its
// field.
QGroupBox *SubDisp_Set::singleFrame(const QString &name, const QString &title, const QStringList &fields) {
    auto *frame = new QGroupBox(title, this);
    frame->setObjectName(name);
    auto *grid = new QGridLayout(frame);
    grid->setColumnStretch(0, 1);
    int r = 0;
    for (const QString &f : fields) {
        QWidget *value = nullptr;
        int item = -1;
        if (f.startsWith(u"cmb"_s)) {
            for (const auto &c : comboFields())
                if (c.name == f) item = c.editItemNo;
            value = makeCombo(f, item);
        } else {
            makeRow(f, frame);
            item = rows_[f].spec->editItemNo;
            value = rows_[f].labels[0];
        }
        QLabel *cap = caption(fieldByEditItemNo(item)->Caption, frame);
        cap->setObjectName(u"cap_"_s + f);
        extra_[f] << cap;
        if (rows_.contains(f)) rows_[f].caption = cap;
        grid->addWidget(cap, r, 0);
        grid->addWidget(value, r, 1);
        ++r;
    }
    return frame;
}

// Row 0 of the grid holds step headers in columns 1 to 10, and column 0 holds row captions. Below
// come the set-value row, the hours:minutes row and the four block-number rows. The time-signal
// rows go into a separate frame, so that frame can be hidden as a whole.
QWidget *SubDisp_Set::buildPatternPage() {
    auto *page = new QWidget;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    for (int s = 0; s < kSteps; ++s) {
        auto *h = new QLabel(stepHeader(s), page);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, 0, s + 1);
    }
    int r = 1;
    auto addStepRow = [&](const QString &name, QGridLayout *g, int row, QWidget *parent) {
        makeRow(name, parent);
        auto &rw = rows_[name];
        rw.caption = caption(fieldByEditItemNo(rw.spec->editItemNo)->Caption, parent);
        g->addWidget(rw.caption, row, 0);
        for (int s = 0; s < kSteps; ++s) g->addWidget(rw.labels[size_t(s)], row, s + 1);
    };
    addStepRow(u"lblSV"_s, grid, r++, page);
    // Hours and minutes of a step side by side.
    makeRow(u"lblTmH"_s, page);
    // lblTmM gets no caption of its own: the caption on lblTmH covers both, and each step's cell
    // holds hours, a colon and minutes.
    makeRow(u"lblTmM"_s, page);
    rows_[u"lblTmH"_s].caption = caption(u"時間"_s, page);
    grid->addWidget(rows_[u"lblTmH"_s].caption, r, 0);
    for (int s = 0; s < kSteps; ++s) {
        auto *cell = new QHBoxLayout;
        cell->setSpacing(1);
        auto *hl = rows_[u"lblTmH"_s].labels[size_t(s)];
        auto *ml = rows_[u"lblTmM"_s].labels[size_t(s)];
        // This minimum is narrower than kValueWidth, so two labels fit in one step column.
        hl->setMinimumWidth(28);
        ml->setMinimumWidth(28);
        cell->addWidget(hl, 1);
        cell->addWidget(new QLabel(u":"_s, page));
        cell->addWidget(ml, 1);
        grid->addLayout(cell, r, s + 1);
    }
    ++r;
    for (const char *n : {"lblPbk", "lblWbk", "lblAbk", "lblObk"}) addStepRow(QString::fromLatin1(n), grid, r++, page);

    auto *frmTsptn = new QGroupBox(u"ﾀｲﾑｼｸﾞﾅﾙ"_s, page);
    frmTsptn->setObjectName(u"frmTsptn"_s);
    auto *tsGrid = new QGridLayout(frmTsptn);
    tsGrid->setHorizontalSpacing(4);
    tsGrid->setVerticalSpacing(3);
    for (int k = 0; k < 8; ++k) addStepRow(u"lblTs%1"_s.arg(k + 1), tsGrid, k, frmTsptn);
    for (int c = 1; c <= kSteps; ++c) {
        grid->setColumnStretch(c, 1);
        tsGrid->setColumnStretch(c, 1);
    }
    // Keep both tables' step columns in line.
    tsGrid->setColumnMinimumWidth(0, 150);
    grid->setColumnMinimumWidth(0, 150);

    // The repeat count and the chain list share one line below the tables.
    auto *patternRow = new QHBoxLayout;
    makeRow(u"lblRep"_s, page);
    rows_[u"lblRep"_s].caption = caption(u"ﾘﾋﾟｰﾄ回数"_s, page);
    patternRow->addWidget(rows_[u"lblRep"_s].caption);
    patternRow->addWidget(rows_[u"lblRep"_s].labels[0]);
    patternRow->addSpacing(24);
    patternRow->addWidget(caption(u"ﾊﾟﾀｰﾝ連結"_s, page));
    // cmbChain uses item 32 but is not in comboFields. drawCombos places it from element [1] of
    // the pattern's row.
    cmbChain = makeCombo(u"cmbChain"_s, 32);
    patternRow->addWidget(cmbChain);
    patternRow->addStretch();

    picSprog = new ProfileView(state_, page);
    auto *v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addWidget(frmTsptn);
    v->addLayout(patternRow);
    // A stretch of 1 gives the profile all spare height.
    v->addWidget(picSprog, 1);
    return page;
}

// Column 0 holds the block captions. Each frame then takes a padding column, one column per field
// and another padding column.
QWidget *SubDisp_Set::buildBlockPage() {
    auto *page = new QWidget;
    // One grid for the four frames: block n's row is the same row in every frame, whatever the height
    // of a frame's headers. Each frame is drawn behind its columns; its title takes row 0.
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);
    struct Frame {
        const char *name;
        QString title;
        QStringList fields;
    };
    const Frame frames[] = {
        {"frmPIDbk", u"PIDﾌﾞﾛｯｸ設定値"_s, {u"lblP"_s, u"lblI"_s, u"lblD"_s, u"lblArw"_s, u"lblPB"_s}},
        {"frmWaitbk", u"ｳｴｲﾄﾌﾞﾛｯｸ設定値"_s, {u"lblWait"_s}},
        {"frmAlmbk", u"警報ﾌﾞﾛｯｸ設定値"_s, {u"lblA1"_s, u"lblA2"_s, u"lblA3"_s, u"lblA4"_s}},
        {"frmOutbk", u"出力ﾌﾞﾛｯｸ設定値"_s, {u"lblOlh"_s, u"lblOll"_s, u"lblOlhb"_s, u"lblOllb"_s, u"lblOrat"_s}},
    };
    // Row 0 is the title, row 1 the field headers, the block rows start at 2, and kBottomRow is
    // the bottom padding. Each Block row has ten labels, so kBlocks must not exceed ten.
    constexpr int kTitleRow = 0, kHeaderRow = 1, kFirstBlockRow = 2, kBottomRow = kFirstBlockRow + kBlocks;
    constexpr int kFramePad = 8;
    for (int b = 0; b < kBlocks; ++b) {
        auto *cap = new QLabel(blockHeader(b), page);
        cap->setObjectName(u"lblBlock_%1"_s.arg(b));
        g->addWidget(cap, kFirstBlockRow + b, 0);
    }
    int col = 1;
    for (const auto &fr : frames) {
        auto *box = new QGroupBox(fr.title, page);
        box->setObjectName(QString::fromLatin1(fr.name));
        const int first = col;
        g->setColumnMinimumWidth(col++, kFramePad);
        for (const QString &f : fr.fields) {
            makeRow(f, page);
            auto &rw = rows_[f];
            auto *head = caption(fieldByEditItemNo(rw.spec->editItemNo)->Caption, page);
            head->setAlignment(Qt::AlignCenter);
            head->setMaximumWidth(110);
            rw.caption = head;
            g->addWidget(head, kHeaderRow, col, Qt::AlignBottom);
            for (int b = 0; b < kBlocks; ++b) g->addWidget(rw.labels[size_t(b)], kFirstBlockRow + b, col);
            ++col;
        }
        g->setColumnMinimumWidth(col, kFramePad);
        // The frame spans from the title row to the bottom row, and from its left padding column
        // to its right one. For the PID frame, first is 1, the fields take columns 2 to 6 and the
        // right padding is 7, so the span is 7 columns. lower() puts the frame behind the labels
        // in the same grid, so they stay visible and clickable.
        g->addWidget(box, kTitleRow, first, kBottomRow - kTitleRow + 1, col - first + 1);
        box->lower();
        // Steps past the right padding column, so the next frame starts at a fresh column: 8 after
        // the PID frame.
        col += 1;
    }
    // The title row is sized to the font plus a margin, so the group box title does not overlap
    // the headers.
    g->setRowMinimumHeight(kTitleRow, page->fontMetrics().height() + 6);
    g->setRowMinimumHeight(kBottomRow, kFramePad);
    g->setColumnStretch(col, 1);  // spare width goes to the right, not into the rows
    auto *v = new QVBoxLayout(page);
    v->addLayout(g);
    v->addStretch();
    return page;
}

// Builds three columns of frames. The ZR-755 frame sits inside the output frame at row 6, below
// that frame's six fields (rows 0 to 5), so hiding it leaves the rest of the frame in place.
QWidget *SubDisp_Set::buildOtherPage() {
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *out = singleFrame(u"frmOTout"_s, u"出力ﾊﾟﾗﾒｰﾀ"_s,
                            {u"lblCyc"_s, u"lblHys"_s, u"lblCycb"_s, u"lblHysb"_s, u"cmbCact"_s, u"lblDb"_s});
    auto *zr755 = singleFrame(u"frmOTout95A"_s, u"ZR-755仕様"_s, {u"lblPdb"_s, u"lblOtim"_s, u"lblCtim"_s});
    static_cast<QGridLayout *>(out->layout())->addWidget(zr755, 6, 0, 1, 2);
    // An untitled frame holding only cmbATmd.
    auto *atmd = singleFrame(u"frmATmd"_s, QString(), {u"cmbATmd"_s});
    auto *left = new QVBoxLayout;
    left->addWidget(singleFrame(u"frmOTinp"_s, u"入力ﾊﾟﾗﾒｰﾀ"_s,
                                {u"lblStlh"_s, u"lblStll"_s, u"cmbDp"_s, u"lblHosei"_s, u"lblFilt"_s}));
    left->addWidget(singleFrame(u"frmOTlim"_s, u"主設定値ﾘﾐｯﾄ"_s, {u"lblSh"_s, u"lblSl"_s}));
    left->addWidget(singleFrame(u"frmOTtrs"_s, u"伝送出力ﾊﾟﾗﾒｰﾀ"_s, {u"cmbTrselect"_s, u"lblTrsh"_s, u"lblTrsl"_s}));
    left->addWidget(atmd);
    left->addStretch();
    auto *mid = new QVBoxLayout;
    mid->addWidget(singleFrame(u"frmOTAlm"_s, u"警報ﾊﾟﾗﾒｰﾀ"_s,
                               {u"cmbAl3f"_s, u"cmbAl4f"_s, u"lblA1hy"_s, u"lblA2hy"_s, u"lblA3hy"_s, u"lblA4hy"_s,
                                u"lblA1dy"_s, u"lblA2dy"_s, u"lblA3dy"_s, u"lblA4dy"_s, u"lblLpt"_s, u"lblLph"_s}));
    mid->addWidget(out);
    mid->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(singleFrame(u"frmOter"_s, u"その他の機能"_s,
                                 {u"cmbLock"_s, u"lblStsv"_s, u"cmbStsel"_s, u"cmbRtyst"_s, u"cmbTmsel"_s,
                                  u"cmbStptime"_s, u"cmbStptemp"_s, u"lblPetm"_s, u"cmbSvhold"_s, u"cmbTS1sel"_s,
                                  u"cmbTS2sel"_s, u"cmbTS3sel"_s, u"cmbTS4sel"_s, u"cmbTS5sel"_s}));
    right->addStretch();
    grid->addLayout(left, 0, 0);
    grid->addLayout(mid, 0, 1);
    grid->addLayout(right, 0, 2);
    return page;
}

// Four untitled frames in a 2×2 grid. Row 2 takes the spare height, so the frames stay at the top.
QWidget *SubDisp_Set::buildFixPage() {
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(singleFrame(u"frmFixSv"_s, QString(), {u"lblFSv"_s}), 0, 0);
    grid->addWidget(
        singleFrame(u"frmFixPid"_s, QString(), {u"lblFP"_s, u"lblFI"_s, u"lblFD"_s, u"lblFArw"_s, u"lblFPb"_s}), 1, 0);
    grid->addWidget(
        singleFrame(u"frmFixAlm"_s, QString(), {u"lblFalm1"_s, u"lblFalm2"_s, u"lblFalm3"_s, u"lblFalm4"_s}), 0, 1);
    grid->addWidget(singleFrame(u"frmFixOut"_s, QString(),
                                {u"lblFOlh"_s, u"lblFOll"_s, u"lblFOlhb"_s, u"lblFOllb"_s, u"lblFOrat"_s}),
                    1, 1);
    grid->setRowStretch(2, 1);
    return page;
}

// Builds the top bar (unit list, pattern list, status, communication-error banner and wait
// notice), then the five tabs and the menus.
void SubDisp_Set::build() {
    auto *central = new QWidget(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"機器名称選択"_s, central));
    cmbName = new QComboBox(central);
    cmbName->setObjectName(u"cmbName"_s);
    cmbName->setMinimumWidth(180);
    top->addWidget(cmbName);
    top->addSpacing(12);
    top->addWidget(new QLabel(u"ﾊﾟﾀｰﾝ番号"_s, central));
    cmbSelptn = new QComboBox(central);
    cmbSelptn->setObjectName(u"cmbSelptn"_s);
    for (int p = 0; p < kPatterns; ++p) cmbSelptn->addItem(u"ﾊﾟﾀｰﾝ %1"_s.arg(p));
    // The pattern list is lockable but the unit list is not, so units can still be switched during
    // auto-tuning. setTransferRunning disables the unit list separately.
    lockable_.push_back(cmbSelptn);
    top->addWidget(cmbSelptn);
    top->addSpacing(12);
    frmStatus = new QGroupBox(central);
    frmStatus->setObjectName(u"frmStatus"_s);
    auto *st = new QHBoxLayout(frmStatus);
    st->setContentsMargins(8, 2, 8, 2);
    lblStatus = new QLabel(frmStatus);
    lblStatus->setObjectName(u"lblStatus"_s);
    st->addWidget(lblStatus);
    top->addWidget(frmStatus);
    frmComerrSet = new QFrame(central);
    frmComerrSet->setObjectName(u"frmComerrSet"_s);
    frmComerrSet->setStyleSheet(u"QFrame#frmComerrSet { background: #ff0000; } QLabel { color: white; }"_s);
    auto *ce = new QHBoxLayout(frmComerrSet);
    ce->setContentsMargins(8, 2, 8, 2);
    lblComerr4 = new QLabel(u"選択しているZR-750の通信異常です"_s, frmComerrSet);
    lblComerr4->setObjectName(u"lblComerr4"_s);
    ce->addWidget(lblComerr4);
    // Stays hidden until monitorRefreshed finds a communication error on the shown unit.
    frmComerrSet->hide();
    top->addWidget(frmComerrSet);
    txtSetWait = new QPlainTextEdit(u"設定値更新中  \r\nWait for a moment\r\n"_s, central);
    txtSetWait->setObjectName(u"txtSetWait"_s);
    txtSetWait->setReadOnly(true);
    txtSetWait->setMaximumHeight(48);
    txtSetWait->setMaximumWidth(200);
    // Its room is kept while hidden: the pages must not jump on every write.
    QSizePolicy keep = txtSetWait->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    txtSetWait->setSizePolicy(keep);
    txtSetWait->hide();
    top->addWidget(txtSetWait);
    top->addStretch();

    SSTab = new QTabWidget(central);
    SSTab->setObjectName(u"SSTab"_s);
    SSTab->addTab(scrolled(buildPatternPage()), u"ﾊﾟﾀｰﾝ設定"_s);
    SSTab->addTab(scrolled(buildBlockPage()), u"ﾌﾞﾛｯｸ設定"_s);
    // Time-signal blocks 0–15.
    auto *tsPage = new QWidget;
    // Four label rows of time-signal blocks, laid out per block as off hours : minutes, a spacer,
    // then on hours : minutes. Each row has sixteen labels, so kTsBlocks must not exceed sixteen.
    auto *frmTsbk = new QGroupBox(u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ設定値"_s, tsPage);
    frmTsbk->setObjectName(u"frmTsbk"_s);
    auto *tg = new QGridLayout(frmTsbk);
    tg->setVerticalSpacing(3);
    const QStringList tsCols = {u"lblTsoffH"_s, u"lblTsoffM"_s, u"lblTsonH"_s, u"lblTsonM"_s};
    for (const QString &n : tsCols) makeRow(n, frmTsbk);
    // The headers span columns 1–3 and 5–7, each above one hours:minutes pair. Items 14 and 15 are
    // the off and on fields in the label table.
    tg->addWidget(new QLabel(fieldByEditItemNo(14)->Caption, frmTsbk), 0, 1, 1, 3, Qt::AlignCenter);
    tg->addWidget(new QLabel(fieldByEditItemNo(15)->Caption, frmTsbk), 0, 5, 1, 3, Qt::AlignCenter);
    for (int b = 0; b < kTsBlocks; ++b) {
        tg->addWidget(new QLabel(blockHeader(b), frmTsbk), b + 1, 0);
        tg->addWidget(rows_[tsCols[0]].labels[size_t(b)], b + 1, 1);
        tg->addWidget(new QLabel(u":"_s, frmTsbk), b + 1, 2);
        tg->addWidget(rows_[tsCols[1]].labels[size_t(b)], b + 1, 3);
        tg->addItem(new QSpacerItem(24, 1), b + 1, 4);
        tg->addWidget(rows_[tsCols[2]].labels[size_t(b)], b + 1, 5);
        tg->addWidget(new QLabel(u":"_s, frmTsbk), b + 1, 6);
        tg->addWidget(rows_[tsCols[3]].labels[size_t(b)], b + 1, 7);
    }
    auto *tv = new QHBoxLayout(tsPage);
    tv->addWidget(frmTsbk);
    tv->addStretch();
    SSTab->addTab(scrolled(tsPage), u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ設定"_s);
    SSTab->addTab(scrolled(buildOtherPage()), u"その他の設定"_s);
    SSTab->addTab(scrolled(buildFixPage()), u"定値制御設定"_s);

    auto *v = new QVBoxLayout(central);
    v->addLayout(top);
    v->addWidget(SSTab, 1);
    setCentralWidget(central);

    // Headers that follow their fields.
    for (auto it = rows_.begin(); it != rows_.end(); ++it)
        if (it->caption) extra_[it.key()] << it->caption;

    // These use activated, not a change signal. selectUnit and selectPattern set the index
    // themselves and call the handlers directly.
    connect(cmbName, qOverload<int>(&QComboBox::activated), this, &SubDisp_Set::cmbName_Click);
    connect(cmbSelptn, qOverload<int>(&QComboBox::activated), this, &SubDisp_Set::cmbSelptn_Click);

    auto action = [this](QMenu *menu, const char *name, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuFil = menuBar()->addMenu(u"ﾌｧｲﾙ(&F)"_s);
    mnuFil->setObjectName(u"mnuFil"_s);
    mnupsel = action(mnuFil, "mnupsel", u"プリンタ選択(&S)"_s);
    mnuPrint = action(mnuFil, "mnuPrint", u"印刷(&P)"_s);
    mnuEnd = action(mnuFil, "mnuEnd", u"設定画面の終了(&E)"_s);
    mnuDispSize = menuBar()->addMenu(u"画面(&D)"_s);
    mnuDispSize->setObjectName(u"mnuDispSize"_s);
    mnunom = action(mnuDispSize, "mnunom", u"通常(&W)"_s);
    mnuMin = action(mnuDispSize, "mnuMin", u"最小(&N)"_s);
    mnuMax = action(mnuDispSize, "mnuMax", u"最大(&X)"_s);
    mnuUser = menuBar()->addMenu(u"ﾕｰｻﾞｰ(&U)"_s);
    mnuUser->setObjectName(u"mnuUser"_s);
    mnuDevCopy = action(mnuUser, "mnuDevCopy", u"機器間の設定値ｺﾋﾟｰ(&J)"_s);
    mnuSvCopy = action(mnuUser, "mnuSvCopy", u"画面上の設定値ｺﾋﾟｰ(&C)"_s);
    mnuLoadSave = mnuUser->addMenu(u"設定値のﾛｰﾄﾞとｾｰﾌﾞ(&F)"_s);
    mnuLoadSave->setObjectName(u"mnuLoadSave"_s);
    mnuyunit = action(mnuLoadSave, "mnuyunit", u"1ﾕﾆｯﾄ単位(&A)"_s);
    mnuAllyunit = action(mnuLoadSave, "mnuAllyunit", u"32ﾕﾆｯﾄ単位(&Y)"_s);
    mnuCom = action(mnuUser, "mnuCom", u"設定値の送受信(&G)"_s);
    mnuCompare = action(mnuUser, "mnuCompare", u"設定値の比較(&H)"_s);
    mnuSSet = action(mnuUser, "mnuSSet", u"仕様設定(&S)"_s);
    // Items whose windows the owner has not connected stay visible but disabled.
    for (QAction *a : {mnupsel, mnuPrint, mnuDevCopy, mnuSvCopy, mnuyunit, mnuAllyunit, mnuCompare})
        a->setEnabled(false);
    // The submenu itself is disabled too, so none of its items can be reached.
    mnuLoadSave->setEnabled(false);

    connect(mnuEnd, &QAction::triggered, this, &QWidget::close);
    connect(mnunom, &QAction::triggered, this, &QWidget::showNormal);
    connect(mnuMin, &QAction::triggered, this, &QWidget::showMinimized);
    connect(mnuMax, &QAction::triggered, this, &QWidget::showMaximized);
    // syncSelection runs first, so SelectedUnit and SelectedPattern match what the window shows
    // when the request is raised.
    connect(mnuCom, &QAction::triggered, this, [this] {
        syncSelection();
        emit transferRequested(unit());
    });
    connect(mnuSSet, &QAction::triggered, this, [this] { emit specRequested(); });

    resize(1240, 760);
}

// currentIndex is -1 on an empty list, and max turns that into 0.
int SubDisp_Set::unit() const { return std::max(0, cmbName->currentIndex()); }
int SubDisp_Set::pattern() const { return std::max(0, cmbSelptn->currentIndex()); }

ValueLabel *SubDisp_Set::label(const QString &name, int index) const {
    const auto it = rows_.constFind(name);
    if (it == rows_.constEnd() || index < 0 || size_t(index) >= it->labels.size()) return nullptr;
    return it->labels[size_t(index)];
}

QComboBox *SubDisp_Set::combo(const QString &name) const { return combos_.value(name, nullptr); }

void SubDisp_Set::syncSelection() {
    // Commands on the monitor move SelectedUnit; this screen's handlers work on what it shows.
    state_.edit.SelectedUnit = int16_t(unit());
    state_.edit.SelectedPattern = int16_t(pattern());
}

// The current index is passed as the position to restore after the list is refilled.
void SubDisp_Set::refillUnits() { fillUnitList(cmbName, state_, cmbName->currentIndex()); }

// Refills the list only when its length no longer matches the unit count. An out-of-range u falls
// back to 0. cmbName_Click is called directly because setCurrentIndex raises no activated signal.
void SubDisp_Set::selectUnit(int u) {
    if (cmbName->count() != state_.line.UnitCount) refillUnits();
    if (u < 0 || u >= cmbName->count()) u = 0;
    cmbName->setCurrentIndex(u);
    cmbName_Click(u);
}

// An out-of-range pattern falls back to 0, and the handler is called directly for the same reason
// as in selectUnit.
void SubDisp_Set::selectPattern(int p) {
    if (p < 0 || p >= kPatterns) p = 0;
    cmbSelptn->setCurrentIndex(p);
    cmbSelptn_Click(p);
}

// A redraw held back while the window was hidden runs now, in full.
void SubDisp_Set::showEvent(QShowEvent *e) {
    QMainWindow::showEvent(e);
    if (dirty_) SetDispUpDate();
}

// A full redraw: all label groups, the lists, the profile and the status text.
void SubDisp_Set::SetDispUpDate() { draw(LabelGroup::Ptn, LabelGroup::Fix, true); }

// Redraws only the block and fixed-value labels. The lists, profile and status are left alone, and
// dirty_ is not cleared.
void SubDisp_Set::CRTextsetBLKandFIX() { draw(LabelGroup::Blk, LabelGroup::Fix, false); }

// A partial redraw skips groups other than only1 and only2. Each label's out-of-range result is
// ORed over the whole pass.
void SubDisp_Set::draw(LabelGroup only1, LabelGroup only2, bool all) {
    if (!isVisible()) {
        // Drawn when shown; a hidden screen raises no message.
        dirty_ = true;
        return;
    }
    // Only a full redraw clears the flag, so a partial redraw leaves earlier deferred work
    // pending.
    if (all) dirty_ = false;
    const int u = unit(), p = pattern();
    bool anyOut = false;
    for (const auto &spec : valueLabels()) {
        if (!all && spec.group != only1 && spec.group != only2) continue;
        // Each name in the label table has a row, built by one of the page builders, so this
        // lookup inserts nothing.
        const Row &row = rows_[spec.name];
        for (int i = 0; i < int(row.labels.size()); ++i) {
            bool out = false;
            row.labels[size_t(i)]->setText(valueText(state_, spec, u, p, i, &out));
            anyOut |= out;
        }
    }
    if (all) {
        drawCombos();
        picSprog->showPattern(u, p);
        lblStatus->setText(sourceText(state_.edit.FileValuesShown, state_.line.ReceivedMask, u));
    }
    // Visibility and the lock are reapplied on every redraw, partial or full.
    SetDispSpec();
    // One message for the whole redraw, after it: a box per field would stop the poll hundreds of times.
    if (anyOut) services_.prompts.information(kOutOfRangeDisplayText);
}

void SubDisp_Set::drawCombos() {
    const int u = unit(), p = pattern();
    // A position outside the list, including a negative stored value, leaves the box with no
    // choice.
    auto place = [&](QComboBox *box, int raw) {
        // A stored value outside the list shows no choice rather than a wrong one.
        box->setCurrentIndex(raw >= 0 && raw < box->count() ? raw : -1);
    };
    // Element [1] of the pattern's row is its chain setting.
    place(cmbChain, state_.settings.PatternTable[u][p][1]);
    for (const auto &c : comboFields()) place(combos_[c.name], storedValue(state_, c.editItemNo, u, p, 0));
}

// Shows or hides by name: a label row's widgets, a list, the captions registered in extra_, and
// otherwise any child widget with that object name. That last case is how frames such as frmOTtrs
// and frmTsbk are reached.
void SubDisp_Set::setShown(const QString &name, bool shown) {
    if (const auto it = rows_.constFind(name); it != rows_.constEnd())
        for (auto *l : it->labels) l->setVisible(shown);
    if (QComboBox *box = combos_.value(name)) box->setVisible(shown);
    for (QWidget *w : extra_.value(name)) w->setVisible(shown);
    if (!rows_.contains(name) && !combos_.contains(name))
        if (auto *w = findChild<QWidget *>(name)) w->setVisible(shown);
}

// Each ScreenSpec flag drives a fixed set of names. For alarm 1, the loop builds lblA1, lblA1hy,
// lblA1dy and lblFalm1, and so on up to alarm 4. The lock is applied last.
void SubDisp_Set::SetDispSpec() {
    const ScreenSpec s = screenSpec(state_, unit());
    for (const char *n : {"lblStlh", "lblStll", "cmbDp"}) setShown(QString::fromLatin1(n), s.scaling);
    for (int a = 0; a < 4; ++a) {
        const QString k = QString::number(a + 1);
        for (const QString &n : {u"lblA"_s + k, u"lblA"_s + k + u"hy"_s, u"lblA"_s + k + u"dy"_s, u"lblFalm"_s + k})
            setShown(n, s.alarm[a]);
    }
    setShown(u"lblLpt"_s, s.loopAlarm);
    setShown(u"lblLph"_s, s.loopAlarm);
    for (const char *n :
         {"lblPB", "lblOlhb", "lblOllb", "lblFPb", "cmbCact", "lblHysb", "lblDb", "lblFOlhb", "lblFOllb"})
        setShown(QString::fromLatin1(n), s.out2);
    setShown(u"lblCycb"_s, s.cycb);
    setShown(u"frmOTtrs"_s, s.transmission);
    for (const char *n : {"frmTsptn", "frmTsbk", "cmbTS1sel", "cmbTS2sel", "cmbTS3sel", "cmbTS4sel", "cmbTS5sel"})
        setShown(QString::fromLatin1(n), s.timeSignals);
    setShown(u"frmOTout95A"_s, s.model755);
    applyLock(s.autoTuning);
}

// An input is enabled only when neither auto-tuning nor a transfer is running.
void SubDisp_Set::applyLock(bool locked) {
    for (QWidget *w : lockable_) w->setEnabled(!locked && !transferRunning_);
}

// The unit list and the menu bar are switched directly, as they are not in lockable_. The lock is
// then recomputed, so a transfer ending during auto-tuning still leaves the inputs disabled.
void SubDisp_Set::setTransferRunning(bool running) {
    transferRunning_ = running;
    cmbName->setEnabled(!running);
    menuBar()->setEnabled(!running);
    applyLock(screenSpec(state_, unit()).autoTuning);
    emit lineBusyChanged(running);
}

void SubDisp_Set::closeEvent(QCloseEvent *e) {
    // A transfer or copy keeps the screen until it ends; its own window stops it.
    if (transferRunning_ || bulkTransferRunning(state_.line)) {
        e->ignore();
        return;
    }
    // Its windows end with it: behind the password, none of them may stay usable.
    tenkey_.closeFor(this);
    // Only direct children that are separate windows and currently visible are closed.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible()) w->close();
    QMainWindow::closeEvent(e);
}

// Skipped while hidden. Shows the error banner when CommError for the shown unit is 1, and
// reapplies the lock, since auto-tuning may start or stop between refreshes.
void SubDisp_Set::monitorRefreshed() {
    if (!isVisible()) return;
    const int u = unit();
    frmComerrSet->setVisible(state_.line.CommError[u] == 1);
    applyLock(screenSpec(state_, u).autoTuning);
}

// The notice is never shown while the window itself is hidden.
void SubDisp_Set::showWaitNotice(bool shown) { txtSetWait->setVisible(shown && isVisible()); }

// Does nothing during a transfer. t.format is copied from the edit state only after selectSetting
// has been called for this item. The entry opens with the stored value's text and the label's
// range text.
void SubDisp_Set::labelDoubleClicked(const ValueLabelSpec &spec, int index) {
    if (transferRunning_) return;
    syncSelection();
    const int u = unit(), p = pattern();
    // Pattern labels pass index 0, and Single labels only ever have index 0.
    model_.selectSetting(spec.editItemNo, spec.kind == LabelKind::Pattern ? 0 : index, spec.minutesPart);
    const auto &e = state_.edit;
    EntryTarget t;
    t.unit = u;
    t.editItemNo = spec.editItemNo;
    t.pattern = p;
    t.index = spec.kind == LabelKind::Single || spec.kind == LabelKind::Pattern ? 0 : index;
    t.minutesPart = spec.minutesPart;
    t.format = {e.DecimalPlaces, e.LimitLow, e.LimitHigh};
    const int16_t raw = storedValue(state_, spec.editItemNo, u, p, t.index);
    tenkey_.open(t, currentValueText(spec.editItemNo, spec.minutesPart, raw), spec.rangeText, this);
}

// Acts only on the operator's choice. During auto-tuning, the list returns to its stored position
// and a message is shown. Choosing the stored position, or no position, does nothing. A refused
// store also returns the list to the stored position.
void SubDisp_Set::comboActivated(int editItemNo, QComboBox *box, int position) {
    syncSelection();
    const int u = unit(), p = pattern();
    const int16_t stored = storedValue(state_, editItemNo, u, p, 0);
    auto putBack = [&] { box->setCurrentIndex(stored >= 0 && stored < box->count() ? stored : -1); };
    if (screenSpec(state_, u).autoTuning) {
        putBack();
        services_.prompts.information(kAutoTuningRefusedText);
        return;
    }
    if (position < 0 || position == stored) return;
    if (storeEdit(state_.settings, state_.edit, state_.line, u, editItemNo, p, 0, int16_t(position)) ==
        StoreResult::Refused) {
        putBack();
        return;
    }
    // A new decimal point changes every value on the screen: redraw once the unit has it.
    if (editItemNo == 71) state_.edit.RefreshAfterWrite = true;
    // Items 48 and 49 are cmbAl3f and cmbAl4f, which decide whether the alarm 3 and 4 fields
    // appear, so visibility is redone at once.
    if (editItemNo == 48 || editItemNo == 49) SetDispSpec();
}

// A negative position, as on an empty list, is taken as unit 0. readUnit is optional: when it is
// set and the screen is not showing file values, it is called for the new unit before the redraw.
void SubDisp_Set::cmbName_Click(int position) {
    const int u = position < 0 ? 0 : position;
    // Values loaded from a file stay on the screen until the operator receives explicitly.
    if (state_.edit.FileValuesShown != -1 && readUnit) readUnit(u);
    state_.edit.SelectedUnit = int16_t(u);
    SetDispUpDate();
    monitorRefreshed();
}

// A negative position is taken as pattern 0. The redraw is full, though only step and pattern
// values depend on the pattern.
void SubDisp_Set::cmbSelptn_Click(int position) {
    state_.edit.SelectedPattern = int16_t(position < 0 ? 0 : position);
    SetDispUpDate();
}

}  // namespace zr750
