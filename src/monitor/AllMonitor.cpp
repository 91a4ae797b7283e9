/*
 * Builds three monitor pages on the main display's tab pages and refreshes them from the shared
 * state. The first is a grid of 32 compact unit frames. The second has eight detailed frames for
 * the group picked on the group tab strip. The third is a single-unit screen with output bars, a
 * profile picture, step numbers and the current step's block values. The constructor builds all
 * widgets once and ties both tab controls to CRTAllMon. CRTAllMon shows only the frames of
 * existing units and draws the visible page unit by unit through the draw methods. It then enables
 * or disables every command button together. drawSingle ends with SelMline, which redraws the
 * profile and sets CurrentStep. The small helpers compare before they write, so a refresh that
 * repeats unchanged values leaves the widgets untouched.
 */
#include "monitor/AllMonitor.h"

#include "controls/Colors.h"
#include "controls/MV_BerGraph.h"
#include "controls/UpDown.h"
#include "monitor/MainDisp.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zr750 {

using namespace colors;

namespace {

// Gives each repeated widget a unique object name from a base and an index; for example
// indexed("lblAM32ch", 3) yields "lblAM32ch_3".
QString indexed(const char *name, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i); }

// Hidden parts keep their place so that nothing jumps when a unit changes mode.
void retain(QWidget *w) {
    // sizePolicy returns a copy, so the flag is set on the copy and the whole policy is written
    // back.
    QSizePolicy sp = w->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    w->setSizePolicy(sp);
}

// Captions get no object name here; buildDetailed sets one afterwards on those it needs to find by
// name.
QLabel *caption(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    retain(l);
    return l;
}

// A value or lamp cell: sunken panel with its own background.
QLabel *cell(QWidget *parent, const QString &name, const QString &text = {}) {
    // Auto fill is required for the Window colour to be painted at all; cells start white with
    // black text until paint or back recolours them.
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, bgr(White));
    p.setColor(QPalette::WindowText, bgr(Black));
    l->setPalette(p);
    retain(l);
    return l;
}

// The fixed vertical policy keeps button rows at their hinted height, and the small minimum width
// lets buttons shrink inside narrow frames.
QPushButton *button(QWidget *parent, const QString &name, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(10);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    retain(b);
    return b;
}

// Starts hidden; CRTAllMon shows or hides it per unit from the line's CommError flag, and being
// retained it occupies its slot either way.
QLabel *errorLabel(QWidget *parent, const QString &name) {
    auto *l = new QLabel(QStringLiteral("通信異常です"), parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, bgr(Red));
    p.setColor(QPalette::WindowText, bgr(White));
    l->setPalette(p);
    l->hide();
    retain(l);
    return l;
}

// The factor multiplies the current point size, so 1.0 leaves the size as it is and only changes
// boldness, as buildDetailed uses it for the run/stop text.
void scaleFont(QWidget *w, double factor, bool bold) {
    QFont f = w->font();
    f.setPointSizeF(f.pointSizeF() * factor);
    f.setBold(bold);
    w->setFont(f);
}

