/*
 * Edits each unit's declared hardware in state_.UnitSpec, two units per page, with the updDev_
 * spin box choosing the page. Two identical frames of lists and option rows are built once.
 * fillFor copies a pair of records into the frames and takeValues copies them back, so every page
 * change first saves the pair shown (current_) and then loads the new pair. OK saves the whole
 * table to kTypeFile and rebuilds the settings model from it; if the file already exists, the
 * operator must confirm first. TypeLoad runs at start-up and forces the window open when no
 * specification file exists.
 */
#include "admin/SubDisp_SSet.h"

#include "admin/SpecPager.h"
#include "admin/UnitSpecFile.h"
#include "state/AppState.h"
#include "settings/DataInit.h"
#include "platform/Prompts.h"
#include "settings/SettingFields.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

namespace {

// The position in this list is the InputRange value stored for a unit; the 32 entries match the 0
// to 31 that specRecordValid accepts, so their order must not change.
const QStringList &inputRangeNames() {
    static const QStringList names = {
        u"K -200～1370ﾟC."_s,
        u"J -200～1000ﾟC."_s,
        u"R 0～1760ﾟC."_s,
        u"B 0～1820ﾟC."_s,
        u"PL-Ⅱ 0～1390ﾟC."_s,
        u"N 0～1300ﾟC."_s,
        u"Pｔ100 -199.9～850.0ﾟC."_s,
        u"JPｔ100 -199.9～500.0ﾟC."_s,
        u"S 0～1760ﾟC."_s,
        u"E 0～1000ﾟC."_s,
        u"T －199.9～400.0ﾟC."_s,
        u"C(W/Re5-26) 0～2315ﾟC."_s,
        u"DC4～20mA -1999～9999"_s,
        u"DC0～20mA -1999～9999"_s,
        u"DC0～1V -1999～9999"_s,
        u"Pｔ100 -200～850ﾟC."_s,
        u"K -320～2500ﾟF."_s,
        u"J -320～1800ﾟF."_s,
        u"R 0～3200ﾟF."_s,
        u"B 0～3300ﾟF."_s,
        u"PL-Ⅱ 0～2500ﾟF."_s,
        u"N 0～2300ﾟF."_s,
        u"Pｔ100 -199.9～999.9ﾟF."_s,
        u"JPｔ100 -199.9～900.0ﾟF."_s,
        u"S 0～3200ﾟF."_s,
        u"E 0～1800ﾟF."_s,
        u"T －199.9～750.0ﾟF."_s,
        u"C(W/Re5-26) 0～4200ﾟF."_s,
        u"DC4～20mA -1999～9999"_s,
        u"DC0～20mA -1999～9999"_s,
        u"DC0～1V -1999～9999"_s,
        u"Pｔ100 -320～1560ﾟF."_s,
    };
    return names;
}

const QString kAskRegister = u"ZR-750仕様設定を登録し、ZR-750設定画面上の設定値を初期化します。よろしいですか？"_s;
const QString kNotRegistered = u"ZR-750仕様設定を登録せず、ZR-750設定画面上の設定値も初期化しません。"_s;
const QString kWriteFailed =
    u"ファイル(ZR7TYPE.DAT)に書込み出来ません。ファイル(ZR7TYPE.DAT)が開かれていないか確認してください。"_s;
const QString kBadRecords = u"ファイル(ZR7TYPE.DAT)の一部が読めませんでした。該当する機器の仕様は初期値になります。"_s;

// An out-of-range stored value shows as the first entry, e.g. 40 with 32 entries gives 0, so a bad
// record never leaves a list without a selection.
int listPosition(int value, int count) { return value >= 0 && value < count ? value : 0; }

// A row of exclusive options; elements first .. first + captions.size() - 1 of the array.
template <size_t N>
QWidget *optionRow(QWidget *parent, const QString &name, std::array<QRadioButton *, N> &array, int first,
                   const QStringList &captions) {
    auto *row = new QWidget(parent);
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    // Each row has its own group, so a button excludes only the other buttons in its row; group
    // ids count from 0 within the row.
    auto *group = new QButtonGroup(row);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], row);
        b->setObjectName(u"%1_%2"_s.arg(name).arg(first + i));
        group->addButton(b, i);
        lay->addWidget(b);
        // first places frame k's buttons in the shared array, e.g. the cooling row of frame 1
        // fills optDx_[3] to optDx_[5].
        array[size_t(first + i)] = b;
    }
    lay->addStretch();
    return row;
}

}  // namespace

