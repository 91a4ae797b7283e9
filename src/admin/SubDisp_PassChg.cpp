/*
 * Changes the stored password in two stages on one modal dialog. Stage 1 shows only the first box
 * and checks it against the stored password or kMasterPassword. Stage 2 shows the other two boxes,
 * requires them to agree, checks that the new text can be encoded, and then writes it. Each
 * failure shows a message and keeps the dialog open with the rejected box selected. Success sets
 * LoginOk to -1 and accepts, any cancel sets it to 0, and openDialog clears the three boxes before
 * and after the modal run.
 */
#include "admin/SubDisp_PassChg.h"

#include "admin/Password.h"
#include "admin/SubDisp_Pass.h"
#include "state/AppState.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

SubDisp_PassChg::SubDisp_PassChg(AppState &state, Services &services, QWidget *parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName(u"SubDisp_PassChg"_s);
    setWindowTitle(u"ﾊﾟｽﾜｰﾄﾞの登録"_s);
    setModal(true);

    auto *grid = new QGridLayout;
    // Boxes 1 and 2 share a caption because the new password is typed twice.
    const QString captions[3] = {u"現在のﾊﾟｽﾜｰﾄﾞの入力："_s, u"新しいﾊﾟｽﾜｰﾄﾞの入力："_s, u"新しいﾊﾟｽﾜｰﾄﾞの入力："_s};
    for (int i = 0; i < 3; ++i) {
        // Object names end in the index 0 to 2, so each box and label can be found by name.
        txtPassword[i] = makePasswordBox(this, u"txtPassword_%1"_s.arg(i));
        lblLabels[i] = new QLabel(captions[i], this);
        lblLabels[i]->setObjectName(u"lblLabels_%1"_s.arg(i));
        lblLabels[i]->setBuddy(txtPassword[i]);
        grid->addWidget(lblLabels[i], i, 0, Qt::AlignRight);
        grid->addWidget(txtPassword[i], i, 1);
    }

    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(u"ｷｬﾝｾﾙ"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    for (QPushButton *b : {cmdOK, cmdCancel}) b->setMinimumWidth(96);
    connect(cmdOK, &QPushButton::clicked, this, &SubDisp_PassChg::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SubDisp_PassChg::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(8);
    top->addLayout(buttons);
    // Starting at stage 1 hides the new-password rows until the current password has been proven.
    setStage(1);
}

void SubDisp_PassChg::setStage(int stage) {
    stage_ = stage;
    for (int i = 1; i < 3; ++i) {
        txtPassword[i]->setVisible(stage == 2);
        lblLabels[i]->setVisible(stage == 2);
    }
    // adjustSize fits the dialog to the rows now visible; without it the hidden rows would leave
    // empty space.
    adjustSize();
}

void SubDisp_PassChg::openDialog() {
    // Always from the first stage: a new password is never taken without the current one.
    for (QLineEdit *box : txtPassword) box->clear();
    setStage(1);
    txtPassword[0]->setFocus();
    runModal();
    for (QLineEdit *box : txtPassword) box->clear();
}

// Selecting the whole text lets the next keystrokes replace the rejected entry.
void SubDisp_PassChg::retry(QLineEdit *box) {
    box->setFocus();
    box->selectAll();
}

void SubDisp_PassChg::cmdOK_Click() {
    if (stage_ == 1) {
        const StoredPassword stored = readStoredPassword();
        // An unreadable password file stops the check here instead of being treated as a wrong
        // password.
        if (stored.kind == StoredPassword::ReadFailed) {
            services_.prompts.information(msg::kPasswordFileFailed);
            retry(txtPassword[0]);
            return;
        }
        const QString typed = txtPassword[0]->text();
        // The master password is accepted even when the stored one does not match.
        if (!stored.matches(typed) && typed != kMasterPassword) {
            services_.prompts.information(msg::kWrongPassword, msg::kWrongPasswordTitle);
            retry(txtPassword[0]);
            return;
        }
        setStage(2);
        txtPassword[1]->setFocus();
        return;
    }
    // On a mismatch only box 1 is selected again; box 2 keeps its text.
    if (txtPassword[1]->text() != txtPassword[2]->text()) {
        services_.prompts.information(msg::kWrongPassword, msg::kWrongPasswordTitle);
        retry(txtPassword[1]);
        return;
    }
    // The encoding is tried before writePassword, so a password that cannot be stored is refused
    // first.
    if (!encodePasswordRecord(txtPassword[1]->text())) {
        services_.prompts.information(msg::kPasswordUnusable);
        retry(txtPassword[1]);
        return;
    }
    if (!writePassword(txtPassword[1]->text())) {
        services_.prompts.information(msg::kPasswordFileFailed);
        retry(txtPassword[1]);
        return;
    }
    // -1 on success and 0 from reject are the two values a caller sees in LoginOk after
    // openDialog.
    state_.LoginOk = -1;
    accept();
}

// The button, Esc and closing the window all end up here, so LoginOk is reset to 0 on every
// cancel.
void SubDisp_PassChg::reject() {
    state_.LoginOk = 0;
    QDialog::reject();
}

}  // namespace zr750
