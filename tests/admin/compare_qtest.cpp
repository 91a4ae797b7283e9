// The settings compare window, in a scratch application folder: what it lists against a file, another
// unit and a send, and that it changes nothing.

#include "admin/SettingsFile.h"
#include "admin/SubDisp_Compare.h"
#include "platform/Choosers.h"
#include "settings/SettingLabels.h"
#include "support/Files.h"
#include "support/FolderTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cstring>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

// Every row of the tree as "label|left|right", group by group.
QStringList shownRows(const QTreeWidget *tree) {
    QStringList rows;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem *r = group->child(i);
            rows << r->text(0) + u'|' + r->text(1) + u'|' + r->text(2);
        }
    }
    return rows;
}

QStringList groupTexts(const QTreeWidget *tree) {
    QStringList texts;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) texts << tree->topLevelItem(g)->text(0);
    return texts;
}

}  // namespace

class CompareTest : public FolderTest {
    Q_OBJECT
    ScriptedChoosers choosers_;
    Services withChoosers_{prompts_, clock_, choosers_};

    // As if every unit had just reported what the working tables hold.
    void receiveAll() {
        for (int u = 0; u < 32; ++u)
            for (uint16_t code : allSettingCodes()) state_->received.store(u, code, *state_->settings.slot(u, code));
    }

private slots:
    void init() {
        QVERIFY(enterFolder());
        QVERIFY(QDir().mkdir(u"Setdata"_s));
        choosers_.files.clear();
        state_->line.UnitCount = 4;
    }
    void cleanup() { leaveFolder(); }