// Only what changed is written: a refresh of unchanged values costs next to nothing.
void setText(QLabel *l, const QString &t) {
    if (l->text() != t) l->setText(t);
}
void setText(QPushButton *b, const QString &t) {
    if (b->text() != t) b->setText(t);
}
// isHidden() equal to v means the widget is in the opposite state from the one wanted: v true on a
// hidden widget shows it, v false on a visible one hides it, anything else is left alone.
void show(QWidget *w, bool v) {
    if (w->isHidden() == v) w->setVisible(v);
}
void enable(QWidget *w, bool v) {
    if (w->isEnabled() != v) w->setEnabled(v);
}
// Both colours must already match for the early return; if either differs, the whole pair is
// written in one setPalette call.
void paint(QLabel *l, Paint c) {
    const QColor back = bgr(c.back), fore = bgr(c.fore);
    const QPalette &cur = l->palette();
    if (cur.color(QPalette::Window) == back && cur.color(QPalette::WindowText) == fore) return;
    QPalette p = cur;
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    l->setPalette(p);
}
// Label backgrounds set this way always get black text.
void back(QLabel *l, uint32_t c) { paint(l, {c, Black}); }
// Only the Button role changes, so the button's text colour stays whatever the style gives it.
void back(QPushButton *b, uint32_t c) {
    const QColor col = bgr(c);
    if (b->palette().color(QPalette::Button) == col) return;
    QPalette p = b->palette();
    p.setColor(QPalette::Button, col);
    b->setPalette(p);
}
void lamp(QLabel *l, const Lamp &v) {
    setText(l, v.caption);
    paint(l, v.paint);
}
// Equal limits return before the blocker, so an unchanged range costs nothing.
void bounds(UpDown *u, Bounds b) {
    if (u->minimum() == b.low && u->maximum() == b.high) return;
    // Only the operator's turns may reach the unit; a clamp here is no request.
    const QSignalBlocker block(u);
    u->setRange(b.low, b.high);
}
// Acts only when the view asks to follow the table and the value differs; signals are blocked so
// that a value taken from the unit is not sent back to it as if the operator had turned the
// control.
void followTable(UpDown *u, const UnitView &v) {
    if (!v.syncManual || u->value() == v.manualRaw) return;
    const QSignalBlocker block(u);
    u->setValue(v.manualRaw);
}
// An empty optional leaves the label's previous text in place rather than clearing it.
void optionalText(QLabel *l, const std::optional<QString> &t) {
    if (t) setText(l, *t);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

ProfilePicture::ProfilePicture(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picSprog"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, bgr(White));
    p.setColor(QPalette::WindowText, bgr(Black));
    setPalette(p);
    // Keeps the picture usable when the right-hand column is squeezed; the expanding policy lets
    // it take the spare room its stretch of 3 allows.
    setMinimumSize(300, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Compares with the stored profile so repeated refreshes with the same data schedule no repaint.
void ProfilePicture::setProfile(const Profile &p) {
    if (p == profile_) return;
    profile_ = p;
    update();
}

// Returns the right-hand end of step t at x = (t + 1) * w / kSteps, with its height from sv[t + 1]
// scaled between sh and sl. t = -1 gives x = 0 and sv[0], the start point, and t = kSteps - 1
// lands on the right edge w.
QPointF ProfilePicture::stepEnd(int t) const {
    // One is taken off each size so that the last step ends on the last visible pixel column
    // rather than one past it.
    const double w = width() - 1, h = height() - 1;
    const double x = (t + 1) * w / kSteps;
    return {x, profileY(profile_.sv[t + 1], profile_.sh, profile_.sl, h)};
}

void ProfilePicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const double w = width() - 1, h = height() - 1;
    p.setPen(QPen(bgr(Grey), 1, Qt::DotLine));
    // Runs from 1 to kSteps - 1, so dotted lines mark only the inner step boundaries and none lies
    // on the border; they are drawn even when the profile is not.
    for (int t = 1; t < kSteps; ++t) p.drawLine(QPointF(t * w / kSteps, 0), QPointF(t * w / kSteps, h));
    if (!profile_.draw) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    // The current step is hatched and the steps before it are filled solid, each down to the
    // bottom edge.
    if (profile_.mark) {
        // Area under a step's segment, down to the bottom edge.
        auto area = [&](int t) {
            const QPointF a = stepEnd(t - 1), b = stepEnd(t);
            return QPolygonF({a, b, QPointF(b.x(), h), QPointF(a.x(), h)});
        };
        const QColor blue = bgr(Blue);
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(blue, Qt::DiagCrossPattern));
        // For current 0 the area starts at stepEnd(-1), the profile's start point on the left
        // edge.
        p.drawPolygon(area(profile_.current));
        // Steps already done are filled solid.
        p.setBrush(blue);
        // Steps 0 to current - 1 count as done; the current one keeps only its hatch.
        for (int t = 0; t < profile_.current; ++t) p.drawPolygon(area(t));
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(QPen(bgr(Black), 2));
    QPolygonF line;
    // From t = -1 to kSteps - 1 yields kSteps + 1 points: the start value followed by each step's
    // end.
    for (int t = -1; t < kSteps; ++t) line << stepEnd(t);
    p.drawPolyline(line);
}

// Retained so that hiding it for a fixed-value unit in drawSingle does not pull the block grid
// upward.
StepNumbers::StepNumbers(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lblStpNo"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    retain(this);
}

// One line of text plus 2 pixels; the width is only a hint, since the policy lets it expand.
QSize StepNumbers::sizeHint() const { return {300, fontMetrics().height() + 2}; }

void StepNumbers::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const double w = double(width()) / kSteps;
    // Each number sits centred in a slot of width()/kSteps, so the digits fall under the picture's
    // step columns, counting from 0.
    for (int t = 0; t < kSteps; ++t) p.drawText(QRectF(t * w, 0, w, height()), Qt::AlignCenter, QString::number(t));
}

// ---------------------------------------------------------------------------------------------------------------

AllMonitor::AllMonitor(AppState &state, MainDisp &main) : QObject(&main), s_(state), m_(main) {
    setObjectName(QStringLiteral("AllMonitor"));
    // Each build step appends its widgets to lists on the main display (unit captions, detail
    // frames, single-screen time-signal lamps) in index order.
    buildCompact();
    buildDetailed();
    buildSingle();
    // A group change first runs NameSet on the main display and then refreshes, so the frames
    // redraw for the new group of eight.
    connect(m_.TabStrip1, &QTabBar::currentChanged, this, [this] {
        m_.NameSet();
        CRTAllMon();
    });
    connect(m_.SSTab1, &QTabWidget::currentChanged, this, [this] { CRTAllMon(); });
}

// Unit n goes to row n / 8 and column n % 8, so 32 frames fill four rows of eight; unit 19, for
// example, lands in row 2, column 3.
void AllMonitor::buildCompact() {
    auto *grid = new QGridLayout(m_.pageAM32);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    for (int n = 0; n < 32; ++n) {
        CompactFrame &f = compact_[n];
        f.frm = new QGroupBox(m_.pageAM32);
        f.frm->setObjectName(indexed("frmAM32", n));
        retain(f.frm);
        auto *g = new QGridLayout(f.frm);
        g->setContentsMargins(3, 3, 3, 3);
        g->setHorizontalSpacing(2);
        g->setVerticalSpacing(1);
        f.ch = cell(f.frm, indexed("lblAM32ch", n), QStringLiteral("機器番号%1").arg(n));
        f.pv = cell(f.frm, indexed("lblAM32pv", n));
        f.sv = cell(f.frm, indexed("lblAM32sv", n));
        f.time = cell(f.frm, indexed("lblAM32time", n));
        f.ptn = cell(f.frm, indexed("lblAM32ptn", n));
        f.stp = cell(f.frm, indexed("lblAM32stp", n));
        f.a1 = cell(f.frm, indexed("lblAM32a1", n), QStringLiteral("ALM"));
        f.run = button(f.frm, indexed("cmdAM32run", n), QStringLiteral("RUN"));
        f.stop = button(f.frm, indexed("cmdAM32stop", n), QStringLiteral("STOP"));
        f.comErr = errorLabel(f.frm, indexed("lblComerr", n));
        scaleFont(f.pv, 1.15, true);
        for (QLabel *l : {f.pv, f.sv, f.time}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(f.ch, 0, 0, 1, 4);
        g->addWidget(caption(f.frm, QStringLiteral("PV")), 1, 0);
        g->addWidget(f.pv, 1, 1, 1, 3);
        g->addWidget(caption(f.frm, QStringLiteral("SV")), 2, 0);
        g->addWidget(f.sv, 2, 1, 1, 3);
        auto *capTime = caption(f.frm, QStringLiteral("TIME"));
        auto *capPtn = caption(f.frm, QStringLiteral("PTN"));
        auto *capStp = caption(f.frm, QStringLiteral("STP"));
        g->addWidget(capTime, 3, 0);
        g->addWidget(f.time, 3, 1, 1, 3);
        g->addWidget(capPtn, 4, 0);
        g->addWidget(f.ptn, 4, 1);
        g->addWidget(capStp, 4, 2);
        g->addWidget(f.stp, 4, 3);
        g->addWidget(f.a1, 5, 0);
        g->addWidget(f.run, 5, 1, 1, 2);
        g->addWidget(f.stop, 5, 3);
        g->addWidget(f.comErr, 6, 0, 1, 4);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        // Column 0 is sized to the TIME caption plus 4 pixels, so every caption in that column
        // fits.
        g->setColumnMinimumWidth(0, capTime->fontMetrics().horizontalAdvance(capTime->text()) + 4);
        // Only the three program captions are kept; drawCompact hides them together with their
        // values, while PV and SV stay.
        f.captions = {capTime, capPtn, capStp};
        grid->addWidget(f.frm, n / 8, n % 8);
        m_.lblAM32ch.append(f.ch);
    }
}

// Eight frames in two rows of four, frame k at row k / 4 and column k % 4; CRTAllMon fills frame k
// with unit group * 8 + k.
void AllMonitor::buildDetailed() {
    auto *grid = new QGridLayout(m_.pageAllMon);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(6);
    for (int k = 0; k < 8; ++k) {
        DetailFrame &f = detail_[k];
        f.frm = new QGroupBox(m_.pageAllMon);
        f.frm->setObjectName(indexed("frmAllMon", k));
        retain(f.frm);
        QWidget *w = f.frm;
        auto *g = new QGridLayout(w);
        g->setContentsMargins(4, 2, 4, 4);
        g->setHorizontalSpacing(3);
        g->setVerticalSpacing(3);
        // The mode and run/stop texts are plain text without a frame or fill, unlike the value
        // cells.
        f.prgFix = cell(w, indexed("lblAMprgfix", k));
        f.prgFix->setFrameShape(QFrame::NoFrame);
        f.prgFix->setAutoFillBackground(false);
        f.runStp = cell(w, indexed("lblAMrunstp", k));
        f.runStp->setFrameShape(QFrame::NoFrame);
        f.runStp->setAutoFillBackground(false);
        scaleFont(f.runStp, 1.0, true);
        f.comErr = errorLabel(w, indexed("lblComerr2", k));
        f.rpv = cell(w, indexed("lblAMrpv", k));
        f.rsv = cell(w, indexed("lblAMrsv", k));
        f.rmv1 = cell(w, indexed("lblAMrmv1", k));
        f.rmv2 = cell(w, indexed("lblAMrmv2", k));
        f.mv2 = caption(w, QStringLiteral("MV2"));
        f.mv2->setObjectName(indexed("lblAMmv2", k));
        f.rtime = cell(w, indexed("lblAMrtime", k));
        f.time = caption(w, QStringLiteral("TIME"));
        f.time->setObjectName(indexed("lblAMtime", k));
        f.rptn = cell(w, indexed("lblAMrptn", k));
        f.ptn = caption(w, QStringLiteral("PTN"));
        f.ptn->setObjectName(indexed("lblAMptn", k));
        f.rstp = cell(w, indexed("lblAMrstp", k));
        f.stp = caption(w, QStringLiteral("STEP"));
        f.stp->setObjectName(indexed("lblAMstp", k));
        f.c1 = cell(w, indexed("lblAMc1", k), QStringLiteral("OUT1"));
        f.c2 = cell(w, indexed("lblAMc2", k), QStringLiteral("OUT2"));
        // Alarm lamp names number from 1 while the frame index stays last, for example lblAMa2_5
        // for A2 of frame 5.
        for (int i = 0; i < 4; ++i)
            f.a[i] = cell(w, QStringLiteral("lblAMa%1_%2").arg(i + 1).arg(k), QStringLiteral("A%1").arg(i + 1));
        f.lp = cell(w, indexed("lblAMlp", k), QStringLiteral("LP"));
        f.sb = cell(w, indexed("lblAMsb", k), QStringLiteral("SB"));
        for (int i = 0; i < 8; ++i)
            f.ts[i] = cell(w, QStringLiteral("lblAMts%1_%2").arg(i + 1).arg(k), QStringLiteral("TS%1").arg(i + 1));
        f.run = button(w, indexed("cmdAMrun", k), QStringLiteral("RUN"));
        f.hold = button(w, indexed("cmdAMhold", k), QStringLiteral("HOLD"));
        f.adv = button(w, indexed("cmdAMadv", k), QStringLiteral("ADV"));
        f.badv = button(w, indexed("cmdAMbadv", k), QStringLiteral("BADV"));
        f.at = button(w, indexed("cmdAMat", k), QStringLiteral("AT"));
        f.mu = button(w, indexed("cmdAMmu", k), QStringLiteral("MANU"));
        f.prg = button(w, indexed("cmdAMprg", k), QStringLiteral("PROG"));
        // Holds the manual-output control and its value; it starts hidden and drawDetailed shows
        // it only in manual mode.
        f.manuFrame = new QGroupBox(w);
        f.manuFrame->setObjectName(indexed("frmAllmanu", k));
        f.manuFrame->setFlat(true);
        retain(f.manuFrame);
        auto *mh = new QHBoxLayout(f.manuFrame);
        mh->setContentsMargins(2, 0, 2, 0);
        mh->setSpacing(2);
        f.upd = new UpDown(f.manuFrame);
        f.upd->setObjectName(indexed("updAMman", k));
        f.manu = cell(f.manuFrame, indexed("lblAMmanu", k));
        f.manu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mh->addWidget(f.upd);
        mh->addWidget(f.manu, 1);
        f.manuFrame->hide();

        scaleFont(f.rpv, 1.4, true);
        scaleFont(f.rsv, 1.2, false);
        for (QLabel *l : {f.rpv, f.rsv, f.rmv1, f.rmv2, f.rtime}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        g->addWidget(f.prgFix, 0, 0, 1, 3);
        g->addWidget(f.runStp, 0, 3, 1, 2);
        g->addWidget(f.comErr, 0, 5, 1, 3);
        g->addWidget(caption(w, QStringLiteral("PV")), 1, 0);
        g->addWidget(f.rpv, 1, 1, 1, 3);
        g->addWidget(caption(w, QStringLiteral("SV")), 1, 4);
        g->addWidget(f.rsv, 1, 5, 1, 3);
        g->addWidget(caption(w, QStringLiteral("MV1")), 2, 0);
        g->addWidget(f.rmv1, 2, 1, 1, 3);
        g->addWidget(f.mv2, 2, 4);
        g->addWidget(f.rmv2, 2, 5, 1, 3);
        g->addWidget(f.time, 3, 0);
        g->addWidget(f.rtime, 3, 1, 1, 2);
        g->addWidget(f.ptn, 3, 3);
        g->addWidget(f.rptn, 3, 4);
        g->addWidget(f.stp, 3, 5);
        g->addWidget(f.rstp, 3, 6, 1, 2);
        // This lamp order matches the eight entries of the unit view's act array that drawDetailed
        // applies, with each time signal in the row below under the same column.
        const std::array<QLabel *, 8> act = {f.c1, f.c2, f.a[0], f.a[1], f.a[2], f.a[3], f.lp, f.sb};
        for (int i = 0; i < 8; ++i) {
            g->addWidget(act[i], 4, i);
            g->addWidget(f.ts[i], 5, i);
        }
        g->addWidget(f.run, 6, 0, 1, 2);
        g->addWidget(f.hold, 6, 2, 1, 2);
        g->addWidget(f.adv, 6, 4, 1, 2);
        g->addWidget(f.badv, 6, 6, 1, 2);
        g->addWidget(f.at, 7, 0, 1, 2);
        g->addWidget(f.mu, 7, 2, 1, 2);
        g->addWidget(f.prg, 7, 4, 1, 2);
        g->addWidget(f.manuFrame, 7, 6, 1, 2);
        // Equal stretch for all eight columns keeps the lamp and time-signal cells the same width.
        for (int c = 0; c < 8; ++c) g->setColumnStretch(c, 1);
        grid->addWidget(f.frm, k / 4, k % 4);
        m_.frmAllMon.append(f.frm);
    }
}

void AllMonitor::buildSingle() {
    SingleScreen &f = single_;
    QWidget *page = m_.pageSingle;
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(10);

    // Fixed captions; the step-related ones vanish in fixed-value mode.
    static const char *const kLabel43[] = {"PTN",
                                           "STEP",
                                           "TIME",
                                           "ﾌﾞﾛｯｸ番号",
                                           "PID",
                                           "ALM",
                                           "OUT",
                                           "WAIT",
                                           "OUT1上限[%]",
                                           "OUT1下限[%]",
                                           "OUT2上限/下限[%]",
                                           "変化率[%]",
                                           "P[%]",
                                           "I[秒]",
                                           "D[秒]",
                                           "ARW[%]",
                                           "PB(OUT2)[%]",
                                           "A1",
                                           "A2",
                                           "A3",
                                           "A4",
                                           "ｳｴｲﾄ値",
                                           "TS1",
                                           "TS2",
                                           "TS3",
                                           "TS4",
                                           "TS5",
                                           "TS6",
                                           "TS7",
                                           "TS8",
                                           "OFF時間",
                                           "ON時間"};
    // Captions are kept by index and reached through L below: 0 to 2 sit in the run row and 3
    // heads the block row. 4 to 7 and 22 to 29 head the block columns, 8 to 11 go to the output
    // block, 12 to 16 to PID and 17 to 20 to alarms. 21 goes to the wait block, and 30 and 31
    // label the time-signal off and on rows.
    for (int i = 0; i < int(std::size(kLabel43)); ++i) {
        QLabel *l = caption(page, QString::fromUtf8(kLabel43[i]));
        l->setObjectName(indexed("Label43", i));
        f.label43.append(l);
    }
    auto L = [&](int i) { return f.label43[i]; };

    // Left: values, bars, lamps, buttons, manual output.
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    // The error label inside is shown once and stays shown; drawSingle hides or shows the flat
    // group around it from the view's error flag.
    f.comErr = new QGroupBox(page);
    f.comErr->setObjectName(QStringLiteral("frmComerr"));
    f.comErr->setFlat(true);
    {
        auto *h = new QHBoxLayout(f.comErr);
        h->setContentsMargins(0, 0, 0, 0);
        auto *l = errorLabel(f.comErr, QStringLiteral("lblComerrSel"));
        l->show();
        scaleFont(l, 1.2, true);
        h->addWidget(l);
    }
    retain(f.comErr);
    f.comErr->hide();
    left->addWidget(f.comErr);

    auto *vals = new QGridLayout;
    vals->setHorizontalSpacing(6);
    vals->setVerticalSpacing(4);
    f.pv = cell(page, QStringLiteral("lblSelpv"));
    f.sv = cell(page, QStringLiteral("lblSelsv"));
    f.mv1 = cell(page, QStringLiteral("lblSelmv1"));
    f.mv2 = cell(page, QStringLiteral("lblSelmv2"));
    f.time = cell(page, QStringLiteral("lblSeltime"));
    f.ptn = cell(page, QStringLiteral("lblSelptn"));
    f.stp = cell(page, QStringLiteral("lblSelstp"));
    scaleFont(f.pv, 2.2, true);
    scaleFont(f.sv, 1.8, false);
    for (QLabel *l : {f.pv, f.sv, f.mv1, f.mv2, f.time}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {f.pv, f.sv}) l->setMinimumWidth(180);
    vals->addWidget(caption(page, QStringLiteral("PV")), 0, 0);
    vals->addWidget(f.pv, 0, 1, 1, 3);
    vals->addWidget(caption(page, QStringLiteral("SV")), 1, 0);
    vals->addWidget(f.sv, 1, 1, 1, 3);
    // The two output rows share one shape so that their bars line up.
    auto mvRow = [&](QWidget *row, QLabel *value, MV_BerGraph *bar, const QString &title) {
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto *cap = caption(row, title);
        cap->setFixedWidth(cap->fontMetrics().horizontalAdvance(title) + 8);
        // The value cell was created on the page and is moved into the row so that the row's
        // layout can hold it.
        value->setParent(row);
        value->setFixedWidth(80);
        h->addWidget(cap);
        h->addWidget(value);
        h->addWidget(bar, 1);
    };
    auto *mv1Row = new QWidget(page);
    f.ber1 = new MV_BerGraph(mv1Row);
    f.ber1->setObjectName(QStringLiteral("MV_Ber1"));
    mvRow(mv1Row, f.mv1, f.ber1, QStringLiteral("MV1[%]"));
    // The whole MV2 row lives in one frame, so drawSingle hides it with a single call when the
    // unit has no second output.
    auto *c2 = new QFrame(page);
    c2->setObjectName(QStringLiteral("frmSelC2"));
    f.c2 = c2;
    retain(c2);
    f.ber2 = new MV_BerGraph(c2);
    f.ber2->setObjectName(QStringLiteral("MV_Ber2"));
    mvRow(c2, f.mv2, f.ber2, QStringLiteral("MV2[%]"));
    vals->addWidget(mv1Row, 2, 0, 1, 4);
    vals->addWidget(c2, 3, 0, 1, 4);
    vals->setColumnStretch(1, 1);
    left->addLayout(vals);

    auto *run = new QGridLayout;
    run->setHorizontalSpacing(6);
    run->addWidget(L(0), 0, 0);
    run->addWidget(f.ptn, 0, 1);
    run->addWidget(L(1), 0, 2);
    run->addWidget(f.stp, 0, 3);
    run->addWidget(L(2), 0, 4);
    run->addWidget(f.time, 0, 5);
    for (QLabel *l : {f.ptn, f.stp, f.time}) scaleFont(l, 1.3, true);
    run->setColumnStretch(1, 1);
    run->setColumnStretch(3, 1);
    run->setColumnStretch(5, 2);
    left->addLayout(run);

    auto *lamps = new QHBoxLayout;
    lamps->setSpacing(3);
    // Same lamp order as on the detailed frames, so act[i] of the view maps to the same indexes
    // here.
    static const char *const kAct[] = {"OUT1", "OUT2", "A1", "A2", "A3", "A4", "LP", "SB"};
    for (int i = 0; i < 8; ++i) {
        f.act[i] = cell(page, indexed("lblSelact", i), QString::fromLatin1(kAct[i]));
        f.act[i]->setMinimumHeight(26);
        lamps->addWidget(f.act[i]);
    }
    left->addLayout(lamps);

    auto *btns = new QGridLayout;
    btns->setSpacing(4);
    f.run = button(page, QStringLiteral("cmdSelrun"), QStringLiteral("RUN STOP"));
    f.hold = button(page, QStringLiteral("cmdSelhold"), QStringLiteral("HOLD"));
    f.adv = button(page, QStringLiteral("cmdSeladv"), QStringLiteral("ADV"));
    f.badv = button(page, QStringLiteral("cmdSelbadv"), QStringLiteral("B.ADV"));
    f.at = button(page, QStringLiteral("cmdSelat"), QStringLiteral("AT"));
    f.manu = button(page, QStringLiteral("cmdSelmanu"), QStringLiteral("AUTO/MANU"));
    f.prg = button(page, QStringLiteral("cmdSelprg"), QStringLiteral("PROG/FIX"));
    for (QPushButton *b : {f.run, f.hold, f.adv, f.badv, f.at, f.manu, f.prg}) b->setMinimumHeight(30);
    btns->addWidget(f.run, 0, 0);
    btns->addWidget(f.hold, 0, 1);
    btns->addWidget(f.adv, 0, 2);
    btns->addWidget(f.badv, 0, 3);
    btns->addWidget(f.at, 1, 0);
    btns->addWidget(f.manu, 1, 1);
    btns->addWidget(f.prg, 1, 2);
    left->addLayout(btns);

    // Hidden until drawSingle finds the unit in manual mode; retained so the left column keeps its
    // height.
    f.manuFrame = new QGroupBox(QStringLiteral("手動出力"), page);
    f.manuFrame->setObjectName(QStringLiteral("frmSelmanu"));
    retain(f.manuFrame);
    {
        auto *h = new QHBoxLayout(f.manuFrame);
        f.upd = new UpDown(f.manuFrame);
        f.upd->setObjectName(QStringLiteral("updSelman"));
        f.manuMv = cell(f.manuFrame, QStringLiteral("lblSelmanumv"));
        f.manuMv->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f.manuMv->setMinimumWidth(80);
        h->addWidget(f.upd);
        h->addWidget(f.manuMv);
        h->addWidget(new QLabel(QStringLiteral("%"), f.manuFrame));
        h->addStretch();
    }
    f.manuFrame->hide();
    left->addWidget(f.manuFrame);
    left->addStretch();

    // Right: profile, step numbers, the current step's blocks.
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    f.pic = new ProfilePicture(page);
    f.stpNo = new StepNumbers(page);
    right->addWidget(f.pic, 3);
    right->addWidget(f.stpNo);

    // Row 0 carries the column headings and row 1 the values, with caption 3 to the left of the
    // value row.
    auto *blk = new QGridLayout;
    blk->setHorizontalSpacing(3);
    blk->setVerticalSpacing(2);
    blk->addWidget(L(3), 1, 0);
    for (int i = 0; i < 12; ++i) {
        f.blk[i] = cell(page, indexed("lblSelblk", i));
        // Blocks 0 to 3 take captions 4 to 7 and blocks 4 to 11 take captions 22 to 29; for
        // example block 6 gets caption 24.
        blk->addWidget(i < 4 ? L(4 + i) : L(22 + i - 4), 0, 1 + i);
        blk->addWidget(f.blk[i], 1, 1 + i);
        blk->setColumnStretch(1 + i, 1);
    }
    right->addLayout(blk);

    auto *groups = new QHBoxLayout;
    auto *groups2 = new QHBoxLayout;
    groups->setSpacing(6);
    groups2->setSpacing(6);
    // Adds a titled box with its own grid to a row with the given stretch and returns both so the
    // caller can fill it.
    auto group = [&](QHBoxLayout *row, const QString &title, int stretch) {
        auto *g = new QGroupBox(title, page);
        auto *lay = new QGridLayout(g);
        lay->setContentsMargins(4, 2, 4, 4);
        lay->setHorizontalSpacing(3);
        lay->setVerticalSpacing(2);
        row->addWidget(g, stretch);
        return std::pair{g, lay};
    };
    {
        auto [g, lay] = group(groups, QStringLiteral("PIDﾌﾞﾛｯｸ"), 5);
        for (int i = 0; i < 5; ++i) {
            f.pid[i] = cell(g, indexed("lblSelpid", i));
            L(12 + i)->setParent(g);
            lay->addWidget(L(12 + i), 0, i);
            lay->addWidget(f.pid[i], 1, i);
        }
    }
    {
        auto [g, lay] = group(groups, QStringLiteral("ｱﾗｰﾑﾌﾞﾛｯｸ"), 4);
        for (int i = 0; i < 4; ++i) {
            f.alm[i] = cell(g, indexed("lblSelalm", i));
            L(17 + i)->setParent(g);
            lay->addWidget(L(17 + i), 0, i);
            lay->addWidget(f.alm[i], 1, i);
        }
    }
    right->addLayout(groups);
    {
        auto [g, lay] = group(groups2, QStringLiteral("出力ﾌﾞﾛｯｸ"), 5);
        for (int i = 0; i < 5; ++i) f.out[i] = cell(g, indexed("lblSout", i));
        // Four captions sit over five values because caption 10 covers the two OUT2 limit cells.
        const int caps[] = {8, 9, 10, 11};
        for (int c = 0; c < 4; ++c) {
            L(caps[c])->setParent(g);
            // Captions 0 and 1 go to columns 0 and 1, caption 2 goes to column 2 spanning two
            // columns, and caption 3 goes to column 4, above out[4].
            lay->addWidget(L(caps[c]), 0, c < 2 ? c : c == 2 ? 2 : 4, 1, c == 2 ? 2 : 1);
        }
        lay->addWidget(f.out[0], 1, 0);
        lay->addWidget(f.out[1], 1, 1);
        lay->addWidget(f.out[2], 1, 2);
        lay->addWidget(f.out[3], 1, 3);
        lay->addWidget(f.out[4], 1, 4);
    }
    {
        auto [g, lay] = group(groups2, QStringLiteral("ｳｴｲﾄﾌﾞﾛｯｸ"), 1);
        f.wait = cell(g, QStringLiteral("lblSwait"));
        L(21)->setParent(g);
        lay->addWidget(L(21), 0, 0);
        lay->addWidget(f.wait, 1, 0);
    }
    right->addLayout(groups2);

    f.tsFrame = new QGroupBox(QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ"), page);
    f.tsFrame->setObjectName(QStringLiteral("frmSelts"));
    retain(f.tsFrame);
    {
        auto *lay = new QGridLayout(f.tsFrame);
        lay->setContentsMargins(4, 2, 4, 4);
        lay->setHorizontalSpacing(3);
        lay->setVerticalSpacing(2);
        L(30)->setParent(f.tsFrame);
        L(31)->setParent(f.tsFrame);
        lay->addWidget(L(30), 1, 0);
        lay->addWidget(L(31), 2, 0);
        f.tsName = new QPushButton(QStringLiteral("名称"), f.tsFrame);
        f.tsName->setObjectName(QStringLiteral("cmdTSname"));
        lay->addWidget(f.tsName, 0, 0);
        for (int i = 0; i < 8; ++i) {
            f.ts[i] = cell(f.tsFrame, indexed("lblSelts", i), QStringLiteral("TS%1").arg(i + 1));
            f.tsOff[i] = cell(f.tsFrame, indexed("lblStsoff", i));
            f.tsOn[i] = cell(f.tsFrame, indexed("lblStson", i));
            lay->addWidget(f.ts[i], 0, 1 + i);
            lay->addWidget(f.tsOff[i], 1, 1 + i);
            lay->addWidget(f.tsOn[i], 2, 1 + i);
            lay->setColumnStretch(1 + i, 1);
            // The main display receives the eight time-signal lamps in order.
            m_.lblSelts.append(f.ts[i]);
        }
    }
    right->addWidget(f.tsFrame);
    right->addStretch(0);
    for (auto *list : {&f.pid, &f.out})
        for (QLabel *l : *list) l->setMinimumWidth(52);
    for (QLabel *l : f.alm) l->setMinimumWidth(52);
    f.wait->setMinimumWidth(60);

    // Left and right halves share the width 4 to 7.
    outer->addLayout(left, 4);
    outer->addLayout(right, 7);
}

// ---------------------------------------------------------------------------------------------------------------

void AllMonitor::CRTAllMon() {
    // The optional hooks are checked before each call; an unset one is simply skipped.
    if (settingsErrorLamp) settingsErrorLamp();
    // The unit count is clamped to 0 to kMaxUnits, so a negative or oversized count cannot drive
    // the loops below past the arrays.
    const int count = std::clamp<int>(s_.line.UnitCount, 0, kMaxUnits);
    const int tab = m_.SSTab1->currentIndex();
    // With no current tab the index is -1; max turns it into group 0.
    const int group = std::max(0, m_.TabStrip1->currentIndex());
    // An index of -1 matches no unit, so nothing is drawn on the single page.
    const int selected = m_.cmbName->currentIndex();

    // Frames of units that do not exist are hidden; the error label is only touched on frames that
    // stay shown.
    for (int n = 0; n < 32; ++n) {
        const bool on = n < count;
        show(compact_[n].frm, on);
        if (on) show(compact_[n].comErr, s_.line.CommError[n] == 1);
    }
    for (int k = 0; k < 8; ++k) {
        // For example, group 2 and frame 3 show unit 19.
        const int u = group * 8 + k;
        const bool on = u < count;
        show(detail_[k].frm, on);
        if (on) show(detail_[k].comErr, s_.line.CommError[u] == 1);
    }
    if (chartMaxCh) chartMaxCh(count);
    // Taken once per refresh, so all buttons below agree for this pass.
    const bool commands = !bulkTransferRunning(s_.line);
    for (int j = 0; j < count; ++j) {
        // Recorded for every existing unit whichever page is showing.
        ShownStatus[size_t(j)] = s_.line.MonitorTable(code::Status, j);
        // Page 0 draws every compact frame but only the detailed frames of the current group; page
        // 1 draws the selected unit alone; any other page draws nothing here, though the status
        // record and chart captions still update.
        if (tab == 0) {
            drawCompact(j);
            if (j / 8 == group) drawDetailed(j, j % 8);
        } else if (tab == 1 && j == selected) {
            drawSingle(j);
        }
        if (chartCaption) {
            const UnitTexts t = unitTexts(s_, j);
            chartCaption(j, t.pv, t.sv, s_.line.MonitorTable(code::Status, j));
        }
    }
    // No command while a transfer or copy owns the line.
    for (const auto &f : compact_)
        for (QWidget *w : {f.run, f.stop}) enable(w, commands);
    for (const auto &f : detail_)
        for (QWidget *w : {f.run, f.hold, f.adv, f.badv, f.at, f.mu, f.prg}) enable(w, commands);
    for (QWidget *w : {single_.run, single_.hold, single_.adv, single_.badv, single_.at, single_.manu, single_.prg})
        enable(w, commands);
}

void AllMonitor::drawCompact(int j) {
    const CompactFrame &f = compact_[j];
    const CompactView v = compactView(s_, j);
    setText(f.pv, v.text.pv);
    setText(f.sv, v.text.sv);
    setText(f.time, v.text.time);
    setText(f.ptn, v.text.ptn);
    setText(f.stp, v.text.stp);
    paint(f.a1, v.alm);
    // Fixed-value units lose their pattern, step, time and run/stop parts; the frame keeps its
    // shape because these widgets are retained.
    for (QWidget *w : {(QWidget *)f.ptn, (QWidget *)f.stp, (QWidget *)f.time, (QWidget *)f.run, (QWidget *)f.stop})
        show(w, v.programParts);
    for (QLabel *cap : f.captions) show(cap, v.programParts);
    back(f.ch, v.chBack);
    back(f.run, v.runBack);
    back(f.ptn, v.ptnBack);
    paint(f.stp, v.stp);
    paint(f.pv, v.pv);
    enable(f.ptn, v.ptnEnabled);
}

void AllMonitor::drawDetailed(int j, int k) {
    const DetailFrame &f = detail_[k];
    const UnitView v = unitView(s_, j);
    setText(f.rpv, v.text.pv);
    setText(f.rmv1, v.mv1);
    setText(f.rmv2, v.mv2);
    setText(f.rsv, v.text.sv);
    setText(f.rtime, v.text.time);
    setText(f.rptn, v.text.ptn);
    setText(f.rstp, v.text.stp);
    const std::array<QLabel *, 8> act = {f.c1, f.c2, f.a[0], f.a[1], f.a[2], f.a[3], f.lp, f.sb};
    for (int i = 0; i < 8; ++i) lamp(act[i], v.act[i]);
    for (int i = 0; i < 8; ++i) back(f.ts[i], v.ts[i]);

    // Single-output units hide the MV2 caption, its value and the OUT2 lamp.
    for (QWidget *w : {(QWidget *)f.mv2, (QWidget *)f.rmv2, (QWidget *)f.c2}) show(w, v.out2);
    // The range is set here, before followTable at the end writes the value, so the value meets
    // the new limits.
    bounds(f.upd, v.manual);
    show(f.lp, v.loopAlarm);
    show(f.a[1], v.alarm2);
    setText(f.mu, v.muCaption);
    back(f.mu, v.muBack);
    show(f.manuFrame, v.manualMode);
    setText(f.prgFix, v.prgFix);
    setText(f.prg, v.prgCaption);
    back(f.prg, v.prgBack);
    // Program-only widgets; they disappear in fixed-value mode.
    for (QWidget *w :
         {(QWidget *)f.time, (QWidget *)f.rtime, (QWidget *)f.runStp, (QWidget *)f.rptn, (QWidget *)f.rstp,
          (QWidget *)f.ptn, (QWidget *)f.stp, (QWidget *)f.run, (QWidget *)f.adv, (QWidget *)f.badv, (QWidget *)f.hold})
        show(w, v.program);
    for (QLabel *l : f.ts) show(l, v.timeSignals);
    back(f.at, v.atBack);
    setText(f.runStp, v.runStop);
    setText(f.run, v.runCaption);
    back(f.run, v.runBack);
    enable(f.rptn, v.ptnEnabled);
    back(f.hold, v.holdBack);
    paint(f.rstp, v.stp);

    setText(f.manu, v.manualMv);
    followTable(f.upd, v);
}

void AllMonitor::drawSingle(int j) {
    SingleScreen &f = single_;
    const UnitView v = unitView(s_, j);
    show(f.comErr, v.comErr);
    setText(f.pv, v.text.pv);
    setText(f.mv1, v.mv1);
    // Compares with the clamped raw value, which is what the bar stores, so a raw value outside
    // the bar's range does not cause a write on every refresh.
    if (f.ber1->MvValue() != MV_BerGraph::clampMv(v.mv1Raw)) f.ber1->setMvValue(v.mv1Raw);
    setText(f.mv2, v.mv2);
    if (f.ber2->MvValue() != MV_BerGraph::clampMv(v.mv2Raw)) f.ber2->setMvValue(v.mv2Raw);
    setText(f.sv, v.text.sv);
    setText(f.time, v.text.time);
    setText(f.ptn, v.text.ptn);
    setText(f.stp, v.text.stp);
    for (int i = 0; i < 8; ++i) lamp(f.act[i], v.act[i]);
    for (int i = 0; i < 8; ++i) back(f.ts[i], v.ts[i]);

    // No second output hides the MV2 row, the OUT2 limit caption and its two cells, the PB(OUT2)
    // caption and the fifth PID cell.
    for (QWidget *w : {f.c2, (QWidget *)f.label43[10], (QWidget *)f.out[2], (QWidget *)f.out[3],
                       (QWidget *)f.label43[16], (QWidget *)f.pid[4]})
        show(w, v.out2);
    bounds(f.upd, v.manual);
    show(f.act[6], v.loopAlarm);
    show(f.act[3], v.alarm2);
    back(f.manu, v.selManuBack);
    show(f.manuFrame, v.manualMode);
    back(f.prg, v.selPrgBack);
    show(f.stpNo, v.program);
    // These are the program captions: the run row, the block row caption, the block column heads,
    // the wait caption and the eight time-signal heads.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 21, 22, 23, 24, 25, 26, 27, 28, 29}) show(f.label43[i], v.program);
    for (QWidget *w : {(QWidget *)f.ptn, (QWidget *)f.stp, (QWidget *)f.time, (QWidget *)f.wait, (QWidget *)f.run,
                       (QWidget *)f.hold, (QWidget *)f.adv, (QWidget *)f.badv})
        show(w, v.program);
    for (QLabel *l : f.blk) show(l, v.program);
    show(f.tsFrame, v.timeSignals);
    // The time-signal names are reapplied on every refresh while the frame is shown.
    if (v.timeSignals) m_.Tsnameset();
    back(f.at, v.atBack);
    back(f.run, v.selRunBack);
    enable(f.ptn, v.ptnEnabled);
    back(f.hold, v.holdBack);
    paint(f.stp, v.stp);

    setText(f.manuMv, v.manualMv);
    followTable(f.upd, v);

    // Pattern and step come from the status and PtnStep words, with the PatternToRun setting as a
    // further input, the same way SelMline picks them.
    const auto &m = s_.line.MonitorTable;
    const int16_t st = m(code::Status, j);
    const int p = shownPattern(st, m(code::PtnStep, j), s_.settings.param(code::PatternToRun, j));
    const StepBlocksView b = stepBlocks(s_, j, p, shownStep(m(code::PtnStep, j)));
    // Entries without a value leave the previous text in their cells.
    for (int i = 0; i < 12; ++i) optionalText(f.blk[i], b.blk[i]);
    for (int i = 0; i < 5; ++i) optionalText(f.pid[i], b.pid[i]);
    for (int i = 0; i < 4; ++i) optionalText(f.alm[i], b.alm[i]);
    for (int i = 0; i < 5; ++i) optionalText(f.out[i], b.out[i]);
    optionalText(f.wait, b.wait);
    for (int i = 0; i < 8; ++i) {
        optionalText(f.tsOff[i], b.tsOff[i]);
        optionalText(f.tsOn[i], b.tsOn[i]);
    }
    // Runs last, so the profile picture and CurrentStep follow this refresh.
    SelMline();
}

// Works from the combo box's selected unit rather than a passed index, so it can also be called on
// its own.
void AllMonitor::SelMline() {
    const int u = m_.cmbName->currentIndex();
    // An index that validUnit rejects clears the picture and marks no current step with -1.
    if (!validUnit(u)) {
        CurrentStep = -1;
        single_.pic->setProfile({});
        return;
    }
    const auto &m = s_.line.MonitorTable;
    const int16_t st = m(code::Status, u);
    const Profile pr = profile(s_, u, shownPattern(st, m(code::PtnStep, u), s_.settings.param(code::PatternToRun, u)),
                               shownStep(m(code::PtnStep, u)));
    CurrentStep = pr.current;
    // The picture is shown when there is something to draw but never hidden here; with draw false,
    // paintEvent draws only the dotted step grid.
    if (pr.draw) show(single_.pic, true);
    single_.pic->setProfile(pr);
}

}  // namespace zr750
