// The output bar graph: clamp, bar width and the stored-only limits.

#include "controls/Colors.h"
#include "controls/MV_BerGraph.h"

#include <QLineEdit>
#include <QTest>

using namespace zr750;
using namespace Qt::StringLiterals;

// Qt test of MV_BerGraph covering the value clamp, the bar width in twips, limits that are only
// stored, the drawn bar and the property bag.
class BarGraphTest : public QObject {
    Q_OBJECT

private slots:
    void newInstance();
    void clampAndWidth_data();
    void clampAndWidth();
    void limitsAreStoredOnly();
    void barIsDrawnToScale();
    void propertyStore();
};

// A fresh graph shows "0" with a 100-twip bar. Its stored limits start at 1050 and -50, the same
// bounds that setMvValue clamps to in the rows below.
void BarGraphTest::newInstance() {
    MV_BerGraph g;
    QCOMPARE(g.Text1->text(), u"0"_s);
    QCOMPARE(g.barTwips(), 100);
    QCOMPARE(g.MaxValue(), int16_t(1050));
    QCOMPARE(g.MinValue(), int16_t(-50));
}

// The rows pin the width as (stored + 50) × 2 twips across -50..1050. For example, 456 gives 506 ×
// 2 = 1012 and 1000 gives 2100. Out-of-range values are clamped first, so 2000 stores 1050 and
// draws the full 2200.
void BarGraphTest::clampAndWidth_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("twips");
    QTest::newRow("-5.0 %: empty") << -50 << -50 << 0;
    QTest::newRow("0 %") << 0 << 0 << 100;
    QTest::newRow("45.6 %") << 456 << 456 << 1012;
    QTest::newRow("100.0 %") << 1000 << 1000 << 2100;
    QTest::newRow("105.0 %: full") << 1050 << 1050 << 2200;
    QTest::newRow("above") << 2000 << 1050 << 2200;
    QTest::newRow("below") << -300 << -50 << 0;
}

void BarGraphTest::clampAndWidth() {
    QFETCH(int, set);
    QFETCH(int, stored);
    QFETCH(int, twips);
    MV_BerGraph g;
    g.setMvValue(set);
    QCOMPARE(int(g.MvValue()), stored);
    // The text shows the clamped value, not the one passed in.
    QCOMPARE(g.Text1->text(), QString::number(stored));
    QCOMPARE(g.barTwips(), twips);
}

// Limits changed through the setters are kept but neither clamp nor scale. The value 900 stays
// above the new maximum of 500, and 0 still draws the default 100 twips.
void BarGraphTest::limitsAreStoredOnly() {
    MV_BerGraph g;
    g.setMaxValue(500);
    g.setMinValue(100);
    g.setMvValue(900);
    QCOMPARE(g.MvValue(), int16_t(900));
    g.setMvValue(0);
    QCOMPARE(g.MvValue(), int16_t(0));
    QCOMPARE(g.barTwips(), 100);
    QCOMPARE(g.MaxValue(), int16_t(500));
}

void BarGraphTest::barIsDrawnToScale() {
    MV_BerGraph g;
    g.resize(537, 44);  // 5 twips a pixel
    g.setMvValue(500);
    const QImage img = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int y = 10;
    // Bar pixels are counted along one row as anything that is not white, black or the window
    // background. The check allows two pixels of slack at the bar's edge.
    int barPixels = 0;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) != Qt::white && img.pixelColor(x, y) != Qt::black &&
            img.pixelColor(x, y) != g.palette().color(QPalette::Window))
            ++barPixels;
    // 50.0 % is 1100 twips of the 2200-twip bar.
    QVERIFY2(std::abs(barPixels - 1100 / 5) <= 2, qPrintable(QString::number(barPixels)));
}

// WriteProperties stores the value clamped to the fixed 1050, not to the MaxValue of 900.
// ReadProperties restores colour, limit, value and text, and an empty bag leaves the defaults.
void BarGraphTest::propertyStore() {
    MV_BerGraph a;
    a.setBackColor(0x00FF00);
    a.setMaxValue(900);
    a.setMvValue(1234);
    QVariantMap bag;
    a.WriteProperties(bag);
    QCOMPARE(bag.value(u"MvValue"_s).toInt(), 1050);
    MV_BerGraph b;
    b.ReadProperties(bag);
    QCOMPARE(b.BackColor(), 0x00FF00u);
    QCOMPARE(b.MaxValue(), int16_t(900));
    QCOMPARE(b.MvValue(), int16_t(1050));
    QCOMPARE(b.Text1->text(), u"1050"_s);
    MV_BerGraph c;
    c.ReadProperties({});
    QCOMPARE(c.MinValue(), int16_t(-50));
    QCOMPARE(c.MvValue(), int16_t(0));
}

QTEST_MAIN(BarGraphTest)
#include "bargraph_qtest.moc"
