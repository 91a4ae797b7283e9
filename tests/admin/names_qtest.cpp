// Unit-name and time-signal-name dialogs against a scratch folder.

#include "support/Files.h"
#include "support/FolderTest.h"
#include "admin/SubDisp_Name.h"
#include "admin/SubDisp_Tsname.h"
#include "admin/UnitNameFile.h"
#include "state/AppState.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

// Shown when the name file cannot be written, including when a record would not fit.
const QString kWriteFailed = u"ファイルに書き込み出来ません。ファイルが開かれていないか確認してください。"_s;
// Shown once after a load that found broken or missing records.
const QString kBadRecords = u"ファイル(ZR7NAME.DAT)の一部が読めませんでした。該当する機器の名称は初期値になります。"_s;

// Builds a count-prefixed text: the byte length as the low byte, then a zero byte, then the bytes.
// This is enough for lengths up to 255.
QByteArray counted(const QByteArray &sjis) { return QByteArray(1, char(sjis.size())) + QByteArray(1, '\0') + sjis; }

// "機器番号" in Shift-JIS.
const QByteArray kKikiBangou("\x8B\x40\x8A\xED\x94\xD4\x8D\x86");

// Finds line edit number i by its object name in either name dialog.
QLineEdit *box(QWidget *dlg, int i) { return dlg->findChild<QLineEdit *>(u"txtName_%1"_s.arg(i)); }

}  // namespace

