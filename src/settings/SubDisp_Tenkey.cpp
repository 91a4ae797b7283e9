/*
 * Drives the non-modal numeric keypad that edits one field at a time. open() sets the EntryTarget
 * and opener, the digit, sign and clear keys change a KeypadEntry, and render() shows it in
 * txtNewSet with the target's decimal places. OK hands the entry to applyEntry, which decides
 * against AppState whether it is stored, and a stored or unchanged value is announced through
 * stored(). Keystrokes in the line edit and on every key button go through eventFilter into the
 * same key() path as the on-screen buttons.
 */
#include "settings/SubDisp_Tenkey.h"

#include "platform/Prompts.h"
#include "state/AppState.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace zr750 {

namespace {
// Negative so they share key()'s int argument with the digits 0–9 without colliding.
constexpr int kClear = -1, kMinus = -2, kEnter = -3;

QPushButton *keyButton(const QString &text, const QString &name, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumSize(56, 44);
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    b->setFont(f);
    return b;
}
}  // namespace

SubDisp_Tenkey::SubDisp_Tenkey(AppState &state, Services &services, QWidget *parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName(u"SubDisp_Tenkey"_s);
    setWindowTitle(u"設定値変更画面"_s);
    setModal(false);

    Label1 = new QLabel(u"現在の設定値"_s, this);
    Label1->setObjectName(u"Label1"_s);
    lblNow = new QLabel(this);
    lblNow->setObjectName(u"lblNow"_s);
    Label2 = new QLabel(u"設定可能範囲"_s, this);
    Label2->setObjectName(u"Label2"_s);
    lblLimit = new QLabel(this);
    lblLimit->setObjectName(u"lblLimit"_s);
    for (QLabel *l : {lblNow, lblLimit}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(180);
    }
    txtNewSet = new QLineEdit(this);
    txtNewSet->setObjectName(u"txtNewSet"_s);
    txtNewSet->setAlignment(Qt::AlignRight);
    QFont big = txtNewSet->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    txtNewSet->setFont(big);
    txtNewSet->installEventFilter(this);
    lblInput = new QLabel(this);
    lblInput->setObjectName(u"lblInput"_s);
    lblInput->hide();

    auto *keys = new QGridLayout;
    // Digits take a calculator layout: 7–9 on row 0, 4–6 on row 1, 1–3 on row 2, 0 on row 3. E.g.
    // d=5 gives row 2-(4/3)=1, column 4%3=1.
    for (int d = 0; d < 10; ++d) {
        Ten_key[d] = keyButton(QString::number(d), u"Ten_key_%1"_s.arg(d), this);
        connect(Ten_key[d], &QPushButton::clicked, this, [this, d] { key(d); });
        if (d == 0) keys->addWidget(Ten_key[d], 3, 0);
        else keys->addWidget(Ten_key[d], 2 - (d - 1) / 3, (d - 1) % 3);
    }
    cmdNot = keyButton(u"+/-"_s, u"cmdNot"_s, this);
    cmdCE = keyButton(u"CE"_s, u"cmdCE"_s, this);
    cmdOK = keyButton(u"OK"_s, u"cmdOK"_s, this);
    cmdCAN = keyButton(u"Cancel"_s, u"cmdCAN"_s, this);
    keys->addWidget(cmdNot, 3, 1);
    keys->addWidget(cmdCE, 3, 2);
    // OK and Cancel each span two rows in column 3, beside the digit block.
    keys->addWidget(cmdOK, 0, 3, 2, 1);
    keys->addWidget(cmdCAN, 2, 3, 2, 1);
    cmdOK->setMinimumHeight(92);
    cmdCAN->setMinimumHeight(92);
    connect(cmdNot, &QPushButton::clicked, this, &SubDisp_Tenkey::cmdNot_Click);
    connect(cmdCE, &QPushButton::clicked, this, [this] { key(kClear); });
    connect(cmdOK, &QPushButton::clicked, this, &SubDisp_Tenkey::cmdOK_Click);
    connect(cmdCAN, &QPushButton::clicked, this, &SubDisp_Tenkey::unload);
    // Filtering the buttons as well means a key pressed while a button has focus still reaches the
    // entry.
    for (QPushButton *b : Ten_key) b->installEventFilter(this);
    for (QPushButton *b : {cmdNot, cmdCE, cmdOK, cmdCAN}) b->installEventFilter(this);
    // Typed or pasted text is replaced by the rendering of the entry.
    connect(txtNewSet, &QLineEdit::textEdited, this, [this] { render(); });

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lblNow, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(lblLimit, 1, 1);
    grid->addWidget(txtNewSet, 2, 0, 1, 2);
    grid->addLayout(keys, 3, 0, 1, 2);
}

