/*
 * Edits the eight time-signal names of one unit in state_.UnitNames. fillFor selects the unit and
 * copies its name and eight time-signal names into the label and boxes. OK copies the boxes back
 * and saves the whole name table, emitting tsNamesChanged only after a successful write. The
 * dialog starts on unit 0.
 */
#include "admin/SubDisp_Tsname.h"

#include "admin/UnitNameFile.h"
#include "state/AppState.h"
#include "state/LineState.h"
#include "platform/Prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

SubDisp_Tsname::SubDisp_Tsname(AppState &state, Services &services, QWidget *parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName(u"SubDisp_Tsname"_s);
    setWindowTitle(u"ﾀｲﾑｼｸﾞﾅﾙ名称登録"_s);

    lblUnit_ = new QLabel(this);
    lblUnit_->setObjectName(u"lblUnit"_s);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int k = 0; k < 8; ++k) {
        auto *box = new QLineEdit(this);
        box->setObjectName(u"txtName_%1"_s.arg(k));
        box->setMaxLength(kNameMaxChars);
        // The width fits kNameMaxChars ideographic spaces (U+3000), a full-width character, plus a
        // margin of 12 pixels.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(kNameMaxChars, QChar(0x3000))) + 12);
        form->addRow(u"TS%1"_s.arg(k + 1), box);
        txtName_[k] = box;
    }

    auto *note = new QLabel(u"名称は１2文字以内で登録してください"_s, this);
    note->setObjectName(u"lblNote"_s);

    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"cmdOK"_s);
    ok->setDefault(true);
    ok->setMinimumWidth(96);
    connect(ok, &QPushButton::clicked, this, &SubDisp_Tsname::cmdOK_Click);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);

    auto *top = new QVBoxLayout(this);
    top->addWidget(lblUnit_);
    top->addLayout(form);
    top->addWidget(note);
    top->addSpacing(8);
    top->addLayout(bottom);

    fillFor(0);
}

bool SubDisp_Tsname::fillFor(int unit) {
    // Returns before touching unit_, so an out-of-range request keeps the dialog on its previous
    // unit.
    if (!validUnit(unit)) return false;
    unit_ = unit;
    const UnitNameRecord &rec = state_.UnitNames[unit];
    lblUnit_->setText(rec.Name);
    for (int k = 0; k < 8; ++k) txtName_[k]->setText(rec.TsName[k]);
    return true;
}

void SubDisp_Tsname::cmdOK_Click() {
    // The names go into state_ before the save; if the write fails they stay changed in memory and
    // the dialog stays open for another try.
    for (int k = 0; k < 8; ++k) state_.UnitNames[unit_].TsName[k] = txtName_[k]->text();
    if (!saveUnitNames(state_.UnitNames)) {
        services_.prompts.information(u"ファイルに書き込み出来ません。ファイルが開かれていないか確認してください。"_s);
        return;
    }
    // Emitted only after a successful save, so listeners never see names that failed to reach the
    // file.
    emit tsNamesChanged();
    accept();
}

}  // namespace zr750
