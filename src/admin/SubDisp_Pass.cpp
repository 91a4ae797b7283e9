/*
 * Prompts modally for the password, echoing stars. ask() clears LoginOk and the box, runs the
 * dialog, clears the box again, and reports success only when cmdOK_Click has set LoginOk to -1
 * after the entry matched the stored password. The cancel button and Escape go through the reject
 * override, which sets LoginOk to 0. A wrong entry or an unreadable password file keeps the dialog
 * open for another try. makePasswordBox builds the star-echo box on its own proxy style.
 */
#include "admin/SubDisp_Pass.h"

#include "admin/Password.h"
#include "state/AppState.h"
#include "platform/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

namespace {
// Qt's own echo is a dot; the operators know a star.
class StarEchoStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        // The hint's int value is the echo character's code.
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};
}  // namespace

QLineEdit *makePasswordBox(QWidget *parent, const QString &objectName) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    auto *style = new StarEchoStyle;
    // QWidget::setStyle does not take ownership, so parenting the style to the box deletes it
    // along with the box.
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
    box->setMinimumWidth(220);
    return box;
}

SubDisp_Pass::SubDisp_Pass(AppState &state, Services &services, QWidget *parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName(u"SubDisp_Pass"_s);
    setWindowTitle(u"ﾊﾟｽﾜｰﾄﾞ入力"_s);
    setModal(true);

    txtPassword = makePasswordBox(this, u"txtPassword"_s);
    auto *label = new QLabel(u"ﾊﾟｽﾜｰﾄﾞ(&P)："_s, this);
    label->setObjectName(u"Label1"_s);
    label->setBuddy(txtPassword);

    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(u"ｷｬﾝｾﾙ"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    for (QPushButton *b : {cmdOK, cmdCancel}) b->setMinimumWidth(96);
    connect(cmdOK, &QPushButton::clicked, this, &SubDisp_Pass::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SubDisp_Pass::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(txtPassword, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addSpacing(8);
    top->addLayout(buttons);
}

bool SubDisp_Pass::ask() {
    // Whatever the last person typed, or a login before, must not open the door for the next one.
    state_.LoginOk = 0;
    txtPassword->clear();
    txtPassword->setFocus();
    runModal();
    txtPassword->clear();
    // -1 is the value cmdOK_Click stores on a match; any other value means no login.
    return state_.LoginOk == -1;
}

void SubDisp_Pass::cmdOK_Click() {
    const StoredPassword stored = readStoredPassword();
    // An unreadable password file leaves LoginOk at 0 and the dialog open.
    if (stored.kind == StoredPassword::ReadFailed) {
        state_.LoginOk = 0;
        services_.prompts.information(msg::kPasswordFileFailed);
        txtPassword->setFocus();
        return;
    }
    if (stored.matches(txtPassword->text())) {
        state_.LoginOk = -1;
        accept();
        return;
    }
    // After a wrong entry the text is selected, so the next typing replaces it.
    services_.prompts.information(msg::kWrongPassword, msg::kWrongPasswordTitle);
    txtPassword->setFocus();
    txtPassword->selectAll();
}

// Covers both the cancel button and Escape, so every path that closes the dialog without a match
// leaves LoginOk at 0.
void SubDisp_Pass::reject() {
    state_.LoginOk = 0;
    QDialog::reject();
}

}  // namespace zr750
