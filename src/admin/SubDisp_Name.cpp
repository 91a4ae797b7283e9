/*
 * Edits the 32 unit names in a grid of boxes backed by state_.UnitNames and written out through
 * saveUnitNames. OK copies the boxes into the state and writes them; only on success does it emit
 * namesChanged and close. NameLoad runs at start-up: when the file is missing it first writes one
 * with the default TsName for every unit, then loads the file over UnitNames and refreshes the
 * boxes.
 */
#include "admin/SubDisp_Name.h"

#include "admin/UnitNameFile.h"
#include "state/AppState.h"
#include "platform/Prompts.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

namespace {
constexpr int kRows = 8;  // four columns of eight units
}

SubDisp_Name::SubDisp_Name(AppState &state, Services &services, QWidget *parent)
    : QDialog(parent), state_(state), services_(services) {
    setObjectName(u"SubDisp_Name"_s);
    setWindowTitle(u"機器名称登録"_s);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    for (int i = 0; i < 32; ++i) {
        auto *label = new QLabel(QString::number(i), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *box = new QLineEdit(this);
        box->setObjectName(u"txtName_%1"_s.arg(i));
        box->setMaxLength(kNameMaxChars);
        // Wide enough for twelve full-width characters.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(kNameMaxChars, QChar(0x3000))) + 12);
        label->setBuddy(box);
        // Unit i goes to row i % 8 and the column pair starting at (i / 8) * 2. For example, unit
        // 19 lands in row 3, with its label in column 4 and its box in column 5.
        const int col = (i / kRows) * 2;
        grid->addWidget(label, i % kRows, col);
        grid->addWidget(box, i % kRows, col + 1);
        txtName_[i] = box;
    }
    // Box columns 1, 3, 5 and 7 share the spare width; label columns 2, 4 and 6 keep at least 24
    // pixels as a gap.
    for (int c = 1; c < 8; c += 2) grid->setColumnStretch(c, 1);
    for (int c = 2; c < 8; c += 2) grid->setColumnMinimumWidth(c, 24);

    auto *note = new QLabel(u"機器名称は１2文字以内で登録してください"_s, this);
    note->setObjectName(u"lblNote"_s);

    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"cmdOK"_s);
    ok->setDefault(true);
    ok->setMinimumWidth(96);
    connect(ok, &QPushButton::clicked, this, &SubDisp_Name::cmdOK_Click);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note);
    bottom->addStretch();
    bottom->addWidget(ok);

    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(8);
    top->addLayout(bottom);

    // The boxes start with whatever UnitNames holds at construction.
    showNames();
}

void SubDisp_Name::showNames() {
    for (int i = 0; i < 32; ++i) txtName_[i]->setText(state_.UnitNames[i].Name);
}

bool SubDisp_Name::storeAndWrite() {
    // The edited names reach the state before the write, so a failed write still leaves them in
    // memory.
    for (int i = 0; i < 32; ++i) state_.UnitNames[i].Name = txtName_[i]->text();
    if (saveUnitNames(state_.UnitNames)) return true;
    services_.prompts.information(u"ファイルに書き込み出来ません。ファイルが開かれていないか確認してください。"_s);
    return false;
}

void SubDisp_Name::cmdOK_Click() {
    // On a failed write the dialog stays open and namesChanged is not emitted.
    if (!storeAndWrite()) return;
    emit namesChanged();
    accept();
}

void SubDisp_Name::NameLoad() {
    if (!QFile::exists(kNameFile)) {
        // Only TsName from the first default record is copied, and it goes to every unit; the Name
        // fields are left untouched.
        const UnitNameRecord defaults = defaultUnitNames()[0];
        for (auto &rec : state_.UnitNames) rec.TsName = defaults.TsName;
        // A failure has been reported; the names in memory carry on.
        storeAndWrite();
    }
    // When loading fails, UnitNames keeps its current contents and the boxes show those.
    if (const auto loaded = loadUnitNames()) {
        state_.UnitNames = loaded->names;
        if (loaded->badRecords > 0)
            services_.prompts.information(
                u"ファイル(ZR7NAME.DAT)の一部が読めませんでした。"
                u"該当する機器の名称は初期値になります。"_s);
    }
    showNames();
    // namesChanged is emitted whether or not the file was read.
    emit namesChanged();
}

}  // namespace zr750
