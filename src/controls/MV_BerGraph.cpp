/*
 * Shows a value in tenths of a percent as a horizontal bar. setMvValue clamps the value and writes
 * it into the hidden Text1; Text1's textChanged then works out the bar width and repaints only
 * when that width changes, so the bar follows the text box rather than value_ directly. The other
 * properties are only stored and announced through propertyChanged. WriteProperties and
 * ReadProperties carry all of them through a QVariantMap under their property names.
 */
#include "controls/MV_BerGraph.h"

#include "controls/Colors.h"
#include "platform/BasicFormat.h"

#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zr750 {

namespace {
// 0xBBGGRR, as bgr reads it.
constexpr uint32_t kBarColour = 0xC06000;  // dark blue
}  // namespace

// For example 2000 becomes 1050 and -100 becomes -50.
int16_t MV_BerGraph::clampMv(int v) { return int16_t(std::clamp(v, int(kLow), int(kHigh))); }

MV_BerGraph::MV_BerGraph(QWidget *parent) : QWidget(parent), Text1(new QLineEdit(this)) {
    Text1->setObjectName(QStringLiteral("Text1"));
    // Text1 is never shown; it only carries the value to textChanged.
    Text1->hide();
    connect(Text1, &QLineEdit::textChanged, this, &MV_BerGraph::textChanged);
    // Set after the connect so that textChanged runs once: value 0 gives (0 + 50) * 2 = 100 twips.
    Text1->setText(QStringLiteral("0"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int16_t MV_BerGraph::MvValue() {
    // Reading also rewrites Text1 from value_, which puts the bar back in step if Text1's text was
    // changed on its own.
    showText();
    return value_;
}

void MV_BerGraph::setMvValue(int v) {
    value_ = clampMv(v);
    showText();
    emit propertyChanged(QStringLiteral("MvValue"));
}

void MV_BerGraph::showText() { Text1->setText(QString::number(value_)); }

void MV_BerGraph::textChanged(const QString &t) {
    // For example "500" gives (500 + 50) * 2 = 1100 twips, about half of the 2205-twip back.
    const int w = barWidthTwips(int(fmt::Val(t)));
    if (w == barTwips_) return;
    barTwips_ = w;
    update();
}

void MV_BerGraph::setMaxValue(int16_t v) {
    max_ = v;
    emit propertyChanged(QStringLiteral("MaxValue"));
}
void MV_BerGraph::setMinValue(int16_t v) {
    min_ = v;
    emit propertyChanged(QStringLiteral("MinValue"));
}
void MV_BerGraph::setBackColor(uint32_t v) {
    back_ = v;
    emit propertyChanged(QStringLiteral("BackColor"));
}
void MV_BerGraph::setForeColor(uint32_t v) {
    fore_ = v;
    emit propertyChanged(QStringLiteral("ForeColor"));
}
void MV_BerGraph::setEnabledProperty(bool v) {
    enabled_ = v;
    emit propertyChanged(QStringLiteral("Enabled"));
}
void MV_BerGraph::setBackStyle(int16_t v) {
    backStyle_ = v;
    emit propertyChanged(QStringLiteral("BackStyle"));
}
void MV_BerGraph::setBorderStyle(int16_t v) {
    borderStyle_ = v;
    emit propertyChanged(QStringLiteral("BorderStyle"));
}
void MV_BerGraph::setFontProperty(const QFont &f) {
    setFont(f);
    emit propertyChanged(QStringLiteral("Font"));
}

void MV_BerGraph::WriteProperties(QVariantMap &bag) const {
    bag[QStringLiteral("BackColor")] = back_;
    bag[QStringLiteral("ForeColor")] = fore_;
    bag[QStringLiteral("Enabled")] = enabled_;
    bag[QStringLiteral("Font")] = font();
    bag[QStringLiteral("BackStyle")] = backStyle_;
    bag[QStringLiteral("BorderStyle")] = borderStyle_;
    bag[QStringLiteral("MaxValue")] = max_;
    bag[QStringLiteral("MinValue")] = min_;
    bag[QStringLiteral("MvValue")] = value_;
}

void MV_BerGraph::ReadProperties(const QVariantMap &bag) {
    auto get = [&](const char *name, const QVariant &def) { return bag.value(QString::fromLatin1(name), def); };
    // Missing keys take the given defaults; MaxValue and MinValue fall back to the clamp limits.
    // No propertyChanged is emitted while reading.
    back_ = get("BackColor", 0u).toUInt();
    fore_ = get("ForeColor", 0u).toUInt();
    enabled_ = get("Enabled", false).toBool();
    setFont(get("Font", font()).value<QFont>());
    backStyle_ = int16_t(get("BackStyle", 0).toInt());
    borderStyle_ = int16_t(get("BorderStyle", 0).toInt());
    max_ = int16_t(get("MaxValue", int(kHigh)).toInt());
    min_ = int16_t(get("MinValue", int(kLow)).toInt());
    // Clamped as in setMvValue, then pushed through Text1 so the bar width follows.
    value_ = clampMv(get("MvValue", 0).toInt());
    showText();
}

void MV_BerGraph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Twips to pixels: a widget 537 px wide gives 0.2, so the back starts at 48 px and is 441 px
    // wide.
    const double sx = double(width()) / kWidthTwips;
    const int fontPx = QFontMetrics(font()).height();
    // The bar keeps its twip proportions horizontally; vertically it takes what the scale text leaves.
    const double barH = std::max(8, height() - fontPx - 8);
    const QRectF back(kBackLeft * sx, 1, kBackWidth * sx, barH);
    p.fillRect(back, Qt::white);
    // Clamped to the back: 1050 gives 2200 twips, -50 gives 0 and no bar is drawn.
    const double bw = std::clamp(barTwips_, 0, kBackWidth) * sx;
    // Inset by one pixel at the top and bottom so the outline stays visible.
    if (bw > 0) p.fillRect(QRectF(back.left(), back.top() + 1, bw, back.height() - 2), bgr(kBarColour));
    p.setPen(Qt::black);
    p.drawRect(back);
    const double tickTop = back.bottom();
    for (int pct : {0, 50, 100}) {
        // Percent times 10 gives tenths: 0, 50 and 100 % land at 100, 1100 and 2100 twips to the
        // right of kBackLeft.
        const double x = (kBackLeft + barWidthTwips(pct * 10)) * sx;
        p.drawLine(QPointF(x, tickTop), QPointF(x, tickTop + 4));
        const QString t = QString::number(pct);
        // A 60 px box centred on the tick holds the label.
        const QRectF tr(x - 30, tickTop + 4, 60, fontPx + 2);
        p.drawText(tr, Qt::AlignHCenter | Qt::AlignTop, t);
    }
}

}  // namespace zr750
