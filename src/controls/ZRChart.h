#pragma once
// The trend chart: PV and SV of up to 32 units sampled at a fixed period onto a 9000 × 3800 canvas.

#include "state/AppState.h"
#include "controls/ChartRules.h"
#include "controls/ChartSettingsFile.h"

#include <QGroupBox>
#include <QImage>
#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace zr750 {

class UpDown;

namespace msg {
inline const QString kChartNoChannel = QStringLiteral("チャートを実行するチャンネルが選択されていません");
inline const QString kChartFull = QStringLiteral("チャートを終了してください");
}  // namespace msg

// The drawing surface; keeps its picture so that a repaint is a copy.
class ChartCanvas : public QWidget {
    Q_OBJECT
public:
    ChartCanvas(const ChartSamples &samples, const std::array<int32_t, 64> &colors, QWidget *parent = nullptr);
    // Draws everything again from the samples (after a resize or a clear).
    void render();
    // Draws the latest sample only.
    void drawLatest();
    const QImage &image() const { return image_; }
    QSize sizeHint() const override { return {600, 253}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    // Row of every canvas y and the colours, worked out once per picture rather than per point.
    void prepare();
    void plot(int sample);

    const ChartSamples &samples_;
    const std::array<int32_t, 64> &colors_;
    QImage image_;
    std::vector<int> rowOf_;
    std::array<QRgb, 64> rgb_{};
    int block_ = 1;
};

class ZRChart : public QWidget {
    Q_OBJECT
public:
    ZRChart(ChartSettings &chart, LoggingSettings &logging, const UnitNameTable &names, Services &services,
            QWidget *parent = nullptr);

    // Properties the host sets on every refresh.
    void setPvCaption(int i, const QString &text);
    void setSvCaption(int i, const QString &text);
    void setStatCaption(int i, int16_t status);
    void setChartMaxCh(int n);
    int chartMaxCh() const { return ChartMaxCh; }
    void setCharttime(int32_t ms);
    int32_t charttime() const { return Charttime; }
    void setXScaleLong(bool on);
    void setXScaleShort(bool on);
    bool xScaleLong() const;
    void setXScaleTime(const QString &t);
    // A restored top or bottom is also the last accepted one.
    void setYScaleHigh(const QString &t);
    void setYScaleLow(const QString &t);

    // Methods
    void ScaleSet();
    // The axis labels of ScaleSet alone, before a first start.
    void scaleLabels();
    void text_color_ref();
    void color_set();
    void auto_run();

    // Handlers
    void cmdRUN_Click();
    void cmdStop_Click();
    void cmdChartsel_Click();
    void cmdDev_Click(int k);
    void cmdColor_Click();
    void cmdSelend_Click();
    void timChart_Timer();

    // The host's word that the pushed values are measured ones; a run's first point waits for it.
    std::function<bool()> valuesMeasured;

    int x() const { return x_; }
    const ChartSamples &samples() const { return samples_; }

    ChartCanvas *picCanbus;
    QList<QLabel *> lblYscal, lblXscal, lblName, lblPv, lblSv;
    QGroupBox *frmChartsel;
    QList<QPushButton *> cmdDev;
    QPushButton *cmdSelend, *cmdColor, *cmdChartsel, *cmdRUN, *cmdStop;
    QGroupBox *frmXScale, *frmYScale;
    QRadioButton *optLong, *optShort;
    QLabel *lblChartSpeed, *lblChartitv, *lblSec, *lblHi, *lblLo, *lblSH, *lblSL, *lblMsg;
    UpDown *updChartitv, *updSH, *updSL;
    QTimer *timChart;

private:
    void build();
    void setRunningControls(bool running);
    void updSH_Change();
    void updSL_Change();
    void paintButton(int k);

    ChartSettings &c_;
    LoggingSettings &logging_;
    const UnitNameTable &names_;
    Services &services_;
    ChartRecordWriter writer_;
    std::array<QString, 32> pv_, sv_;
    std::array<int16_t, 32> stat_{};
    int16_t ChartMaxCh = 0;
    int32_t Charttime = 0;
    int x_ = 0;
    int16_t top_ = 400, bottom_ = 0;
    int colorChannel_ = 0;
    int16_t lastTop_, lastBottom_;
    ChartSamples samples_;
};

}  // namespace zr750
