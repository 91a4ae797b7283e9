/*
 * Implements the choosers with Qt's modal file dialogs and colour dialog. Each answers nullopt
 * when its dialog is cancelled or gives no name, and one shared scripted chooser serves callers
 * that were given none.
 */
#include "platform/Choosers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>

namespace zr750 {

std::optional<QString> DialogChoosers::saveFile(const SaveRequest &r) {
    QFileDialog dlg(parent_, QString(), r.initialFolder, r.filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    // An accepted dialog with no selected name counts as a cancel.
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return files.front();
}

std::optional<QString> DialogChoosers::openFile(const SaveRequest &r) {
    QFileDialog dlg(parent_, QString(), r.initialFolder, r.filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return files.front();
}

std::optional<QColor> DialogChoosers::color(const QColor &initial) {
    const QColor c = QColorDialog::getColor(initial, parent_);
    // getColor gives an invalid colour when the dialog is cancelled, and that becomes nullopt.
    if (!c.isValid()) return std::nullopt;
    return c;
}

Choosers &noChoosers() {
    // One function-local instance is made on first use and shared by every caller; its empty
    // scripts make every choice a cancel.
    static ScriptedChoosers none;
    return none;
}

}  // namespace zr750
