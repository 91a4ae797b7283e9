/*
 * Fits one picture onto one printed page. printOrientation picks the orientation and printRect the
 * largest proportional rectangle, and printScaled applies both to a QPrinter. SystemPrinters
 * prints only to a known native printer. ScriptedPrinters runs the same geometry on a fixed page
 * size and records the job instead. noPrinters shares one empty scripted instance.
 */
#include "platform/Printers.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace zr750 {

QPageLayout::Orientation printOrientation(QSizeF picture) {
    return picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QRectF printRect(QSizeF picture, QSizeF page) {
    if (picture.isEmpty() || page.isEmpty()) return {};
    const double r = picture.width() / picture.height();
    // A picture proportionally wider than the page fills its width, otherwise its height:
    // 2000x1000 on a 1000x1000 page gives 1000x500.
    if (r >= page.width() / page.height()) return {0, 0, page.width(), page.width() / r};
    return {0, 0, page.height() * r, page.height()};
}

bool printScaled(QPrinter &printer, const QImage &picture) {
    if (picture.isNull() || picture.size().isEmpty()) return false;
    // The orientation must be set before the job begins.
    printer.setPageOrientation(printOrientation(picture.size()));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF target = printRect(picture.size(), printer.pageRect(QPrinter::DevicePixel).size());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return painter.end();
}

QStringList SystemPrinters::names() const { return QPrinterInfo::availablePrinterNames(); }

QString SystemPrinters::defaultName() const { return QPrinterInfo::defaultPrinterName(); }

bool SystemPrinters::print(const QImage &picture, const QString &printerName) {
    // An unknown name would make Qt print to a PDF file instead of failing.
    if (printerName.isEmpty() || !names().contains(printerName)) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    // A printer Qt cannot use, or one whose output is not native, is refused.
    if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat) return false;
    printer.setDocName(QStringLiteral("ZR-750 monitor"));
    return printScaled(printer, picture);
}

bool ScriptedPrinters::print(const QImage &picture, const QString &printerName) {
    if (fail || !list.contains(printerName) || picture.isNull()) return false;
    const auto orientation = printOrientation(picture.size());
    // The stored page is portrait, so it is swapped for a landscape picture before the target is
    // computed.
    const QSizeF onPage = orientation == QPageLayout::Landscape ? page.transposed() : page;
    jobs.append({printerName, picture.size(), orientation, printRect(picture.size(), onPage)});
    return true;
}

Printers &noPrinters() {
    static ScriptedPrinters none;
    return none;
}

}  // namespace zr750
