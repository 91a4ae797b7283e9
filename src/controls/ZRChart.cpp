/*
 * Shows a trend chart of up to 32 PV and 32 SV channels. ZRChart holds the settings by reference,
 * the PV and SV captions set from outside, and a ChartSamples run. Each timChart tick turns the
 * captions of the enabled channels into canvas rows with chartY, stores them as the next sample
 * and has ChartCanvas draw that column. ChartCanvas keeps an off-screen image: render redraws the
 * grid and every sample, and drawLatest adds one sample. A control change writes its own record at
 * once through ChartRecordWriter. cmdRUN_Click resets the samples and the scale before the first
 * tick.
 */
#include "controls/ZRChart.h"

#include "controls/Colors.h"
#include "controls/UpDown.h"
#include "platform/BasicFormat.h"
#include "platform/Choosers.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zr750 {

namespace {
// Record numbers in the chart file, as chartRecord lays them out.
constexpr int kRecLongMode = 65, kRecPeriod = 66, kRecHigh = 67, kRecLow = 68, kRecFirstFlag = 69, kRecLastFlag = 132,
              kRecRunning = 133;
// Tested against stat_[i] at each tick.
constexpr int kStatusNoSv = 32;  // bit value of the status word: the SV point is left out

QLabel *named(const QString &name, const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
QLabel *valueLabel(const QString &name, const QString &text, QWidget *parent) {
    QLabel *l = named(name, text, parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(40);
    return l;
}
// For example indexed("lblPv", 3) gives "lblPv_3".
QString indexed(const char *name, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i); }
// Text that does not convert to an int16 gives 0.
int labelInt(const QLabel *l) { return int(fmt::toInt16(fmt::Val(l->text())).value_or(0)); }
}  // namespace

ChartCanvas::ChartCanvas(const ChartSamples &samples, const std::array<int32_t, 64> &colors, QWidget *parent)
    : QWidget(parent), samples_(samples), colors_(colors) {
    setObjectName(QStringLiteral("picCanbus"));
    setMinimumSize(300, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // paintEvent covers the whole widget itself, either from the image or with white.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartCanvas::render() {
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels, at least 1 × 1: 400 × 200 at a ratio of 1.5 gives 600 × 300.
    const QSize px(std::max(1, int(std::lround(width() * dpr))), std::max(1, int(std::lround(height() * dpr))));
    // Reallocated only when the size changes; otherwise the image is reused and refilled.
    if (image_.size() != px) image_ = QImage(px, QImage::Format_RGB32);
    image_.setDevicePixelRatio(dpr);
    image_.fill(Qt::white);
    prepare();
    const QRgb grid = bgr(colors::Grey).rgb();
    // Grid lines at a quarter, a half and three quarters of the 3800-unit height.
    for (int y : {950, 1900, 2850}) {
        const int row = rowOf_[size_t(y)];
        // Each line is block_ device pixels thick, cut off at the image's last row.
        for (int r = row; r < std::min(row + block_, image_.height()); ++r) {
            auto *line = reinterpret_cast<QRgb *>(image_.scanLine(r));
            std::fill(line, line + image_.width(), grid);
        }
    }
    // Replays every stored sample, so a resize or rescale redraws the whole run.
    for (int s = 0; s < samples_.count(); ++s) plot(s);
    update();
}

void ChartCanvas::prepare() {
    const qreal dpr = image_.devicePixelRatio();
    // block_ is one logical pixel in device pixels, at least 1: a ratio of 2 draws 2 × 2 blocks.
    block_ = std::max(1, int(std::lround(dpr)));
    rowOf_.resize(kCanvasHeight + 1);
    // A row for each canvas y from 0 to 3800, taken from the logical height and then scaled:
    // height 200 and y 1900 give row 100, device row 200 at a ratio of 2. plot needs this table
    // filled first.
    for (int y = 0; y <= kCanvasHeight; ++y) rowOf_[size_t(y)] = int(chartRow(y, height()) * dpr);
    // Colours are converted once per prepare, not once per point.
    for (int ch = 0; ch < kChartChannels; ++ch) rgb_[size_t(ch)] = bgr(uint32_t(colors_[size_t(ch)])).rgb();
}

void ChartCanvas::drawLatest() {
    if (samples_.count() == 0) return;
    prepare();  // colours may have changed since the last picture
    plot(samples_.count() - 1);
    // Only the newest column changes, so only its one-pixel-wide logical column is repainted.
    const int col = chartColumn(samples_.x(samples_.count() - 1), width());
    update(QRect(col, 0, 1, height()));
}

void ChartCanvas::plot(int s) {
    if (image_.isNull()) return;
    // Logical column scaled to device pixels; a column beyond the image is skipped.
    const int col = int(chartColumn(samples_.x(s), width()) * image_.devicePixelRatio());
    if (col >= image_.width()) return;
    const int cols = std::min(block_, image_.width() - col);
    // Stride in pixels, not bytes, because bits points at QRgb.
    const qsizetype stride = image_.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *const bits = reinterpret_cast<QRgb *>(image_.bits()) + col;
    const int h = image_.height();
    // Later channels on top: PV 0, SV 0, PV 1, SV 1, …
    for (int i = 0; i < 32; ++i) {
        for (int ch : {i, 32 + i}) {
            const int16_t y = samples_.at(s, ch);
            // kNone (-1) and any row outside 0..3800 leave no point.
            if (y < 0 || y > kCanvasHeight) continue;
            const QRgb c = rgb_[size_t(ch)];
            const int row = rowOf_[size_t(y)];
            for (int r = row; r < std::min(row + block_, h); ++r) std::fill_n(bits + r * stride, cols, c);
        }
    }
}

void ChartCanvas::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    // Before the first render there is no image to copy.
    if (image_.isNull()) p.fillRect(rect(), Qt::white);
    else
        p.drawImage(e->rect(), image_,
                    QRectF(QPointF(e->rect().topLeft()) * image_.devicePixelRatio(),
                           QSizeF(e->rect().size()) * image_.devicePixelRatio()));
}

// The image size and the row table both depend on the widget size, so a resize re-renders
// everything.
void ChartCanvas::resizeEvent(QResizeEvent *) { render(); }

// writer_ holds references to the same settings, so each write saves the values as they stand.
ZRChart::ZRChart(ChartSettings &chart, LoggingSettings &logging, const UnitNameTable &names, Services &services,
                 QWidget *parent)
    : QWidget(parent),
      c_(chart),
      logging_(logging),
      names_(names),
      services_(services),
      writer_(chart, logging, services.prompts),
      lastTop_(int16_t(chart.ChartHigh)),
      lastBottom_(int16_t(chart.ChartLow)) {
    setObjectName(QStringLiteral("ZRChart1"));
    pv_.fill(QStringLiteral("0"));
    sv_.fill(QStringLiteral("0"));
    build();
    // No channel rows or buttons are shown until the caller sets a count.
    setChartMaxCh(0);
}

void ZRChart::build() {
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);

