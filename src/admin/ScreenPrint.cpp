/*
 * Picks the printer for a window print and sends a grabbed image of the window to it, showing one
 * message when any step fails.
 */
#include "admin/ScreenPrint.h"

#include "state/AppState.h"
#include "platform/Printers.h"
#include "platform/Prompts.h"

#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace zr750 {

QString printerForPrint(const QString &current, const QString &defaultName, const QStringList &installed) {
    const QString name = current.isEmpty() ? defaultName : current;
    // A name not in the installed list gives an empty result, which printWindow treats as a
    // failure.
    return installed.contains(name) ? name : QString();
}

bool printWindow(QWidget &window, const AppState &state, Services &services) {
    const QImage picture = window.grab().toImage();
    Printers &printers = services.printers;
    const QString name = printerForPrint(state.CurrentPrinter, printers.defaultName(), printers.names());
    const bool printed =
        !picture.isNull() && !picture.size().isEmpty() && !name.isEmpty() && printers.print(picture, name);
    if (!printed) services.prompts.information(msg::kPrintFailed);
    return printed;
}

}  // namespace zr750
