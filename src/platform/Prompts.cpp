/*
 * Shows the program's prompts as modal Qt message boxes over the stored parent widget. It maps the
 * program's own icon kinds onto Qt's, and an empty title is replaced by the application name.
 */
#include "platform/Prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace zr750 {

namespace {
QMessageBox::Icon toIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Exclamation: return QMessageBox::Warning;
    case PromptIcon::Critical: return QMessageBox::Critical;
    case PromptIcon::None: break;
    }
    // None shows no icon, and so does any value outside the listed cases.
    return QMessageBox::NoIcon;
}

QString titleOr(const QString &title) { return title.isEmpty() ? QApplication::applicationName() : title; }
}  // namespace

void MessageBoxPrompts::information(const QString &text, const QString &title, PromptIcon icon) {
    QMessageBox box(toIcon(icon), titleOr(title), text, QMessageBox::Ok, parent_);
    box.exec();
}

bool MessageBoxPrompts::question(const QString &text, const QString &title, PromptIcon icon) {
    QMessageBox box(toIcon(icon), titleOr(title), text, QMessageBox::Yes | QMessageBox::No, parent_);
    // Yes is the default button, so Enter answers Yes; any other outcome of exec counts as No.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace zr750