    // Canvas with its axis labels; the channel selection takes the canvas's place while it is open.
    auto *plotArea = new QWidget(this);
    auto *grid = new QGridLayout(plotArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    auto *yAxis = new QVBoxLayout;
    for (int k = 0; k < 3; ++k) {
        QLabel *l = named(indexed("lblYscal", k), QString(), plotArea);
        // Top, middle and bottom, in the order yScaleLabels returns them, spread evenly beside the
        // canvas.
        l->setAlignment(Qt::AlignRight | (k == 0 ? Qt::AlignTop : k == 1 ? Qt::AlignVCenter : Qt::AlignBottom));
        l->setMinimumWidth(40);
        lblYscal << l;
        yAxis->addWidget(l, 1);
    }
    grid->addLayout(yAxis, 0, 0);

    auto *stackHost = new QWidget(plotArea);
    auto *stack = new QStackedLayout(stackHost);
    // The canvas reads samples_ and c_.ChartColor by reference, so it sees every change without a
    // copy.
    picCanbus = new ChartCanvas(samples_, c_.ChartColor, stackHost);
    stack->addWidget(picCanbus);
    frmChartsel = new QGroupBox(QStringLiteral("チャートを実行するチャンネル選択"), stackHost);
    frmChartsel->setObjectName(QStringLiteral("frmChartsel"));
    auto *sel = new QGridLayout(frmChartsel);
    sel->setSpacing(1);
    sel->addWidget(new QLabel(QStringLiteral("PVチャート選択"), frmChartsel), 0, 0, 1, 8);
    sel->addWidget(new QLabel(QStringLiteral("SVチャート選択"), frmChartsel), 5, 0, 1, 8);
    for (int k = 0; k < kChartChannels; ++k) {
        auto *b = new QPushButton(frmChartsel);
        b->setObjectName(indexed("cmdDev", k));
        b->setCheckable(true);
        b->setMinimumWidth(60);
        const int i = k % 32;
        // PV buttons 0..31 take rows 1..4 and SV buttons 32..63 rows 6..9, eight to a row: k = 45
        // gives i = 13, row 7, column 5.
        sel->addWidget(b, (k < 32 ? 1 : 6) + i / 8, i % 8);
        connect(b, &QPushButton::clicked, this, [this, k] { cmdDev_Click(k); });
        cmdDev << b;
    }
    cmdColor = new QPushButton(QStringLiteral("記録色の変更を行いたい機器番号を選択してからこのボタンを押して下さい。"),
                               frmChartsel);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    cmdSelend = new QPushButton(QStringLiteral("選択終了"), frmChartsel);
    cmdSelend->setObjectName(QStringLiteral("cmdSelend"));
    sel->addWidget(cmdColor, 10, 0, 1, 6);
    sel->addWidget(cmdSelend, 10, 6, 1, 2);
    sel->setRowStretch(11, 1);
    stack->addWidget(frmChartsel);
    grid->addWidget(stackHost, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    auto *xAxis = new QHBoxLayout;
    for (int k = 0; k <= 10; ++k) {
        QLabel *l = named(indexed("lblXscal", k), QString(), plotArea);
        l->setAlignment(k == 0 ? Qt::AlignLeft : k == 10 ? Qt::AlignRight : Qt::AlignHCenter);
        lblXscal << l;
        // Weights 1, 2 × 9, 1 (20 in all) put the centre of label k at k tenths of the width, and
        // the end labels sit at the edges.
        xAxis->addWidget(l, k == 0 || k == 10 ? 1 : 2);
    }
    lblXscal << named(indexed("lblXscal", 11), QStringLiteral("分"), plotArea);
    xAxis->addWidget(lblXscal.back());
    grid->addLayout(xAxis, 1, 1);
    outer->addWidget(plotArea, 3);

    // Current values in the trace colours.
    auto *valuesBox = new QWidget(this);
    auto *values = new QGridLayout(valuesBox);
    values->setContentsMargins(0, 0, 0, 0);
    values->setHorizontalSpacing(3);
    values->setVerticalSpacing(0);
    for (int i = 0; i < 32; ++i) {
        const int row = i % 16, col = (i / 16) * 2;
        lblName << named(indexed("lblName", i), QString(), valuesBox);
        lblPv << valueLabel(indexed("lblPv", i), QStringLiteral("0"), valuesBox);
        lblSv << valueLabel(indexed("lblSv", i), QStringLiteral("0"), valuesBox);
        values->addWidget(lblName[i], row, col);
        auto *pair = new QHBoxLayout;
        pair->setSpacing(1);
        pair->addWidget(lblPv[i]);
        pair->addWidget(lblSv[i]);
        values->addLayout(pair, row, col + 1);
    }
    values->setRowStretch(16, 1);
    outer->addWidget(valuesBox, 0);

    // Time base, scale and the run buttons.
    auto *side = new QVBoxLayout;
    frmXScale = new QGroupBox(QStringLiteral("X 軸"), this);
    frmXScale->setObjectName(QStringLiteral("frmXScale"));
    auto *xl = new QGridLayout(frmXScale);
    optLong = new QRadioButton(QStringLiteral("9000サンプル"), frmXScale);
    optLong->setObjectName(QStringLiteral("optLong"));
    optShort = new QRadioButton(QStringLiteral("600サンプル"), frmXScale);
    optShort->setObjectName(QStringLiteral("optShort"));
    // Long mode is checked at first.
    optLong->setChecked(true);
    lblChartSpeed = named(QStringLiteral("lblChartSpeed"), QStringLiteral("記録周期"), frmXScale);
    lblChartitv = valueLabel(QStringLiteral("lblChartitv"), QStringLiteral("5"), frmXScale);
    lblSec = named(QStringLiteral("lblSec"), QStringLiteral("(秒)"), frmXScale);
    updChartitv = new UpDown(frmXScale);
    updChartitv->setObjectName(QStringLiteral("updChartitv"));
    // 1..60 s, the range the loader accepts.
    updChartitv->setRange(1, 60);
    updChartitv->setValue(5);
    xl->addWidget(optLong, 0, 0, 1, 4);
    xl->addWidget(optShort, 1, 0, 1, 4);
    xl->addWidget(lblChartSpeed, 2, 0);
    xl->addWidget(lblChartitv, 2, 1);
    xl->addWidget(updChartitv, 2, 2);
    xl->addWidget(lblSec, 2, 3);
    side->addWidget(frmXScale);

    frmYScale = new QGroupBox(QStringLiteral("Y 軸"), this);
    frmYScale->setObjectName(QStringLiteral("frmYScale"));
    auto *yl = new QGridLayout(frmYScale);
    lblHi = named(QStringLiteral("lblHi"), QStringLiteral("上限値"), frmYScale);
    lblLo = named(QStringLiteral("lblLo"), QStringLiteral("下限値"), frmYScale);
    lblSH = valueLabel(QStringLiteral("lblSH"), QStringLiteral("400"), frmYScale);
    lblSL = valueLabel(QStringLiteral("lblSL"), QStringLiteral("0"), frmYScale);
    updSH = new UpDown(frmYScale);
    updSH->setObjectName(QStringLiteral("updSH"));
    updSL = new UpDown(frmYScale);
    updSL->setObjectName(QStringLiteral("updSL"));
    for (UpDown *u : {updSH, updSL}) {
        // −200..2000 in steps of 50.
        u->setRange(-200, 2000);
        u->setSingleStep(50);
    }
    updSH->setValue(400);
    updSL->setValue(0);
    yl->addWidget(lblHi, 0, 0);
    yl->addWidget(lblSH, 0, 1);
    yl->addWidget(updSH, 0, 2);
    yl->addWidget(lblLo, 1, 0);
    yl->addWidget(lblSL, 1, 1);
    yl->addWidget(updSL, 1, 2);
    side->addWidget(frmYScale);

    cmdChartsel = new QPushButton(QStringLiteral("チャートを実行する項目とチャンネルを選択します｡"), this);
    cmdChartsel->setObjectName(QStringLiteral("cmdChartsel"));
    cmdChartsel->setStyleSheet(QStringLiteral("text-align: left; padding: 2px;"));
    cmdChartsel->setMaximumWidth(220);
    // The label is made from the button's text before that text is cleared below; it ignores the
    // mouse so clicks reach the button.
    auto *chartselText = new QLabel(cmdChartsel->text(), cmdChartsel);
    chartselText->setWordWrap(true);
    chartselText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chartselLay = new QVBoxLayout(cmdChartsel);
    chartselLay->setContentsMargins(4, 2, 4, 2);
    chartselLay->addWidget(chartselText);
    cmdChartsel->setMinimumHeight(40);
    side->addWidget(cmdChartsel);
    auto *runRow = new QHBoxLayout;
    cmdRUN = new QPushButton(QStringLiteral("開始"), this);
    cmdRUN->setObjectName(QStringLiteral("cmdRUN"));
    cmdStop = new QPushButton(QStringLiteral("停止"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    runRow->addWidget(cmdRUN);
    runRow->addWidget(cmdStop);
    side->addLayout(runRow);
    lblMsg = named(QStringLiteral("lblMsg"), QStringLiteral("ﾁｬｰﾄ 待機中"), this);
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setFrameShape(QFrame::Panel);
    lblMsg->setFrameShadow(QFrame::Sunken);
    side->addWidget(lblMsg);
    side->addStretch();
    outer->addLayout(side);
    // The button's own text is drawn by the wrapping label inside it.
    cmdChartsel->setText(QString());
    // The text stays available as the accessible name once the button's text is empty.
    cmdChartsel->setAccessibleName(chartselText->text());

    timChart = new QTimer(this);
    timChart->setObjectName(QStringLiteral("timChart"));

    connect(timChart, &QTimer::timeout, this, &ZRChart::timChart_Timer);
    connect(cmdRUN, &QPushButton::clicked, this, &ZRChart::cmdRUN_Click);
    connect(cmdStop, &QPushButton::clicked, this, &ZRChart::cmdStop_Click);
    connect(cmdChartsel, &QPushButton::clicked, this, &ZRChart::cmdChartsel_Click);
    connect(cmdColor, &QPushButton::clicked, this, &ZRChart::cmdColor_Click);
    connect(cmdSelend, &QPushButton::clicked, this, &ZRChart::cmdSelend_Click);
    // Connected to clicked, not toggled, so only the user's click writes record 65; setXScaleLong
    // writes nothing.
    connect(optLong, &QRadioButton::clicked, this, [this] {
        c_.ChartLongMode = 1;
        writer_.write(kRecLongMode);
    });
    connect(optShort, &QRadioButton::clicked, this, [this] {
        c_.ChartLongMode = 0;
        writer_.write(kRecLongMode);
    });
    // Each step updates the label, the setting and record 66 together.
    connect(updChartitv, &UpDown::valueChanged, this, [this](int v) {
        lblChartitv->setNum(v);
        c_.ChartPeriod = v;
        writer_.write(kRecPeriod);
    });
    // The label is set first because updSH_Change reads the labels, not the stepper.
    connect(updSH, &UpDown::valueChanged, this, [this](int v) {
        lblSH->setNum(v);
        updSH_Change();
    });
    connect(updSL, &UpDown::valueChanged, this, [this](int v) {
        lblSL->setNum(v);
        updSL_Change();
    });
}

void ZRChart::setPvCaption(int i, const QString &text) {
    // Indexes outside 0..31 are ignored.
    if (i < 0 || i >= 32) return;
    // The text is kept in pv_ for the next tick, which reads it as a number.
    pv_[i] = text;
    lblPv[i]->setText(text);
}

void ZRChart::setSvCaption(int i, const QString &text) {
    if (i < 0 || i >= 32) return;
    sv_[i] = text;
    lblSv[i]->setText(text);
}

void ZRChart::setStatCaption(int i, int16_t status) {
    // The status is only consulted for the SV bit at each tick.
    if (i >= 0 && i < 32) stat_[i] = status;
}

void ZRChart::setChartMaxCh(int n) {
    // For example 40 becomes 32.
    ChartMaxCh = int16_t(std::clamp(n, 0, 32));
    for (int i = 0; i < 32; ++i) {
        const bool shown = i < ChartMaxCh;
        // Channels beyond the count lose their values, name and both selection buttons; the tick
        // loop also stops at ChartMaxCh.
        for (QWidget *w :
             {static_cast<QWidget *>(lblPv[i]), static_cast<QWidget *>(lblSv[i]), static_cast<QWidget *>(lblName[i]),
              static_cast<QWidget *>(cmdDev[i]), static_cast<QWidget *>(cmdDev[32 + i])})
            w->setVisible(shown);
        if (!shown) continue;
        // names_ is read at indexes 0..ChartMaxCh − 1.
        lblName[i]->setText(names_[i].Name);
        cmdDev[i]->setText(names_[i].Name);
        cmdDev[32 + i]->setText(names_[i].Name);
    }
}

void ZRChart::setCharttime(int32_t ms) {
    // Charttime keeps the requested milliseconds even when the timer runs at 1000.
    Charttime = ms;
    // A period under a second would keep the event loop busy for nothing.
    timChart->setInterval(std::max(1000, ms));
}

void ZRChart::setXScaleLong(bool on) {
    // Sets both radio buttons; no clicked signal follows, so nothing is written.
    optLong->setChecked(on);
    optShort->setChecked(!on);
}
void ZRChart::setXScaleShort(bool on) { setXScaleLong(!on); }
bool ZRChart::xScaleLong() const { return optLong->isChecked(); }

void ZRChart::setXScaleTime(const QString &t) {
    lblChartitv->setText(t);
    // The blocker keeps the stepper from writing record 66; text that is not a number gives 0,
    // which the range raises to 1.
    const QSignalBlocker block(updChartitv);
    updChartitv->setValue(labelInt(lblChartitv));
}

void ZRChart::setYScaleHigh(const QString &t) {
    lblSH->setText(t);
    // Taken as the new fallback without checking it against the low end.
    lastTop_ = int16_t(labelInt(lblSH));
    const QSignalBlocker block(updSH);
    updSH->setValue(lastTop_);
}

void ZRChart::setYScaleLow(const QString &t) {
    lblSL->setText(t);
    lastBottom_ = int16_t(labelInt(lblSL));
    const QSignalBlocker block(updSL);
    updSL->setValue(lastBottom_);
}

void ZRChart::scaleLabels() {
    // top_ and bottom_ are read only here, so every tick uses the scale as it was when ScaleSet
    // last ran.
    top_ = int16_t(labelInt(lblSH));
    bottom_ = int16_t(labelInt(lblSL));
    const QStringList y = yScaleLabels(top_, bottom_);
    for (int k = 0; k < 3; ++k) lblYscal[k]->setText(y[k]);
    // Period at least 1: long mode at 5 s gives 900 × 5 / 60 = 75 min at the first tenth; short
    // mode at 5 s gives 60 × 5 / 60 = 5 min.
    const QStringList x = xScaleLabels(xScaleLong(), std::max(1, labelInt(lblChartitv)));
    for (int k = 0; k <= 10; ++k) lblXscal[k]->setText(x[k]);
}

void ZRChart::ScaleSet() {
    scaleLabels();
    picCanbus->render();  // the grid lines come with the picture
}

void ZRChart::text_color_ref() {
    for (int i = 0; i < 32; ++i) {
        // PV labels take colours 0..31, SV labels colours 32..63.
        lblPv[i]->setStyleSheet(QStringLiteral("color: %1;").arg(bgr(uint32_t(c_.ChartColor[i])).name()));
        lblSv[i]->setStyleSheet(QStringLiteral("color: %1;").arg(bgr(uint32_t(c_.ChartColor[32 + i])).name()));
    }
}

void ZRChart::paintButton(int k) {
    QPushButton *b = cmdDev[k];
    const bool on = c_.ChartChannelOn[k] != 0;
    // Signals are blocked while the check state is set.
    const QSignalBlocker block(b);
    b->setChecked(on);
    // A channel that is off loses its colour; one that is on shows it with text picked by
    // lightness: black 0x000000 gets white text, white 0xFFFFFF gets black.
    if (!on) {
        b->setStyleSheet(QString());
        return;
    }
    const QColor col = bgr(uint32_t(c_.ChartColor[k]));
    b->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                         .arg(col.name(), col.lightness() < 128 ? QStringLiteral("white") : QStringLiteral("black")));
}

void ZRChart::color_set() {
    for (int k = 0; k < kChartChannels; ++k) paintButton(k);
    text_color_ref();
}

void ZRChart::auto_run() {
    // Cleared first because cmdRUN_Click refuses to start while the flag is set; this lets a run
    // restored from the file start again.
    c_.ChartRunning = 0;
    cmdRUN_Click();
}

void ZRChart::setRunningControls(bool running) {
    // Disabled while running; cmdStop is left as it is.
    for (QWidget *w : {static_cast<QWidget *>(cmdChartsel), static_cast<QWidget *>(frmXScale),
                       static_cast<QWidget *>(frmYScale), static_cast<QWidget *>(frmChartsel)})
        w->setEnabled(!running);
    cmdRUN->setEnabled(!running);
    lblMsg->setText(running ? QStringLiteral("ﾁｬｰﾄ 実行中") : QStringLiteral("ﾁｬｰﾄ 待機中"));
}

void ZRChart::cmdRUN_Click() {
    if (c_.ChartRunning != 0) return;
    // With no channel selected a message is shown and nothing starts.
    if (std::none_of(c_.ChartChannelOn.begin(), c_.ChartChannelOn.end(), [](int16_t f) { return f != 0; })) {
        services_.prompts.information(msg::kChartNoChannel);
        return;
    }
    // Seconds to milliseconds: "5" gives 5000.
    setCharttime(int32_t(fmt::Val(lblChartitv->text()) * 1000));
    timChart->start();
    c_.ChartRunning = 1;
    // The run flag is saved at once, so the file records that a run is going.
    writer_.write(kRecRunning);
    setRunningControls(true);
    // A fresh run sized for the current mode; x_ at 0 makes the first tick wait for
    // valuesMeasured.
    samples_.reset(xScaleLong());
    x_ = 0;
    // Reads the scale from the labels and renders the empty picture with its grid.
    ScaleSet();
}

void ZRChart::cmdStop_Click() {
    // The samples are kept, so the picture stays until the next start.
    if (c_.ChartRunning == 0) return;
    setRunningControls(false);
    c_.ChartRunning = 0;
    writer_.write(kRecRunning);
    timChart->stop();
}

void ZRChart::cmdChartsel_Click() {
    if (c_.ChartRunning != 0) return;
    // The selection page takes the canvas's place; run, stop and colour stay disabled until
    // cmdSelend_Click.
    static_cast<QStackedLayout *>(frmChartsel->parentWidget()->layout())->setCurrentWidget(frmChartsel);
    cmdRUN->setEnabled(false);
    cmdStop->setEnabled(false);
    cmdColor->setEnabled(false);
}

void ZRChart::cmdDev_Click(int k) {
    if (k < 0 || k >= kChartChannels) return;
    // Toggles the flag. Turning a channel on makes it the one the colour button changes; turning
    // it off disables that button and leaves colorChannel_ unchanged.
    const bool on = c_.ChartChannelOn[k] == 0;
    // Changed only in memory; the flags are saved together when the page is left.
    c_.ChartChannelOn[k] = on ? 1 : 0;
    cmdColor->setEnabled(on);
    if (on) colorChannel_ = k;
    paintButton(k);
}

void ZRChart::cmdColor_Click() {
    const int k = colorChannel_;
    const auto chosen = services_.choosers.color(bgr(uint32_t(c_.ChartColor[k])));
    if (!chosen) return;
    // Back to 0xBBGGRR with red in the low byte: QColor(255, 128, 0) gives 0x0080FF.
    c_.ChartColor[k] =
        int32_t(uint32_t(chosen->red()) | uint32_t(chosen->green()) << 8 | uint32_t(chosen->blue()) << 16);
    paintButton(k);
    // Channel k's colour is record k + 1.
    writer_.write(k + 1);
}

void ZRChart::cmdSelend_Click() {
    static_cast<QStackedLayout *>(frmChartsel->parentWidget()->layout())->setCurrentWidget(picCanbus);
    cmdRUN->setEnabled(true);
    cmdStop->setEnabled(true);
    // All 64 flags, records 69..132, in one range that stops at the first failure.
    writer_.writeRange(kRecFirstFlag, kRecLastFlag);
    text_color_ref();
}

void ZRChart::updSH_Change() {
    const int top = labelInt(lblSH), bottom = labelInt(lblSL);
    // A high not above the low is undone: with a low of 400, stepping the high from 450 to 400
    // puts back 450 on the label and the stepper, blocked so the undo does not recurse. The value
    // is saved in either case.
    if (bottom >= top) {
        lblSH->setNum(lastTop_);
        const QSignalBlocker block(updSH);
        updSH->setValue(lastTop_);
    }
    lastTop_ = int16_t(labelInt(lblSH));
    c_.ChartHigh = lastTop_;
    writer_.write(kRecHigh);
}

void ZRChart::updSL_Change() {
    const int top = labelInt(lblSH), bottom = labelInt(lblSL);
    // The same check for the low end: a high of 400 and a low stepped from 350 to 400 puts back
    // 350.
    if (bottom >= top) {
        lblSL->setNum(lastBottom_);
        const QSignalBlocker block(updSL);
        updSL->setValue(lastBottom_);
    }
    lastBottom_ = int16_t(labelInt(lblSL));
    c_.ChartLow = lastBottom_;
    writer_.write(kRecLow);
}

void ZRChart::timChart_Timer() {
    // Ticks do nothing unless the run flag is 1.
    if (c_.ChartRunning != 1) return;
    // Before the first sample, a set valuesMeasured that answers false skips the tick, so the run
    // waits for measured values.
    if (x_ == 0 && valuesMeasured && !valuesMeasured()) return;
    // One unit a tick in long mode, 15 in short.
    x_ += samples_.step();
    // The run ends when x_ reaches 9000 or the samples are full, whichever comes first: (9000 − 1)
    // / 1 = 8999 samples in long mode, (9000 − 1) / 15 = 599 in short.
    if (x_ >= kCanvasWidth || !samples_.next()) {
        timChart->stop();
        services_.prompts.information(msg::kChartFull);
        return;
    }
    // A channel that is off, or whose value yields no row, keeps kNone and leaves no point.
    for (int i = 0; i < 32 && i < ChartMaxCh; ++i) {
        if (c_.ChartChannelOn[i] != 0)
            if (const auto y = chartY(fmt::Val(pv_[i]), top_, bottom_)) samples_.set(i, *y);
        // The SV is skipped while status bit 32 is set for that channel.
        if (c_.ChartChannelOn[32 + i] != 0 && (stat_[i] & kStatusNoSv) == 0)
            if (const auto y = chartY(fmt::Val(sv_[i]), top_, bottom_)) samples_.set(32 + i, *y);
    }
    // Draws only the newest sample, not the whole picture.
    picCanbus->drawLatest();
}

}  // namespace zr750
