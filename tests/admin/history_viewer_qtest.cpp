// The alarm history viewer follows the ring of events, whether shown or not.

#include "admin/ChangeRecordView.h"
#include "admin/SubDisp_History.h"
#include "monitor/AlarmHistory.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "settings/ChangeRecord.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace zr750;

// Each slot builds its own AlarmHistory and viewer over a history file in a temporary folder. A
// FixedClock is used, so the dates and times shown are known in advance.
class HistoryViewerTest : public QObject {
    Q_OBJECT
private slots:
    void headerFormat() {
        const QString w(1, QChar(0x3000));
        // The expected header pads the captions with both ideographic spaces (U+3000) and runs of
        // ASCII spaces. Changing either kind of blank changes the column widths.
        QCOMPARE(SubDisp_History::headerFormat(),
                 QStringLiteral("<日付         |<時間     ") + w + QStringLiteral("   |<機器名称") + QString(25, u' ') +
                     QStringLiteral("|<内容          ") + w + w + w + QString(49, u' '));
    }

    void followsTheRingAndClears() {
        QTemporaryDir dir;
        AppState state;
        state.HistoryFilePath = dir.filePath("His.txt");
        ScriptedPrompts prompts;
        FixedClock clock(QDateTime(QDate(2026, 3, 7), QTime(15, 5, 9)));
        Services services{prompts, clock};
        AlarmHistory history(state, services);
        SubDisp_History viewer(state, history);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("ｱﾗｰﾑﾋｽﾄﾘ画面"));
        QCOMPARE(viewer.MSFlexGrid1->horizontalHeaderItem(2)->text(), QStringLiteral("機器名称"));

        // The second argument picks the unit whose name appears in column 2. The third argument
        // alternates -1, 0, -1, and the event written with 0 is the one shown as OFF in row 2.
        for (int i = 0; i < 3; ++i) history.History_Write(QStringLiteral("TS1"), 0, i % 2 ? 0 : -1);
        QCOMPARE(viewer.cell(1, 0), QStringLiteral("2026/3/7"));
        // 15:05:09 is shown on a 12-hour clock without leading zeros.
        QCOMPARE(viewer.cell(2, 1), QStringLiteral("3:5:9 PM"));
        QCOMPARE(viewer.cell(3, 2), QStringLiteral("機器番号0"));
        QCOMPARE(viewer.cell(2, 3), QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ１(RUN)の出力状態がOFFになりました。"));
        // Only three events have been written, so they fill rows 1 to 3.
        QVERIFY(viewer.cell(4, 0).isEmpty());

        // 101 events in all: the last one lands in row 1, row 2 is the empty row after it.
        for (int i = 3; i < 101; ++i) history.History_Write(QStringLiteral("LP"), 1, -1);
        QCOMPARE(viewer.cell(100, 3), QStringLiteral("ﾙｰﾌﾟ異常警報の出力状態がONになりました。"));
        QCOMPARE(viewer.cell(101, 3), QString());
        QCOMPARE(viewer.cell(1, 2), QStringLiteral("機器番号1"));
        // The live update blanks the row after the newest entry, yet the ring still holds the
        // older event there, as the refill below shows.
        QCOMPARE(viewer.cell(2, 3), QString());
        viewer.fillFromRows();  // the menu refills from the ring
        QCOMPARE(viewer.cell(2, 3), QStringLiteral("ﾀｲﾑｼｸﾞﾅﾙ１(RUN)の出力状態がOFFになりました。"));

        QFile file(state.HistoryFilePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // The first button clears every grid row and moves the write position back to row 1. It
        // does not touch the history file on disk.
        viewer.findChild<QPushButton *>(QStringLiteral("Command1_1"))->click();
        for (int r = 1; r <= 101; ++r) QVERIFY(viewer.cell(r, 3).isEmpty());
        QCOMPARE(state.HistoryRow, int16_t(1));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        history.History_Write(QStringLiteral("UPS"), 0, -1);
        // After the clear, the next event lands in row 1.
        QCOMPARE(viewer.cell(1, 3), QStringLiteral("制御入力値(PV)がｵｰﾊﾞｰｽｹｰﾙ状態になりました。"));

        viewer.show();
        // The second button hides the viewer.
        viewer.findChild<QPushButton *>(QStringLiteral("Command1_2"))->click();
        QVERIFY(!viewer.isVisible());
    }

    // The month's change record, newest first, one unit or all; rows not yet on disk are shown too.
    void changeRecordTab() {
        // Passing a ChangeRecord to the viewer adds the change-record tab.
        QTemporaryDir dir;
        AppState state;
        state.HistoryFilePath = dir.filePath("His.txt");
        state.UnitNames[1].Name = QStringLiteral("炉1");
        ScriptedPrompts prompts;
        FixedClock clock(QDateTime(QDate(2026, 3, 7), QTime(15, 5, 9)));
        Services services{prompts, clock};
        AlarmHistory history(state, services);
        ChangeRecord record(state, prompts, clock, dir.filePath("Changes"));
        SubDisp_History viewer(state, history, &record);
        QCOMPARE(viewer.tabHistory->count(), 2);
        QCOMPARE(viewer.tabHistory->tabText(1), QStringLiteral("設定変更記録"));

        record.writeAnswered({1, 0x42, 1, true, false, {}});
        // The clock moves one second between writes, so each row gets its own time and the
        // newest-first order is fixed.
        clock.advanceSecs(1);
        record.writeAnswered({2, 0x43, 1, true, false, {}});
        clock.advanceSecs(1);
        // Removing the Changes folder also removes the two rows already written.
        QFile blocker(dir.filePath("Changes"));  // a file where the folder should be: this row waits
        QVERIFY(QDir(dir.filePath("Changes")).removeRecursively());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // With a plain file in place of the folder, this row cannot reach disk and stays waiting.
        record.writeAnswered({1, 0x44, 1, true, false, {}});
        QCOMPARE(record.waiting(), size_t(1));

        viewer.show();
        viewer.tabHistory->setCurrentIndex(1);
        // The clear button is disabled while the change-record tab is shown.
        QVERIFY(!viewer.Command1_1->isEnabled());
        auto *grid = viewer.changes->grdChanges;
        QCOMPARE(grid->rowCount(), 1);  // the file went with its folder: only the waiting row
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("ADV"));

        QVERIFY(blocker.remove());
        // Once the blocker is removed, flush writes the waiting row, and the next write also goes
        // to disk.
        QVERIFY(record.flush());
        record.writeAnswered({2, 0x42, 0, true, false, {}});
        viewer.changes->reload();
        QCOMPARE(grid->rowCount(), 2);
        // Newest first, so the last write (value 0) appears above the row that had been waiting.
        QCOMPARE(grid->item(0, 6)->text(), QStringLiteral("STOP"));
        QCOMPARE(grid->item(1, 6)->text(), QStringLiteral("ADV"));
        viewer.changes->cmbChgUnit->setCurrentIndex(2);  // unit 1
        viewer.changes->reload();
        QCOMPARE(grid->rowCount(), 1);
        // The unit column shows the name stored in state for unit 1.
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("炉1"));
        QVERIFY(viewer.changes->lblChgCount->text().endsWith(QStringLiteral("1 件")));
    }
};

QTEST_MAIN(HistoryViewerTest)
#include "history_viewer_qtest.moc"
