// Every window carries the program's icon and opens inside the screen's available area.

#include "app/ProgramWindows.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

using namespace zr750;
using namespace Qt::StringLiterals;

class ProgramWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpProgramWindows(*qApp); }

    void placeOfAWindow_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("expected");
        // The two available areas the rows are fitted into: a 1366×768 screen and a 1680×1050 one.
        const QRect small(0, 0, 1366, 768), large(0, 0, 1680, 1050);
        // The frame is taken as 4 px, with a 32 px title bar.
        QTest::newRow("inside: kept") << QRect(100, 100, 400, 300) << QSize() << small << true << QRect()
                                      << QRect(100, 100, 400, 300);
        // The frame's bottom has to end at 1050, so y = 1050 − 760 − 4 = 286, and x moves from 0
        // to 4 to clear the left frame.
        QTest::newRow("below the edge: moved up")
            << QRect(0, 400, 1240, 760) << QSize(600, 400) << large << true << QRect() << QRect(4, 286, 1240, 760);
        // 800 px does not fit under a 32 px title bar on 768, so the height becomes 768 − 32 − 4 =
        // 732, which is still above the 400 px minimum.
        QTest::newRow("too high: made smaller")
            << QRect(0, 0, 1280, 800) << QSize(600, 400) << small << true << QRect() << QRect(4, 32, 1280, 732);
        // The 800 px minimum height is more than 732, so the height stays 800 with the title bar
        // at y = 32, while the width still shrinks to 1366 − 8 = 1358.
        QTest::newRow("cannot shrink: title bar kept")
            << QRect(0, 0, 1400, 900) << QSize(1300, 800) << small << true << QRect() << QRect(4, 32, 1358, 800);
        // With the frame counted, (1366 − 408) / 2 + 4 = 483 and (768 − 336) / 2 + 32 = 248.
        QTest::newRow("no place yet: centred on the screen")
            << QRect(0, 0, 400, 300) << QSize() << small << false << QRect() << QRect(483, 248, 400, 300);
        // The expected place centres the 400×300 rectangle on the parent's rectangle: 200 + (800 −
        // 400) / 2 = 400 and 100 + (600 − 300) / 2 = 250.
        QTest::newRow("no place yet: centred on its parent") << QRect(0, 0, 400, 300) << QSize() << small << false
                                                             << QRect(200, 100, 800, 600) << QRect(400, 250, 400, 300);
    }
    void placeOfAWindow() {
        QFETCH(QRect, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QRect, available);
        QFETCH(bool, placed);
        QFETCH(QRect, over);
        QFETCH(QRect, expected);
        QCOMPARE(fittedGeometry(wanted, minimum, available, QMargins(4, 32, 4, 4), placed, over), expected);
    }

    // The test's screen is small: a window made for a large one opens within it, icon included.
    void aShownWindowFitsAndCarriesTheIcon() {
        QVERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(!QIcon(QString::fromLatin1(kProgramIcon)).pixmap(48).isNull());
        QMainWindow w;
        w.setCentralWidget(new QLabel(u"設定"_s));
        w.resize(1240, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect available = w.screen()->availableGeometry();
        QVERIFY2(available.contains(w.geometry()),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
        QVERIFY(!w.windowIcon().pixmap(32).isNull());
        // Moved off the screen by hand, it comes back when shown again.
        w.hide();
        w.move(available.right() - 10, available.bottom() - 10);
        // The check comes right after show with no wait, so the window must already be back on the
        // screen when show returns.
        w.show();
        QVERIFY(available.contains(w.geometry()));
    }
};

QTEST_MAIN(ProgramWindowsTest)
#include "program_windows_qtest.moc"
