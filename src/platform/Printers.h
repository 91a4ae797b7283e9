#pragma once
// The system's printers: their names, and printing one picture on one of them. Tests use the
// scripted one, which never reaches a real print queue.

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPrinter;

namespace zr750 {

// Landscape when wider than high; a square goes portrait.
QPageLayout::Orientation printOrientation(QSizeF picture);
// As large as the page allows, proportions kept, from the top left corner. Empty for an empty picture.
QRectF printRect(QSizeF picture, QSizeF page);
// Sets the orientation, then paints the picture scaled to the page on `printer` (one page).
// False when the printer refuses to start or to finish the job.
bool printScaled(QPrinter &printer, const QImage &picture);

class Printers {
public:
    virtual ~Printers() = default;
    // Device names in the system's order.
    virtual QStringList names() const = 0;
    // The system's default printer; empty when there is none.
    virtual QString defaultName() const = 0;
    // One job of one page on the named printer; false on any failure.
    virtual bool print(const QImage &picture, const QString &printerName) = 0;
};

// The print service of the system (CUPS on Linux).
class SystemPrinters : public Printers {
public:
    QStringList names() const override;
    QString defaultName() const override;
    bool print(const QImage &picture, const QString &printerName) override;
};

// A fixed list of printers; records every job instead of printing.
class ScriptedPrinters : public Printers {
public:
    struct Job {
        QString printer;
        QSize picture;
        QPageLayout::Orientation orientation;
        QRectF target;  // on the page size below
    };
    QStringList list;
    QString defaultPrinter;
    bool fail = false;
    QSizeF page{9583, 13699};  // portrait A4 at 1200 dpi
    QList<Job> jobs;

    QStringList names() const override { return list; }
    QString defaultName() const override { return defaultPrinter; }
    bool print(const QImage &picture, const QString &printerName) override;
};

// No printers at all: what a program gets that was handed none.
Printers &noPrinters();

}  // namespace zr750
