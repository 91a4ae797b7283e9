#pragma once
// Printing a picture of a window on the printer chosen for this run.

#include <QString>

class QWidget;

namespace zr750 {

struct AppState;
struct Services;

namespace msg {
inline const QString kPrintFailed = QStringLiteral("印刷できませんでした。プリンタを確認してください。");
}

// The printer a print goes to: the chosen one, else the system's default; empty when that is no
// installed printer.
QString printerForPrint(const QString &current, const QString &defaultName, const QStringList &installed);

// Grabs the window (menu bar included, nothing that overlaps it) and prints it scaled to the page.
// A failure is reported once; true when the job was handed to the printer.
bool printWindow(QWidget &window, const AppState &state, Services &services);

}  // namespace zr750
