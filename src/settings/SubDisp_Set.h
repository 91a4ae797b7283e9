#pragma once
// Settings screen: every setting of one unit, edited by double-click (numbers) or by list.

#include "settings/SettingsScreen.h"

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

namespace zr750 {

struct EntryTarget;
struct Services;
class SettingsModel;
class SubDisp_Tenkey;

// A value label that reports a double-click; disabled labels take none.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

// The pattern's profile: ten steps spread evenly across the width.
class ProfileView : public QWidget {
public:
    ProfileView(const AppState &state, QWidget *parent);
    void showPattern(int unit, int pattern);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const AppState &state_;
    int unit_ = 0, pattern_ = 0;
};

class SubDisp_Set : public QMainWindow {
    Q_OBJECT
public:
    SubDisp_Set(AppState &state, Services &services, SettingsModel &model, SubDisp_Tenkey &tenkey,
                QWidget *parent = nullptr);

    // Reads a unit's settings from the line unless they were read before (the owner stops the poll).
    std::function<void(int unit)> readUnit;

    // Redraws everything; while hidden the screen is only marked and redraws when shown.
    void SetDispUpDate();
    // Block and fixed-value fields only (after the PID re-read).
    void CRTextsetBLKandFIX();
    // Opens on a unit and pattern through the screen's own selection.
    void selectUnit(int unit);
    void selectPattern(int pattern);
    // The monitor refresh: communication error notice and the auto-tuning lock of the screen's unit.
    void monitorRefreshed();
    // The single write's notice.
    void showWaitNotice(bool shown);
    // Unit names changed, or the number of units.
    void refillUnits();
    // Inputs off while a transfer or copy owns the line.
    void setTransferRunning(bool running);

    int unit() const;
    int pattern() const;
    ValueLabel *label(const QString &name, int index = 0) const;
    QComboBox *combo(const QString &name) const;

    QComboBox *cmbName, *cmbSelptn, *cmbChain;
    QLabel *lblStatus, *lblComerr4;
    QGroupBox *frmStatus;
    QFrame *frmComerrSet;
    QPlainTextEdit *txtSetWait;
    QTabWidget *SSTab;
    ProfileView *picSprog;
    QMenu *mnuFil, *mnuDispSize, *mnuUser, *mnuLoadSave;
    QAction *mnupsel, *mnuPrint, *mnuEnd, *mnunom, *mnuMin, *mnuMax, *mnuDevCopy, *mnuSvCopy, *mnuyunit, *mnuAllyunit,
        *mnuCom, *mnuCompare, *mnuSSet;

signals:
    void transferRequested(int unit);
    void specRequested();
    // A transfer or copy started or ended: the screen's windows turn their actions off or on.
    void lineBusyChanged(bool busy);

protected:
    void showEvent(QShowEvent *e) override;
    // mnuEnd and the close box: the screen's own windows and an entry opened from it close too.
    void closeEvent(QCloseEvent *e) override;

private:
    struct Row {
        const ValueLabelSpec *spec;
        std::vector<ValueLabel *> labels;
        QLabel *caption = nullptr;
    };
    void build();
    QWidget *buildPatternPage();
    QWidget *buildBlockPage();
    QWidget *buildOtherPage();
    QWidget *buildFixPage();
    QGroupBox *singleFrame(const QString &name, const QString &title, const QStringList &fields);
    QComboBox *makeCombo(const QString &name, int editItemNo);
    void makeRow(const QString &name, QWidget *parent);
    void draw(LabelGroup only1, LabelGroup only2, bool all);
    void drawCombos();
    void SetDispSpec();
    void applyLock(bool locked);
    void setShown(const QString &name, bool shown);
    void syncSelection();
    void entryStored(const EntryTarget &target);
    void labelDoubleClicked(const ValueLabelSpec &spec, int index);
    void comboActivated(int editItemNo, QComboBox *box, int position);
    void cmbName_Click(int position);
    void cmbSelptn_Click(int position);

    AppState &state_;
    Services &services_;
    SettingsModel &model_;
    SubDisp_Tenkey &tenkey_;
    QHash<QString, Row> rows_;
    QHash<QString, QComboBox *> combos_;
    QHash<QString, QList<QWidget *>> extra_;  // headers and captions that follow a field's visibility
    std::vector<QWidget *> lockable_;
    bool dirty_ = true;
    bool transferRunning_ = false;
};

}  // namespace zr750