SubDisp_SSet::SubDisp_SSet(AppState &state, Services &services, QWidget *parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName(u"SubDisp_SSet"_s);
    setWindowTitle(u"ZR-750 仕様設定"_s);

    auto *heading = new QLabel(u"接続されている機器それぞれの仕様を設定してください。"_s, this);
    heading->setObjectName(u"lblHeading"_s);

    auto *frames = new QHBoxLayout;
    // Frame 0 shows the first unit of the page and frame 1 the second.
    for (int k = 0; k < 2; ++k) frames->addWidget(buildFrame(k), 1);

    updDev_ = new QSpinBox(this);
    updDev_->setObjectName(u"updDev"_s);
    // A step of 2 keeps the value on the first unit of a pair: 0, 2, …, 30 covers units 0 to 31.
    updDev_->setRange(0, 30);
    updDev_->setSingleStep(2);
    updDev_->setMinimumWidth(64);
    // Without keyboard tracking, a typed number changes the page only when editing ends, not at
    // each digit.
    updDev_->setKeyboardTracking(false);
    connect(updDev_, &QSpinBox::valueChanged, this, &SubDisp_SSet::updDev_Change);

    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"cmdOK"_s);
    // Enter in a list or the up-down must not register a specification.
    ok->setAutoDefault(false);
    ok->setMinimumWidth(96);
    connect(ok, &QPushButton::clicked, this, &SubDisp_SSet::cmdOK_Click);

    cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
    cmdCancel_->setObjectName(u"cmdCancel"_s);
    cmdCancel_->setAutoDefault(false);
    cmdCancel_->setMinimumWidth(96);
    // Cancel does not save the file, but pairs already left by a page change have been copied into
    // state_.UnitSpec by takeValues.
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(updDev_);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cmdCancel_);

    auto *top = new QVBoxLayout(this);
    top->addWidget(heading);
    top->addLayout(frames);
    top->addSpacing(8);
    top->addLayout(bottom);

    // The constructor already shows the opening page, so the window starts from units 0 and 1
    // however it is first shown.
    prepareOpening();
}

QGroupBox *SubDisp_SSet::buildFrame(int k) {
    auto *frame = new QGroupBox(this);
    frame->setObjectName(u"frmDev_%1"_s.arg(k));
    // The window keeps its shape when the second frame is hidden on the last page.
    QSizePolicy policy = frame->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    frame->setSizePolicy(policy);
    frmDev_[k] = frame;

    // Each name gets the frame index so that the widgets of the two frames have distinct object
    // names.
    const auto combo = [&](const QString &name, const QStringList &items) {
        auto *c = new QComboBox(frame);
        c->setObjectName(u"%1_%2"_s.arg(name).arg(k));
        c->addItems(items);
        c->setMaxVisibleItems(16);
        return c;
    };
    cmbSSReng_[k] = combo(u"cmbSSReng"_s, inputRangeNames());
    cmbSSA1_[k] = combo(u"cmbSSA1"_s, alarmTypeNames());
    cmbSSA2_[k] = combo(u"cmbSSA2"_s, alarmTypeNames());

    auto *form = new QFormLayout(frame);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(u"入力レンジ"_s, cmbSSReng_[k]);
    form->addRow(u"警報1（A1)動作方式"_s, cmbSSA1_[k]);
    form->addRow(u"警報2（A2)動作方式"_s, cmbSSA2_[k]);
    // The offsets 2*k and 3*k give frame k its own slice of the shared arrays: two buttons per
    // frame in the yes/no rows, three in the cooling row.
    form->addRow(u"ループ異常警報の有無"_s, optionRow(frame, u"optLA"_s, optLA_, 2 * k, {u"無し"_s, u"LA"_s}));
    form->addRow(u"冷却出力形態"_s, optionRow(frame, u"optDx"_s, optDx_, 3 * k, {u"無し"_s, u"DRorDS"_s, u"DA"_s}));
    form->addRow(u"伝送出力の有無"_s, optionRow(frame, u"optTx"_s, optTx_, 2 * k, {u"無し"_s, u"TAorTV"_s}));
    form->addRow(u"ﾀｲﾑｼｸﾞﾅﾙの有無"_s, optionRow(frame, u"optTs"_s, optTs_, 2 * k, {u"無し"_s, u"TS"_s}));
    form->addRow(u"機種"_s,
                 optionRow(frame, u"optType"_s, optType_, 2 * k, {u"標準形 (ZR-750)"_s, u"バルブ制御形 (ZR-755)"_s}));
    return frame;
}

