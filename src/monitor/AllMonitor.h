#pragma once
// The monitor pages of the main window: 32 compact frames, 8 detailed frames per group tab and the
// selected unit's screen, all redrawn from the tables by CRTAllMon.

#include "state/AppState.h"
#include "monitor/MonitorRules.h"

#include <QObject>
#include <QWidget>
#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace zr750 {

class MainDisp;
class MV_BerGraph;
class UpDown;

// The set-value profile of the selected unit's pattern, scaled to the widget.
class ProfilePicture : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePicture(QWidget *parent = nullptr);
    void setProfile(const Profile &p);
    const Profile &profile() const { return profile_; }
    // Pixel position of a step's end (t = -1: the start) for the current size.
    QPointF stepEnd(int t) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Profile profile_;
};

// Step numbers printed under the profile, one per step column.
class StepNumbers : public QWidget {
    Q_OBJECT
public:
    explicit StepNumbers(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

struct CompactFrame {
    QGroupBox *frm;
    QLabel *ch, *pv, *sv, *time, *ptn, *stp, *a1, *comErr;
    QPushButton *run, *stop;
    std::array<QLabel *, 3> captions;  // TIME, PTN, STP: shown with their values
};

struct DetailFrame {
    QGroupBox *frm;
    QLabel *rpv, *rsv, *rmv1, *rmv2, *mv2, *rtime, *time, *rptn, *ptn, *rstp, *stp;
    QLabel *c1, *c2, *lp, *sb;
    std::array<QLabel *, 4> a;
    std::array<QLabel *, 8> ts;
    QLabel *prgFix, *runStp, *manu, *comErr;
    QPushButton *run, *hold, *adv, *badv, *at, *mu, *prg;
    QGroupBox *manuFrame;
    UpDown *upd;
};

struct SingleScreen {
    QLabel *pv, *sv, *mv1, *mv2, *time, *ptn, *stp, *manuMv, *wait;
    MV_BerGraph *ber1, *ber2;
    ProfilePicture *pic;
    StepNumbers *stpNo;
    std::array<QLabel *, 8> act, ts, tsOff, tsOn;
    std::array<QLabel *, 12> blk;
    std::array<QLabel *, 5> pid, out;
    std::array<QLabel *, 4> alm;
    QList<QLabel *> label43;
    QPushButton *run, *hold, *adv, *badv, *at, *manu, *prg;
    QPushButton *tsName;  // opens the time-signal names of the unit
    QGroupBox *manuFrame, *tsFrame, *comErr;
    QWidget *c2;
    UpDown *upd;
};

class AllMonitor : public QObject {
    Q_OBJECT
public:
    AllMonitor(AppState &state, MainDisp &main);

    // Redraws the layouts on screen and the chart captions from the tables.
    void CRTAllMon();
    // Draws the selected unit's pattern profile.
    void SelMline();
    int16_t CurrentStep = -1;
    // Each unit's status word as the last refresh drew it: commands decide on what the operator saw.
    std::array<int16_t, 32> ShownStatus{};

    // Chart captions per unit and the number of chart channels; set once the chart exists.
    std::function<void(int unit, const QString &pv, const QString &sv, int16_t status)> chartCaption;
    std::function<void(int count)> chartMaxCh;
    // The settings screen's communication error lamp; set once that screen exists.
    std::function<void()> settingsErrorLamp;

    const CompactFrame &compact(int n) const { return compact_.at(n); }
    const DetailFrame &detail(int k) const { return detail_.at(k); }
    const SingleScreen &single() const { return single_; }

private:
    void buildCompact();
    void buildDetailed();
    void buildSingle();
    void drawCompact(int j);
    void drawDetailed(int j, int k);
    void drawSingle(int j);

    AppState &s_;
    MainDisp &m_;
    std::array<CompactFrame, 32> compact_{};
    std::array<DetailFrame, 8> detail_{};
    SingleScreen single_{};
};

}  // namespace zr750