    // A file that differs from the unit in five settings lists those five, as the screen shows them,
    // and loads nothing. From an all-units file it is the unit's part; where such a file holds no
    // fixed-value settings for the unit, loading it would keep the unit's own.
    void fileThatDiffersInFiveSettings_data() {
        QTest::addColumn<int>("fileUnits");  // 0: a one-unit file; else the units of an all-units file
        QTest::addColumn<bool>("fixedInFile");
        QTest::newRow("one unit") << 0 << true;
        QTest::newRow("all units") << 4 << true;
        QTest::newRow("all units, fixed part of 2") << 2 << false;
    }
    void fileThatDiffersInFiveSettings() {
        QFETCH(int, fileUnits);
        QFETCH(bool, fixedInFile);
        const int unit = 3;
        state_->UnitSpec[unit].InputRange = 6;  // one decimal place in input units
        SettingsTables &t = state_->settings;
        t.StepTable[unit][1][2][0] = 2505;
        t.PidBlockTable[unit][5][0] = 30;
        receiveAll();
        auto file = std::make_unique<SettingsTables>(t);
        file->StepTable[unit][1][2][0] = 2600;
        file->StepTable[unit][1][2][1] = 150;
        file->PidBlockTable[unit][5][0] = 35;
        file->param(30, unit) = 25;   // ON/OFF hysteresis: one decimal for this input
        file->param(1, unit) = -125;  // fixed-value SV
        QVERIFY(writeWholeFile(u"Setdata/a.dat"_s,
                               fileUnits ? allUnitsFileBytes(*file, fileUnits) : unitFileBytes(*file, unit)));
        const auto before = std::make_unique<SettingsTables>(t);

        SubDisp_Compare w(*state_, withChoosers_);
        w.openFile(unit, u"Setdata/a.dat"_s);
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), u"設定値の比較"_s);
        QVERIFY(w.optAgainst[0]->isChecked());
        QCOMPARE(w.cmbName->currentIndex(), unit);
        QStringList rows{u"ﾊﾟﾀｰﾝ 1 ｽﾃｯﾌﾟ 2 温度|250.5|260.0"_s, u"ﾊﾟﾀｰﾝ 1 ｽﾃｯﾌﾟ 2 時間|0:00|2:30"_s,
                         u"ﾌﾞﾛｯｸ 5 制御出力(OUT1)比例帯[%]|3.0|3.5"_s, u"制御出力(OUT1)ON/OFF動作すきま|0.0|2.5"_s};
        QStringList groups{u"ﾊﾟﾀｰﾝ 1   相違 2 件"_s, u"ﾌﾞﾛｯｸ 5   相違 1 件"_s, u"その他の設定   相違 1 件"_s};
        if (fixedInFile) {
            rows << u"定値制御 主設定値|0.0|-12.5"_s;
            groups << u"定値制御設定   相違 1 件"_s;
        }
        QCOMPARE(shownRows(w.tvwCompare), rows);
        QCOMPARE(groupTexts(w.tvwCompare), groups);
        QCOMPARE(w.lblCount->text(), u"相違 %1 件"_s.arg(rows.size()));
        QVERIFY(w.lblNote->isHidden());

        // Every setting on demand; the count stays that of the differences.
        w.chkAll->click();
        QCOMPARE(shownRows(w.tvwCompare).size(), 1663);
        QCOMPARE(w.tvwCompare->topLevelItem(0)->text(0), u"ﾊﾟﾀｰﾝ 0"_s);
        QVERIFY(!w.tvwCompare->topLevelItem(0)->isExpanded());
        QCOMPARE(w.lblCount->text(), u"相違 %1 件"_s.arg(rows.size()));

        QVERIFY(std::memcmp(before.get(), &t, sizeof(SettingsTables)) == 0);
        QCOMPARE(state_->edit.FileValuesShown, int16_t(0));
        QVERIFY(prompts_.shown.isEmpty());
    }

    // A file that is no settings data file says so; what the window showed stays.
    void badFilesSaySoAndChangeNothing() {
        writeBytes(u"Setdata/text.dat"_s, "abc\r\n");
        writeBytes(u"Setdata/short.dat"_s, QByteArray(" 1 \r\n").repeated(1000));
        writeBytes(u"Setdata/empty.dat"_s, QByteArray());
        QVERIFY(writeWholeFile(u"Setdata/good.dat"_s, unitFileBytes(state_->settings, 0)));
        SubDisp_Compare w(*state_, withChoosers_);
        for (const QString &bad : {u"Setdata/text.dat"_s, u"Setdata/short.dat"_s, u"Setdata/empty.dat"_s,
                                   u"Setdata/missing.dat"_s, u"Setdata"_s}) {
            prompts_.shown.clear();
            w.openFile(0, bad);
            QCOMPARE(prompts_.texts(), QStringList{kFormatText});
            QVERIFY(!w.isVisible());
        }
        w.openFile(0, u"Setdata/good.dat"_s);
        const QString shown = w.txtFile->text();
        prompts_.shown.clear();
        choosers_.files = {u"Setdata/text.dat"_s};
        w.cmdFile->click();
        QCOMPARE(prompts_.texts(), QStringList{kFormatText});
        QCOMPARE(w.txtFile->text(), shown);
        QVERIFY(w.optAgainst[0]->isChecked());
    }

    // Another unit's last received values, and the working tables a send would write.
    void againstAnotherUnitAndTheSend() {
        state_->settings.TsBlockTable[2][15][0] = 61;
        receiveAll();
        state_->settings.StepTable[1][9][9][13] = 4;  // an edit not yet sent
        SubDisp_Compare w(*state_, withChoosers_);

        w.openUnit(1, 2);
        QVERIFY(w.optAgainst[1]->isChecked());
        QCOMPARE(shownRows(w.tvwCompare), QStringList{u"ﾀｲﾑｼｸﾞﾅﾙﾌﾞﾛｯｸ15 ﾀｲﾑｼｸﾞﾅﾙ出力OFF時間|0:00|1:01"_s});
        QCOMPARE(w.tvwCompare->headerItem()->text(2), u"読取値 (%1)"_s.arg(w.cmbOther->itemText(2)));

        w.openUnit(1, 3);
        QCOMPARE(w.lblCount->text(), u"相違 0 件"_s);
        QCOMPARE(groupTexts(w.tvwCompare), QStringList{u"相違する設定値はありません"_s});

        w.openSend(1);
        QVERIFY(w.optAgainst[2]->isChecked());
        QCOMPARE(shownRows(w.tvwCompare), QStringList{u"ﾊﾟﾀｰﾝ 9 ｽﾃｯﾌﾟ 9 出力ﾌﾞﾛｯｸ番号|0|4"_s});

        // A unit that never reported: every setting is a difference, and the window says why.
        state_->received = ReceivedSettings();
        w.cmdRefresh->click();
        QCOMPARE(w.lblCount->text(), u"相違 1663 件"_s);
        QVERIFY(!w.lblNote->isHidden());
        QCOMPARE(shownRows(w.tvwCompare).front(), u"ﾊﾟﾀｰﾝ 0 ｽﾃｯﾌﾟ 0 温度||0"_s);
    }
};

QTEST_MAIN(CompareTest)
#include "compare_qtest.moc"