void SubDisp_SSet::fillFor(int first) {
    for (int k = 0; k < 2; ++k) {
        const int u = first + k;
        // Units outside the 32-record table are skipped, and that frame's widgets keep their
        // previous values.
        if (u < 0 || u >= 32) continue;
        const UnitSpecRecord &s = state_.UnitSpec[u];
        frmDev_[k]->setTitle(state_.UnitNames[u].Name);
        cmbSSReng_[k]->setCurrentIndex(listPosition(s.InputRange, cmbSSReng_[k]->count()));
        cmbSSA1_[k]->setCurrentIndex(listPosition(s.Alarm1Type, cmbSSA1_[k]->count()));
        cmbSSA2_[k]->setCurrentIndex(listPosition(s.Alarm2Type, cmbSSA2_[k]->count()));
        // -1 ("none") checks the first button and any other value checks the second; for cooling,
        // 0 checks the first button, 1 the second and anything else the third.
        optLA_[2 * k + (s.LoopAlarmNone == -1 ? 0 : 1)]->setChecked(true);
        optDx_[3 * k + (s.CoolingOutput == 0 ? 0 : s.CoolingOutput == 1 ? 1 : 2)]->setChecked(true);
        optTx_[2 * k + (s.TransmissionNone == -1 ? 0 : 1)]->setChecked(true);
        optTs_[2 * k + (s.TimeSignalNone == -1 ? 0 : 1)]->setChecked(true);
        optType_[2 * k + (s.HardwareKind == -1 ? 0 : 1)]->setChecked(true);
    }
}

void SubDisp_SSet::takeValues(int first) {
    // The first button of each pair means none, so a checked button gives -1 and an unchecked one
    // 0, which is how fillFor reads these values.
    const auto none = [](QRadioButton *b) { return int16_t(b->isChecked() ? -1 : 0); };
    for (int k = 0; k < 2; ++k) {
        const int u = first + k;
        if (u < 0 || u >= 32) continue;
        UnitSpecRecord &s = state_.UnitSpec[u];
        s.InputRange = int16_t(cmbSSReng_[k]->currentIndex());
        s.Alarm1Type = int16_t(cmbSSA1_[k]->currentIndex());
        s.Alarm2Type = int16_t(cmbSSA2_[k]->currentIndex());
        s.LoopAlarmNone = none(optLA_[2 * k]);
        // Cooling is 0 for the first button, 1 for the second, and otherwise 2.
        s.CoolingOutput = int16_t(optDx_[3 * k]->isChecked() ? 0 : optDx_[3 * k + 1]->isChecked() ? 1 : 2);
        s.TransmissionNone = none(optTx_[2 * k]);
        s.TimeSignalNone = none(optTs_[2 * k]);
        s.HardwareKind = none(optType_[2 * k]);
    }
}

void SubDisp_SSet::updDev_Change(int value) {
    // specPageFor corrects the value to the first unit of a valid page for UnitCount; the spin box
    // is set back with signals blocked so this slot does not run a second time.
    const SpecPage page = specPageFor(value, state_.line.UnitCount);
    if (page.first != value) {
        const QSignalBlocker block(updDev_);
        updDev_->setValue(page.first);
    }
    frmDev_[1]->setHidden(!page.secondVisible);
    // The pair still shown is saved under current_ before the widgets are refilled; otherwise the
    // edits would be lost or stored under the new units.
    takeValues(current_);
    fillFor(page.first);
    current_ = page.first;
}

void SubDisp_SSet::prepareOpening() {
    {
        const QSignalBlocker block(updDev_);
        // Blocked so that setting 0 does not run updDev_Change, which would copy whatever the
        // widgets hold into the old current_ pair.
        updDev_->setValue(0);
    }
    const SpecPage page = specPageFor(0, state_.line.UnitCount);
    current_ = page.first;
    frmDev_[1]->setHidden(!page.secondVisible);
    fillFor(current_);
    // Cancel is offered only when a specification file exists, so on a first start the operator
    // must register one.
    cmdCancel_->setHidden(!QFile::exists(kTypeFile));
}

int SubDisp_SSet::openWindow() {
    prepareOpening();
    return runModal();
}

void SubDisp_SSet::cmdOK_Click() {
    // With no file yet there is nothing to overwrite, so no question is asked.
    if (QFile::exists(kTypeFile) && !services_.prompts.question(kAskRegister, {}, PromptIcon::Question)) {
        services_.prompts.information(kNotRegistered);
        // A refusal closes the window like a cancel and leaves the file as it was.
        reject();
        return;
    }
    takeValues(current_);
    // After a failed write the window stays open, so the operator can try again.
    if (!saveUnitSpecs(state_.UnitSpec)) {
        services_.prompts.information(kWriteFailed);
        return;
    }
    // The dialog is accepted before the settings model is rebuilt and registered is emitted.
    accept();
    // The settings model is rebuilt from the specification just saved.
    Datainitial(state_.settings, state_.UnitSpec);
    emit registered();
}

void SubDisp_SSet::TypeLoad() {
    // Damaged records are already defaults in loaded->specs; the message only tells the operator
    // so.
    if (const auto loaded = loadUnitSpecs()) {
        state_.UnitSpec = loaded->specs;
        if (loaded->badRecords > 0) services_.prompts.information(kBadRecords);
        return;
    }
    // With no file, every unit gets the table's default record and the window opens modally.
    state_.UnitSpec = UnitSpecTable{};
    openWindow();
}

}  // namespace zr750
