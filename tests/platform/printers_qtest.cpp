// Fit-to-page printing: the page rectangle, a real job into a PDF file, and the system's queues.

#include "platform/Printers.h"

#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zr750;

class PrintersTest : public QObject {
    Q_OBJECT
private slots:
    // Orientation follows the picture: wider than tall is landscape, and a square goes portrait.
    void scaledToThePage_data() {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSizeF>("printed");
        // For 1280 by 800 on a 13699 by 9583 page, scaling to the width by 13699/1280 gives a
        // height of 8561.875, which fits, so the picture takes the full width.
        QTest::newRow("wide window, full width")
            << QSizeF(1280, 800) << QSizeF(13699, 9583) << int(QPageLayout::Landscape) << QSizeF(13699, 8561.875);
        // For 1200 by 1000, scaling to the width would need a height near 11416, more than 9583,
        // so the height decides and the width becomes 1200 × 9.583 = 11499.6.
        QTest::newRow("nearly square, full height")
            << QSizeF(1200, 1000) << QSizeF(13699, 9583) << int(QPageLayout::Landscape) << QSizeF(11499.6, 9583);
        QTest::newRow("tall window") << QSizeF(800, 1280) << QSizeF(9583, 13699) << int(QPageLayout::Portrait)
                                     << QSizeF(8561.875, 13699);
        QTest::newRow("square goes portrait")
            << QSizeF(1000, 1000) << QSizeF(9583, 13699) << int(QPageLayout::Portrait) << QSizeF(9583, 9583);
        QTest::newRow("same proportions, by width")
            << QSizeF(200, 100) << QSizeF(200, 100) << int(QPageLayout::Landscape) << QSizeF(200, 100);
    }
    void scaledToThePage() {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, page);
        QFETCH(int, orientation);
        QFETCH(QSizeF, printed);
        QCOMPARE(int(printOrientation(picture)), orientation);
        const QRectF r = printRect(picture, page);
        QCOMPARE(r.topLeft(), QPointF(0, 0));
        // Sizes are compared within one unit, and the failure message gives the size that
        // printRect returned.
        QVERIFY2(qAbs(r.width() - printed.width()) < 1 && qAbs(r.height() - printed.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(r.width()).arg(r.height())));
    }

    void emptyPictureGivesNothingToPrint() {
        // A picture with no width or no height gives an empty rectangle.
        QVERIFY(printRect(QSizeF(0, 800), QSizeF(100, 100)).isEmpty());
        QVERIFY(printRect(QSizeF(800, 0), QSizeF(100, 100)).isEmpty());
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTemporaryDir dir;
        printer.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
        // A null image prints nothing and returns false, and the PDF file is never created.
        QVERIFY(!printScaled(printer, QImage()));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
    }

    void onePageLandscapePdf() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("window.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QImage picture(1280, 800, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(printScaled(printer, picture));
        // printScaled leaves the printer set to landscape for the wide picture.
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        int pages = 0;
        // Counts the page objects; the lookahead keeps the /Pages tree node out of the count.
        for (auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)")).globalMatch(QString::fromLatin1(pdf));
             it.hasNext(); it.next())
            ++pages;
        QCOMPARE(pages, 1);
    }

    // Only where a print service with a PDF queue is installed (cups and cups-pdf).
    void systemQueues() {
        SystemPrinters printers;
        const QStringList names = printers.names();
        QString pdfQueue;
        // The last queue whose name contains PDF, in any case, is the one used.
        for (const QString &n : names)
            if (n.contains(QStringLiteral("PDF"), Qt::CaseInsensitive)) pdfQueue = n;
        if (pdfQueue.isEmpty()) QSKIP("no PDF print queue installed (cups-pdf); nothing to print to");
        const QString def = printers.defaultName();
        // Either no default queue is set or the default is one of the listed names.
        QVERIFY(def.isEmpty() || names.contains(def));
        QImage picture(640, 400, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(printers.print(picture, pdfQueue));
        // A name that is no queue never turns into a file on disk.
        QVERIFY(!printers.print(picture, pdfQueue + QStringLiteral("-gone")));
    }
};

QTEST_MAIN(PrintersTest)
#include "printers_qtest.moc"