void SubDisp_Tenkey::open(const EntryTarget &target, const QString &nowText, const QString &limitText,
                          const QObject *opener) {
    target_ = target;
    opener_ = opener;
    lblNow->setText(nowText);
    lblLimit->setText(limitText);
    render();
    // Show, raise and activate together bring an already open window forward and give the entry
    // the focus.
    show();
    raise();
    activateWindow();
    txtNewSet->setFocus();
}

// A null opener never matches, so an entry opened without an opener is not closed here. The target
// and opener are reset before unload so no reference to the ended window's field remains.
void SubDisp_Tenkey::closeFor(const QObject *opener) {
    if (opener_ != opener || !opener) return;
    target_ = {};
    opener_ = nullptr;
    unload();
}

// Only OK is switched off; Enter still reaches cmdOK_Click, which checks lineBusy_ itself.
void SubDisp_Tenkey::setLineBusy(bool busy) {
    lineBusy_ = busy;
    cmdOK->setEnabled(!busy);
}

void SubDisp_Tenkey::render() {
    lblInput->setText(entry_.input());
    // The blocker keeps this programmatic setText from emitting txtNewSet's signals.
    const QSignalBlocker block(txtNewSet);
    txtNewSet->setText(entry_.rendered(target_.format.DecimalPlaces));
}

void SubDisp_Tenkey::key(int k) {
    if (k >= 0) entry_.digit(k);
    else if (k == kMinus) entry_.negate();
    else if (k == kClear) entry_.clear();
    else if (k == kEnter) {
        // Returns without render because cmdOK_Click renders or unloads on every path it takes.
        cmdOK_Click();
        return;
    }
    render();
}

void SubDisp_Tenkey::cmdNot_Click() {
    // A refused sign change shows the range message, and the entry is rendered as it stands.
    if (!entry_.plusMinus(target_.format.LimitLow, target_.format.LimitHigh))
        services_.prompts.information(kEntryOutOfRangeText);
    render();
}

void SubDisp_Tenkey::cmdOK_Click() {
    // Enter acts as OK: the same rules hold for it. No field (its screen has ended): nothing to store.
    if (lineBusy_ || target_.editItemNo < 0) return;
    // Empty and Busy keep the window and the entry. AutoTuning refuses and closes. OutOfRange
    // clears the entry but stays open for a new value. Stored and Unchanged emit stored() before
    // closing. NotAField closes without a signal.
    switch (applyEntry(state_, target_, entry_)) {
    case EntryOutcome::Empty:
    case EntryOutcome::Busy: return;
    case EntryOutcome::AutoTuning:
        services_.prompts.information(kAutoTuningRefusedText);
        unload();
        return;
    case EntryOutcome::OutOfRange:
        services_.prompts.information(kEntryOutOfRangeText);
        entry_.clear();
        render();
        return;
    case EntryOutcome::Stored:
    case EntryOutcome::Unchanged: emit stored(target_); break;
    case EntryOutcome::NotAField: break;
    }
    unload();
}

// Clearing on every hide means the next open starts from an empty entry.
void SubDisp_Tenkey::unload() {
    entry_.clear();
    render();
    hide();
}

void SubDisp_Tenkey::reject() { unload(); }

void SubDisp_Tenkey::closeEvent(QCloseEvent *e) {
    unload();
    e->accept();
}

// Escape passes on so the dialog's reject runs unload. Backspace and "." clear the whole entry; no
// decimal point is ever typed, since decimals come from the target's format. Every key not passed
// on is consumed, so the line edit never receives raw text.
bool SubDisp_Tenkey::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    if (k->key() == Qt::Key_Escape) return QDialog::eventFilter(watched, event);
    // A key on a button is handled as if typed into the entry.
    if (watched != txtNewSet) txtNewSet->setFocus();
    const QString t = k->text();
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) key(kEnter);
    else if (k->key() == Qt::Key_Backspace || t == u"."_s) key(kClear);
    else if (t == u"-"_s) key(kMinus);
    else if (t.size() == 1 && t[0] >= u'0' && t[0] <= u'9') key(t[0].unicode() - u'0');
    // Every other key changes nothing, but navigation keys still move the focus.
    else if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return QDialog::eventFilter(watched, event);
    return true;
}

}  // namespace zr750
