#pragma once
// A manipulated value (tenths of a percent) shown as a horizontal bar from -5.0 % to 105.0 %.

#include <QColor>
#include <QFont>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>

class QLineEdit;

namespace zr750 {

class MV_BerGraph : public QWidget {
    Q_OBJECT
public:
    static constexpr int16_t kLow = -50;
    static constexpr int16_t kHigh = 1050;
    // Geometry of the bar in twips; the painting scales it to the widget.
    static constexpr int kBackLeft = 240, kBackWidth = 2205, kWidthTwips = 2685;

    static int16_t clampMv(int v);
    // Bar width for a value as Text1 carries it.
    static int barWidthTwips(int mv) { return (mv + 50) * 2; }

    explicit MV_BerGraph(QWidget *parent = nullptr);

    int16_t MvValue();
    void setMvValue(int v);
    int16_t MaxValue() const { return max_; }
    void setMaxValue(int16_t v);
    int16_t MinValue() const { return min_; }
    void setMinValue(int16_t v);
    uint32_t BackColor() const { return back_; }
    void setBackColor(uint32_t v);
    uint32_t ForeColor() const { return fore_; }
    void setForeColor(uint32_t v);
    bool Enabled() const { return enabled_; }
    void setEnabledProperty(bool v);
    int16_t BackStyle() const { return backStyle_; }
    void setBackStyle(int16_t v);
    int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int16_t v);
    QFont Font() const { return font(); }
    void setFontProperty(const QFont &f);
    void Refresh() {}

    // The property store, under the property names.
    void WriteProperties(QVariantMap &bag) const;
    void ReadProperties(const QVariantMap &bag);

    // Width of the drawn bar in twips, as the text box last told it.
    int barTwips() const { return barTwips_; }
    QLineEdit *Text1;

    QSize sizeHint() const override { return {180, 44}; }
    QSize minimumSizeHint() const override { return {120, 36}; }

signals:
    void propertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void showText();
    void textChanged(const QString &t);

    uint32_t back_ = 0, fore_ = 0;
    bool enabled_ = false;
    int16_t backStyle_ = 0, borderStyle_ = 0;
    int16_t max_ = kHigh, min_ = kLow, value_ = 0;
    int barTwips_ = 0;
};

}  // namespace zr750