class NamesTest : public FolderTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(enterFolder()); }
    void cleanup() { leaveFolder(); }

    void firstStartWritesTheDefaults() {
        // Time-signal names set to "?" stand for memory that does not yet hold the defaults.
        for (auto &rec : state_->UnitNames) rec.TsName.fill(u"?"_s);  // whatever memory held
        SubDisp_Name dlg(*state_, services_);
        QSignalSpy changed(&dlg, &SubDisp_Name::namesChanged);
        // With no name file present, NameLoad writes the defaults to disk and fills state and
        // boxes from them.
        dlg.NameLoad();

        const QByteArray all = fileBytes(kNameFile);
        QCOMPARE(all.size(), 32 * 128);
        QByteArray rec1 = counted(kKikiBangou + "0");
        for (int k = 1; k <= 8; ++k) rec1 += counted("TS" + QByteArray::number(k));
        QCOMPARE(rec1.size(), 51);
        QCOMPARE(all.left(128), rec1 + QByteArray(128 - 51, '\0'));
        QCOMPARE(all.mid(31 * 128, 12), counted(kKikiBangou + "31"));

        QCOMPARE(box(&dlg, 0)->text(), u"機器番号0"_s);
        QCOMPARE(box(&dlg, 31)->text(), u"機器番号31"_s);
        QCOMPARE(state_->UnitNames[17].TsName[7], u"TS8"_s);
        // The change signal fires once, and no prompt appears on a first start.
        QCOMPARE(changed.count(), 1);
        QVERIFY(prompts_.shown.isEmpty());
    }

    void loadReadsTheFile_data() {
        QTest::addColumn<int>("damage");  // 0 none, 1 record 2's count past the record, 2 file cut after record 1
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name31");
        QTest::newRow("intact") << 0 << QStringList{} << u"炉2"_s << u"炉32"_s;
        QTest::newRow("bad count") << 1 << QStringList{kBadRecords} << u"機器番号1"_s << u"炉32"_s;
        QTest::newRow("short file") << 2 << QStringList{kBadRecords} << u"機器番号1"_s << u"機器番号31"_s;
    }
    void loadReadsTheFile() {
        QFETCH(int, damage);
        QFETCH(QStringList, messages);
        QFETCH(QString, name1);
        QFETCH(QString, name31);
        auto names = defaultUnitNames();
        for (int u = 0; u < 32; ++u) names[u].Name = u"炉%1"_s.arg(u + 1);
        names[0].TsName[2] = u"ﾋｰﾀ"_s;
        QVERIFY(saveUnitNames(names));
        QByteArray bytes = fileBytes(kNameFile);
        // Byte 128 is the low byte of record 1's count. 0x7F makes that text run past the end of
        // the record.
        if (damage == 1) bytes[128] = char(0x7F);
        // Keeping 168 bytes leaves record 0 whole and record 1 cut short, and drops every record
        // after it.
        if (damage == 2) bytes.truncate(128 + 40);
        writeBytes(kNameFile, bytes);

        SubDisp_Name dlg(*state_, services_);
        QSignalSpy changed(&dlg, &SubDisp_Name::namesChanged);
        dlg.NameLoad();
        QCOMPARE(prompts_.texts(), messages);
        // Unit 0, including its third time-signal name, survives every kind of damage.
        QCOMPARE(box(&dlg, 0)->text(), u"炉1"_s);
        QCOMPARE(box(&dlg, 1)->text(), name1);
        QCOMPARE(box(&dlg, 31)->text(), name31);
        QCOMPARE(state_->UnitNames[1].Name, name1);
        QCOMPARE(state_->UnitNames[0].TsName[2], u"ﾋｰﾀ"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(fileBytes(kNameFile), bytes);  // loading never rewrites an existing file
    }

    void boxesHoldTwelveCharacters() {
        SubDisp_Name names(*state_, services_);
        SubDisp_Tsname ts(*state_, services_);
        for (QLineEdit *b : {box(&names, 0), box(&names, 31), box(&ts, 0), box(&ts, 7)}) {
            QVERIFY(b);
            b->clear();
            // Thirteen full-width characters are typed, and only the first twelve are kept.
            b->insert(u"ＡＢＣＤＥＦＧＨＩＪＫＬＭ"_s);
            QCOMPARE(b->text(), u"ＡＢＣＤＥＦＧＨＩＪＫＬ"_s);
        }
    }

    // 12 full-width characters in all nine texts of unit 3 need 9 × 2 + 9 × 24 bytes.
    void overfullRecordFailsAndTheDialogStays_data() {
        QTest::addColumn<bool>("tsDialog");
        QTest::newRow("unit names") << false;
        QTest::newRow("time-signal names") << true;
    }
    void overfullRecordFailsAndTheDialogStays() {
        QFETCH(bool, tsDialog);
        // Whichever dialog is used, unit 3 ends up with twelve full-width characters in its name
        // and in all eight time-signal names.
        const QString twelve(12, QChar(u'炉'));
        QVERIFY(saveUnitNames(state_->UnitNames));
        const QByteArray before = fileBytes(kNameFile);

        std::unique_ptr<QDialog> dlg;
        const char *signal = nullptr;
        if (tsDialog) {
            state_->UnitNames[3].Name = twelve;
            auto *d = new SubDisp_Tsname(*state_, services_);
            // fillFor loads unit 3 into the time-signal dialog, which the later OK writes.
            QVERIFY(d->fillFor(3));
            for (int k = 0; k < 8; ++k) box(d, k)->setText(twelve);
            dlg.reset(d);
            signal = SIGNAL(tsNamesChanged());
        } else {
            state_->UnitNames[3].TsName.fill(twelve);
            auto *d = new SubDisp_Name(*state_, services_);
            box(d, 3)->setText(twelve);
            dlg.reset(d);
            signal = SIGNAL(namesChanged());
        }
        QSignalSpy changed(dlg.get(), signal);
        dlg->show();
        auto *ok = dlg->findChild<QPushButton *>(u"cmdOK"_s);
        QTest::mouseClick(ok, Qt::LeftButton);

        // The failed save shows only the write error, and the dialog does not close.
        QCOMPARE(prompts_.texts(), QStringList{kWriteFailed});
        QVERIFY(dlg->isVisible());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(fileBytes(kNameFile), before);
        // What was typed stays in memory.
        QCOMPARE(state_->UnitNames[3].Name, twelve);
        QCOMPARE(state_->UnitNames[3].TsName[7], twelve);

        // Short enough names and the record fits.
        if (tsDialog) {
            for (int k = 0; k < 8; ++k) box(dlg.get(), k)->setText(u"炉"_s);
        } else {
            state_->UnitNames[3].TsName.fill(u"炉"_s);
            box(dlg.get(), 3)->setText(u"炉"_s);
        }
        QTest::mouseClick(ok, Qt::LeftButton);
        // The successful OK adds no further prompt.
        QCOMPARE(prompts_.shown.size(), 1);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(changed.count(), 1);
        // In the time-signal case the twelve-character name now fits: 2 + 24 + 8 × (2 + 2) = 58
        // bytes.
        QCOMPARE(loadUnitNames()->names[3].Name, tsDialog ? twelve : u"炉"_s);
    }

    void unitNamesOkWritesEveryUnit() {
        SubDisp_Name dlg(*state_, services_);
        QSignalSpy changed(&dlg, &SubDisp_Name::namesChanged);
        dlg.show();
        box(&dlg, 0)->setText(u"ｵｰﾌﾞﾝ"_s);
        box(&dlg, 31)->clear();
        QTest::mouseClick(dlg.findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(changed.count(), 1);
        const QByteArray all = fileBytes(kNameFile);
        // The half-width katakana text takes one byte per character, so the count is 5.
        QCOMPARE(all.left(7), counted("\xB5\xB0\xCC\xDE\xDD"));
        // The cleared name of unit 31 is a zero count, followed at once by the first time-signal
        // count of 3.
        QCOMPARE(all.mid(31 * 128, 5), QByteArray("\x00\x00\x03\x00T", 5));  // empty name: a zero count
        QCOMPARE(state_->UnitNames[31].Name, QString());
        // The dialog keeps its texts for the next opening.
        dlg.show();
        // Showing the dialog again does not reload its boxes from the file.
        QCOMPARE(box(&dlg, 0)->text(), u"ｵｰﾌﾞﾝ"_s);
    }

    void timeSignalOkWritesTheChosenUnit() {
        QVERIFY(saveUnitNames(state_->UnitNames));
        SubDisp_Tsname dlg(*state_, services_);
        QSignalSpy changed(&dlg, &SubDisp_Tsname::tsNamesChanged);
        // Changed in state before fillFor, so the box shows it without any file read.
        state_->UnitNames[2].TsName[4] = u"冷却"_s;
        QVERIFY(dlg.fillFor(2));
        QCOMPARE(box(&dlg, 4)->text(), u"冷却"_s);
        QCOMPARE(box(&dlg, 0)->text(), u"TS1"_s);
        dlg.show();
        box(&dlg, 0)->setText(u"ﾋｰﾀ"_s);
        box(&dlg, 7)->clear();
        QTest::mouseClick(dlg.findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(changed.count(), 1);

        // Record 2 holds the unit name, the typed text in box 0, TS2 to TS4, the fifth name, TS6
        // and TS7. The cleared box 7 becomes a zero count.
        QByteArray rec3 = counted(kKikiBangou + "2") + counted("\xCB\xB0\xC0");
        for (int k = 2; k <= 4; ++k) rec3 += counted("TS" + QByteArray::number(k));
        rec3 += counted("\x97\xE2\x8B\x70");  // 冷却
        for (int k = 6; k <= 7; ++k) rec3 += counted("TS" + QByteArray::number(k));
        rec3 += QByteArray(2, '\0');
        const QByteArray all = fileBytes(kNameFile);
        QCOMPARE(all.mid(2 * 128, 128), rec3 + QByteArray(128 - rec3.size(), '\0'));
        // Only the chosen unit changes, and unit 1 keeps its defaults.
        QCOMPARE(state_->UnitNames[1].TsName[0], u"TS1"_s);
    }

    void timeSignalRejectsAUnitOutsideTheLine_data() {
        QTest::addColumn<int>("unit");
        QTest::newRow("none selected") << -1;
        QTest::newRow("past the last") << 32;
    }
    void timeSignalRejectsAUnitOutsideTheLine() {
        QFETCH(int, unit);
        SubDisp_Tsname dlg(*state_, services_);
        QVERIFY(dlg.fillFor(5));
        // An invalid unit leaves the dialog on unit 5.
        QVERIFY(!dlg.fillFor(unit));
        QCOMPARE(dlg.unit(), 5);
        QTest::mouseClick(dlg.findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
        // OK after the rejected fill gives no prompt.
        QVERIFY(prompts_.shown.isEmpty());
    }
};

QTEST_MAIN(NamesTest)
#include "names_qtest.moc"
