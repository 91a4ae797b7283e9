/*
 * Lets the operator pick a printer by name from a list that can also be typed into. fill loads the
 * names and the current choice, showOnce runs the dialog once, and choosePrinter repeats showOnce
 * while the typed name matches none of the listed printers. The result passes through
 * state_.PrinterChoice: a list index, -1 for no match, or -2 for cancel.
 */
#include "admin/prnselect.h"

#include "state/AppState.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

prnselect::prnselect(AppState &state, QWidget *parent) : QDialog(parent), state_(state) {
    setObjectName(u"prnselect"_s);
    setWindowTitle(u"プリンター選択"_s);
    setModal(true);

    prnName = new QComboBox(this);
    prnName->setObjectName(u"prnName"_s);
    prnName->setEditable(true);
    // NoInsert keeps typed text out of the list, so the list and printers_ stay index for index.
    prnName->setInsertPolicy(QComboBox::NoInsert);
    prnName->setMinimumWidth(320);
    prnOK = new QPushButton(u"OK"_s, this);
    prnOK->setObjectName(u"prnOK"_s);
    prnOK->setDefault(true);
    prnCancel = new QPushButton(u"Cancel"_s, this);
    prnCancel->setObjectName(u"prnCancel"_s);
    for (QPushButton *b : {prnOK, prnCancel}) b->setMinimumWidth(96);

    // A typed name must match exactly; a near match counts as none.
    connect(prnOK, &QPushButton::clicked, this, [this] {
        // indexOf gives -1 for an unlisted name, which makes choosePrinter show the dialog again.
        state_.PrinterChoice = int16_t(printers_.indexOf(prnName->currentText()));
        accept();
    });
    connect(prnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(prnOK);
    buttons->addWidget(prnCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(prnName);
    top->addSpacing(8);
    top->addLayout(buttons);
}

void prnselect::fill(const QStringList &printers, const QString &current) {
    printers_ = printers;
    prnName->clear();
    prnName->addItems(printers);
    const int i = int(printers.indexOf(current));
    if (i >= 0) prnName->setCurrentIndex(i);
    // setEditText shows the given name even when it is not in the list.
    prnName->setEditText(current);
    // An unlisted current name gives -1 here.
    state_.PrinterChoice = int16_t(i);
}

void prnselect::showOnce() {
    // Anything but OK, an end of the program included, is a cancel.
    state_.PrinterChoice = -2;
    prnName->setFocus();
    // The dialog's return value is not used; PrinterChoice carries the answer.
    runModal();
}

void choosePrinter(prnselect &dialog, AppState &state, const QStringList &printers, const QString &defaultName) {
    if (printers.isEmpty()) return;
    // The list is read afresh each time: queues come and go while the program runs.
    dialog.fill(printers, state.CurrentPrinter.isEmpty() ? defaultName : state.CurrentPrinter);
    // The loop ends on -2 (any cancel) or on a listed index.
    do dialog.showOnce();
    while (state.PrinterChoice == -1);
    // The bounds check leaves CurrentPrinter unchanged on -2.
    if (state.PrinterChoice >= 0 && state.PrinterChoice < printers.size())
        state.CurrentPrinter = printers[state.PrinterChoice];
}

}  // namespace zr750
