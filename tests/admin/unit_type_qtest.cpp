// Specification window against a scratch folder.

#include "support/Files.h"
#include "support/FolderTest.h"
#include "admin/SubDisp_SSet.h"
#include "admin/UnitSpecFile.h"
#include "state/AppState.h"
#include "settings/DataInit.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

// Question the window must show before registering over an existing type file. The tests compare
// prompt texts with these strings exactly, so any change to the window's wording has to be made
// here as well.
const QString kAsk = u"ZR-750仕様設定を登録し、ZR-750設定画面上の設定値を初期化します。よろしいですか？"_s;
// Notice that follows a No answer to kAsk. It is shown as a plain message, not as a question.
const QString kNo = u"ZR-750仕様設定を登録せず、ZR-750設定画面上の設定値も初期化しません。"_s;
// Message expected when the type file cannot be written, as when a folder stands at its path.
const QString kWriteFailed =
    u"ファイル(ZR7TYPE.DAT)に書込み出来ません。ファイル(ZR7TYPE.DAT)が開かれていないか確認してください。"_s;
// Message expected once when the existing type file has unusable records, whether a field lies
// outside its list or the file ends inside a record.
const QString kBadRecords = u"ファイル(ZR7TYPE.DAT)の一部が読めませんでした。該当する機器の仕様は初期値になります。"_s;

// A default record: range 0, both alarms 0, then −1, 0, −1, −1, −1.
const QByteArray kDefaultRecord("\0\0\0\0\0\0\xFF\xFF\0\0\xFF\xFF\xFF\xFF\xFF\xFF", 16);

// The modal run replaced by a script, so that a test acts inside "exec" as the operator would.
class ScriptedSSet : public SubDisp_SSet {
public:
    using SubDisp_SSet::SubDisp_SSet;
    // Called on the shown window in place of an event loop. When it is empty, runModal shows and
    // hides the window and returns -1.
    std::function<void(ScriptedSSet &)> script;
    // Number of modal runs, so a test can tell whether loading opened the window at all.
    int runs = 0;

protected:
    // Stands in for the dialog's blocking run. The window is shown so that visibility checks and
    // clicks work, the script plays the operator, and once the window is hidden the result left by
    // its buttons is returned.
    int runModal() override {
        ++runs;
        // -1 matches neither QDialog::Accepted nor QDialog::Rejected, so after a click a test can
        // see that nothing ended the run.
        setResult(-1);
        show();
        if (script) script(*this);
        hide();
        return result();
    }
};

// Looks up a control by object name and logs the name when it is absent, so a renamed control
// shows up in the output. Callers use the pointer without checking it for null.
template <class T>
T *child(QWidget *w, const QString &name) {
    T *c = w->findChild<T *>(name);
    if (!c) qWarning("missing control %s", qPrintable(name));
    return c;
}

bool checked(QWidget *w, const QString &name) { return child<QRadioButton>(w, name)->isChecked(); }

}  // namespace

// Each test runs in a scratch folder entered by init and left by cleanup. state_, services_ and
// prompts_ come from FolderTest, and prompts_ records the messages the window shows.
class UnitTypeTest : public FolderTest {
    Q_OBJECT

    void clickOK(QWidget *dlg) { QTest::mouseClick(child<QPushButton>(dlg, u"cmdOK"_s), Qt::LeftButton); }

private slots:
    void init() { QVERIFY(enterFolder()); }
    void cleanup() { leaveFolder(); }

    // The window holds two unit frames, with suffixes 0 and 1. Cooling buttons are numbered three
    // per frame (optDx_0 to optDx_5) and the other option groups two per frame, so frame k's
    // buttons start at 3k and 2k.
    void controlsCarryTheirLists() {
        SubDisp_SSet dlg(*state_, services_);
        QCOMPARE(dlg.windowTitle(), u"ZR-750 仕様設定"_s);
        for (int k = 0; k < 2; ++k) {
            auto *reng = child<QComboBox>(&dlg, u"cmbSSReng_%1"_s.arg(k));
            QCOMPARE(reng->count(), 32);
            QCOMPARE(reng->itemText(4), u"PL-Ⅱ 0～1390ﾟC."_s);
            QCOMPARE(reng->itemText(10), u"T －199.9～400.0ﾟC."_s);
            QCOMPARE(reng->itemText(31), u"Pｔ100 -320～1560ﾟF."_s);
            for (const char *a : {"cmbSSA1_%1", "cmbSSA2_%1"}) {
                auto *alarm = child<QComboBox>(&dlg, QString::fromLatin1(a).arg(k));
                QCOMPARE(alarm->count(), 14);
                QCOMPARE(alarm->itemText(0), u"無動作"_s);
                QCOMPARE(alarm->itemText(13), u"パターンエンド出力"_s);
            }
            QCOMPARE(child<QRadioButton>(&dlg, u"optDx_%1"_s.arg(3 * k + 1))->text(), u"DRorDS"_s);
            QCOMPARE(child<QRadioButton>(&dlg, u"optTx_%1"_s.arg(2 * k + 1))->text(), u"TAorTV"_s);
        }
    }

    // Every field set to something other than its default comes back unchanged, frame by frame.
    void fillAndTakeRoundTrip_data() {
        // Even first unit of the pair that fillFor shows.
        QTest::addColumn<int>("first");
        // Frame 0 or 1, the one holding the altered record. The other frame's unit keeps what the
        // state already held.
        QTest::addColumn<int>("frame");
        // Cooling choice 1 or 2, which selects optDx_(3*frame+cooling).
        QTest::addColumn<int>("cooling");
        QTest::newRow("frame 0, DRorDS") << 0 << 0 << 1;
        QTest::newRow("frame 1, DA") << 0 << 1 << 2;
        QTest::newRow("last pair, frame 0") << 30 << 0 << 2;
        QTest::newRow("last pair, frame 1") << 30 << 1 << 1;
    }
    void fillAndTakeRoundTrip() {
        QFETCH(int, first);
        QFETCH(int, frame);
        QFETCH(int, cooling);
        // Puts all 32 units on the line so that the pair 30 and 31 can be shown.
        state_->line.UnitCount = 32;
        // Range 31 and alarm 13 are the last entries of their 32- and 14-item lists. The fourth
        // and the last three fields are 0 where the default record holds -1, so every field
        // differs from its default.
        const UnitSpecRecord odd{31, 13, 7, 0, int16_t(cooling), 0, 0, 0};
        state_->UnitSpec[first + frame] = odd;
        SubDisp_SSet dlg(*state_, services_);
        dlg.fillFor(first);
        const int other = 1 - frame;
        // A value of 0 in these groups checks the frame's second button (2*frame+1), while the
        // unchanged unit of the pair shows its frame's first button (2*other).
        for (const char *opt : {"optLA", "optTx", "optTs", "optType"}) {
            QVERIFY(checked(&dlg, u"%1_%2"_s.arg(QLatin1String(opt)).arg(2 * frame + 1)));
            QVERIFY(checked(&dlg, u"%1_%2"_s.arg(QLatin1String(opt)).arg(2 * other)));
        }
        // For frame 1 with cooling 1 this is optDx_4. The other frame's first cooling button,
        // optDx_0 or optDx_3, stays checked.
        QVERIFY(checked(&dlg, u"optDx_%1"_s.arg(3 * frame + cooling)));
        QVERIFY(checked(&dlg, u"optDx_%1"_s.arg(3 * other)));
        QCOMPARE(child<QComboBox>(&dlg, u"cmbSSReng_%1"_s.arg(frame))->currentIndex(), 31);
        QCOMPARE(child<QComboBox>(&dlg, u"cmbSSA1_%1"_s.arg(frame))->currentIndex(), 13);
        QCOMPARE(child<QComboBox>(&dlg, u"cmbSSA2_%1"_s.arg(frame))->currentIndex(), 7);
        // Memory is emptied first, so a match afterwards proves that takeValues read the controls
        // rather than keeping what fillFor saw.
        state_->UnitSpec = UnitSpecTable{};
        dlg.takeValues(first);
        // takeValues writes both frames back, to first+frame and first+other.
        QCOMPARE(state_->UnitSpec[first + frame], odd);
        QCOMPARE(state_->UnitSpec[first + other], UnitSpecRecord{});
    }

    // Each step sets the spin box, and the window turns the value into an even first unit no
    // higher than the last pair. For "5 units" the steps 0, 2, 4, 6, 2 give 0, 2, 4, 4, 2. The
    // value 6 lies past the last pair and falls back to 4, where unit 5 does not exist, so the
    // second frame is hidden.
    void paging_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<QList<int>>("steps");   // values put into updDev, in order
        QTest::addColumn<QList<int>>("firsts");  // first unit shown after each step
        QTest::addColumn<QList<int>>("second");  // 1 when the second frame is shown
        QTest::newRow("5 units") << 5 << QList<int>{0, 2, 4, 6, 2} << QList<int>{0, 2, 4, 4, 2}
                                 << QList<int>{1, 1, 0, 0, 1};
        QTest::newRow("1 unit") << 1 << QList<int>{0, 2} << QList<int>{0, 0} << QList<int>{0, 0};
        QTest::newRow("4 units") << 4 << QList<int>{2, 4} << QList<int>{2, 2} << QList<int>{1, 1};
        QTest::newRow("32 units") << 32 << QList<int>{30} << QList<int>{30} << QList<int>{1};
        // The values are typed directly: 3 is taken down to the even 2, and 30 is brought back to
        // 4, the last pair of five units.
        QTest::newRow("typed odd") << 5 << QList<int>{3, 30} << QList<int>{2, 4} << QList<int>{1, 0};
    }
    void paging() {
        QFETCH(int, units);
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, firsts);
        QFETCH(QList<int>, second);
        state_->line.UnitCount = int16_t(units);
        // Distinct names make the frame titles show which units are on the page. The second
        // frame's title is set to f+1 even while that frame is hidden.
        for (int u = 0; u < 32; ++u) state_->UnitNames[u].Name = u"炉%1"_s.arg(u);
        SubDisp_SSet dlg(*state_, services_);
        auto *upd = child<QSpinBox>(&dlg, u"updDev"_s);
        auto *frm0 = child<QGroupBox>(&dlg, u"frmDev_0"_s);
        auto *frm1 = child<QGroupBox>(&dlg, u"frmDev_1"_s);
        // Puts the window into its opening state before the steps begin.
        dlg.prepareOpening();
        for (int i = 0; i < steps.size(); ++i) {
            upd->setValue(steps[i]);
            const int f = firsts[i];
            QCOMPARE(dlg.firstUnit(), f);
            // The spin box is corrected to the first unit actually shown.
            QCOMPARE(upd->value(), f);
            QCOMPARE(frm0->title(), u"炉%1"_s.arg(f));
            QCOMPARE(frm1->title(), u"炉%1"_s.arg(f + 1));
            // isHidden is checked instead of isVisible because the dialog itself is never shown
            // here, so isVisible would be false for both frames.
            QCOMPARE(!frm1->isHidden(), second[i] == 1);
        }
    }

    // Turning the page takes the shown pair's controls into state_->UnitSpec and fills the new
    // pair from memory. The type file is not touched.
    void pagingKeepsTheValuesOfEveryPair() {
        state_->line.UnitCount = 5;
        state_->UnitSpec[5].InputRange = 9;  // beyond the line, in the hidden frame
        SubDisp_SSet dlg(*state_, services_);
        auto *upd = child<QSpinBox>(&dlg, u"updDev"_s);
        // On the opening page, frame 1 holds unit 1.
        child<QComboBox>(&dlg, u"cmbSSReng_1"_s)->setCurrentIndex(7);
        // optDx_5 is frame 1's third cooling button, which sets cooling 2 for unit 1.
        child<QRadioButton>(&dlg, u"optDx_5"_s)->setChecked(true);
        upd->setValue(2);
        QCOMPARE(state_->UnitSpec[1].InputRange, 7);
        QCOMPARE(state_->UnitSpec[1].CoolingOutput, 2);
        QCOMPARE(child<QComboBox>(&dlg, u"cmbSSReng_1"_s)->currentIndex(), 0);  // unit 3
        // Unit 3 had no change, so its frame's first cooling button is checked.
        QVERIFY(checked(&dlg, u"optDx_3"_s));
        // The value 6 falls back to 4, so the page holding unit 5's hidden frame is taken and
        // refilled before the window returns to 0.
        upd->setValue(4);
        upd->setValue(6);
        upd->setValue(0);
        // Unit 5's value survives being taken from a hidden frame.
        QCOMPARE(state_->UnitSpec[5].InputRange, 9);
        QCOMPARE(child<QComboBox>(&dlg, u"cmbSSReng_1"_s)->currentIndex(), 7);
        QVERIFY(checked(&dlg, u"optDx_5"_s));
        QVERIFY(!QFile::exists(kTypeFile));  // paging writes nothing
    }

    // With no type file, loading opens the window with defaults and no Cancel button, and OK
    // writes the file without asking.
    void firstStartShowsDefaultsAndWritesWithoutAsking() {
        state_->line.UnitCount = 2;
        ScriptedSSet dlg(*state_, services_);
        QSignalSpy registered(&dlg, &SubDisp_SSet::registered);
        bool sawDefaults = false;
        dlg.script = [&](ScriptedSSet &d) {
            QVERIFY(!child<QPushButton>(&d, u"cmdCancel"_s)->isVisible());
            QVERIFY(child<QPushButton>(&d, u"cmdOK"_s)->isVisible());
            for (int k = 0; k < 2; ++k) {
                QCOMPARE(child<QComboBox>(&d, u"cmbSSReng_%1"_s.arg(k))->currentIndex(), 0);
                QCOMPARE(child<QComboBox>(&d, u"cmbSSA1_%1"_s.arg(k))->currentText(), u"無動作"_s);
                QCOMPARE(child<QComboBox>(&d, u"cmbSSA2_%1"_s.arg(k))->currentText(), u"無動作"_s);
                for (const char *opt : {"optLA", "optTx", "optTs", "optType"})
                    QVERIFY(checked(&d, u"%1_%2"_s.arg(QLatin1String(opt)).arg(2 * k)));
                QVERIFY(checked(&d, u"optDx_%1"_s.arg(3 * k)));
                QCOMPARE(child<QRadioButton>(&d, u"optDx_%1"_s.arg(3 * k))->text(), u"無し"_s);
            }
            sawDefaults = true;
            clickOK(&d);
        };
        state_->UnitSpec[4].InputRange = 3;  // whatever memory held is replaced by the defaults
        dlg.TypeLoad();
        QVERIFY(sawDefaults);
        QCOMPARE(dlg.runs, 1);
        QVERIFY(prompts_.shown.isEmpty());
        // All 32 records are written, although only two units are on the line.
        QCOMPARE(fileBytes(kTypeFile), kDefaultRecord.repeated(32));
        // registered is emitted once, on the successful write.
        QCOMPARE(registered.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void loadWithTheFileShowsNothing_data() {
        QTest::addColumn<int>("damage");  // 0 none, 1 record 3 out of its lists, 2 file cut inside record 2
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("range2");
        QTest::newRow("intact") << 0 << QStringList{} << 5;
        QTest::newRow("field out of list") << 1 << QStringList{kBadRecords} << 0;
        QTest::newRow("short file") << 2 << QStringList{kBadRecords} << 0;
    }
    // The file is saved intact and then damaged as the row asks. Loading with a file present opens
    // no window.
    void loadWithTheFileShowsNothing() {
        QFETCH(int, damage);
        QFETCH(QStringList, messages);
        QFETCH(int, range2);
        UnitSpecTable specs{};
        specs[0].InputRange = 12;
        specs[2].InputRange = 5;
        // The specs are stored through saveUnitSpecs, so the bytes are in the program's own
        // 16-byte-per-record format.
        QVERIFY(saveUnitSpecs(specs));
        QByteArray bytes = fileBytes(kTypeFile);
        // Byte 8 of record 2 is the low byte of its CoolingOutput. The value 3 lies outside the
        // cooling choices, which have three buttons per frame.
        if (damage == 1) bytes[2 * 16 + 8] = 3;  // CoolingOutput 3
        // 26 bytes keep record 0 whole and only part of record 1, so every record from 1 onward is
        // short.
        if (damage == 2) bytes.truncate(16 + 10);
        writeBytes(kTypeFile, bytes);

        ScriptedSSet dlg(*state_, services_);
        dlg.TypeLoad();
        QCOMPARE(dlg.runs, 0);
        QCOMPARE(prompts_.texts(), messages);
        QCOMPARE(state_->UnitSpec[0].InputRange, 12);
        // When unit 2's record is unusable it falls back to range 0, and the message appears once.
        QCOMPARE(state_->UnitSpec[2].InputRange, range2);
        QCOMPARE(state_->UnitSpec[2].CoolingOutput, 0);
        // Loading leaves the damaged bytes on disk as they were.
        QCOMPARE(fileBytes(kTypeFile), bytes);
    }

    void registerWithTheFileAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void registerWithTheFileAsksFirst() {
        QFETCH(bool, yes);
        state_->line.UnitCount = 4;
        // Because the file already exists, the OK path asks before writing.
        QVERIFY(saveUnitSpecs(state_->UnitSpec));
        const QByteArray before = fileBytes(kTypeFile);
        // Datainitial resets the settings and specs. Then 99 marks parameter 0x02 of unit 0, so
        // that a re-initialisation on Yes can be seen.
        Datainitial(state_->settings, state_->UnitSpec);
        state_->settings.param(0x02, 0) = 99;
        // The scripted prompt gives this answer to the one question.
        prompts_.answers = {yes};

        ScriptedSSet dlg(*state_, services_);
        QSignalSpy registered(&dlg, &SubDisp_SSet::registered);
        dlg.script = [&](ScriptedSSet &d) {
            QVERIFY(child<QPushButton>(&d, u"cmdCancel"_s)->isVisible());
            child<QComboBox>(&d, u"cmbSSReng_0"_s)->setCurrentIndex(2);
            child<QSpinBox>(&d, u"updDev"_s)->setValue(2);            // unit 0 taken into memory here
            child<QRadioButton>(&d, u"optLA_1"_s)->setChecked(true);  // unit 2: LA
            clickOK(&d);
        };
        dlg.openWindow();

        // A No answer brings a second message, the plain notice.
        QCOMPARE(prompts_.shown.size(), yes ? 1 : 2);
        QCOMPARE(prompts_.shown[0].text, kAsk);
        QVERIFY(prompts_.shown[0].isQuestion);
        QCOMPARE(prompts_.shown[0].icon, PromptIcon::Question);
        QCOMPARE(state_->UnitSpec[0].InputRange, 2);  // kept in memory either way
        QVERIFY(!dlg.isVisible());
        // On No, the file, the settings and the signal are left untouched, and the run ends
        // rejected.
        if (!yes) {
            QCOMPARE(prompts_.shown[1].text, kNo);
            QVERIFY(!prompts_.shown[1].isQuestion);
            QCOMPARE(fileBytes(kTypeFile), before);
            QCOMPARE(state_->settings.param(0x02, 0), 99);
            QCOMPARE(state_->UnitSpec[2].LoopAlarmNone, -1);  // the page shown was not taken
            QCOMPARE(registered.count(), 0);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        } else {
            // Yes writes all 32 records. Only unit 0's range and unit 2's LoopAlarmNone differ
            // from the defaults, and because the low byte comes first, range 2 lands at byte 0.
            QByteArray expect = kDefaultRecord.repeated(32);
            expect[0] = 2;           // unit 0: range 2
            expect[2 * 16 + 6] = 0;  // unit 2: LoopAlarmNone 0
            expect[2 * 16 + 7] = 0;
            QCOMPARE(fileBytes(kTypeFile), expect);
            // The settings are initialised again, replacing the 99 marker.
            QCOMPARE(state_->settings.param(0x02, 0), 25);
            QCOMPARE(state_->settings.param(0x27, 0), 1760);  // top of range 2
            QCOMPARE(registered.count(), 1);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
    }

    void writeFailureKeepsTheWindowOpen() {
        QVERIFY(QDir().mkdir(kTypeFile));  // a folder where the file should be
        Datainitial(state_->settings, state_->UnitSpec);
        state_->settings.param(0x02, 0) = 99;
        ScriptedSSet dlg(*state_, services_);
        QSignalSpy registered(&dlg, &SubDisp_SSet::registered);
        bool stillOpen = false;
        dlg.script = [&](ScriptedSSet &d) {
            child<QComboBox>(&d, u"cmbSSA1_0"_s)->setCurrentIndex(5);
            clickOK(&d);
            // After the failed write the window is still shown and result is still -1, so OK did
            // not end the run.
            stillOpen = d.isVisible() && d.result() == -1;
            // Cancel then ends the run, giving Rejected.
            child<QPushButton>(&d, u"cmdCancel"_s)->click();
        };
        dlg.openWindow();
        QVERIFY(stillOpen);
        QCOMPARE(prompts_.texts(), (QStringList{kAsk, kWriteFailed}));
        // The alarm choice reached memory before the write was tried.
        QCOMPARE(state_->UnitSpec[0].Alarm1Type, 5);
        // The settings are not re-initialised when the file could not be written.
        QCOMPARE(state_->settings.param(0x02, 0), 99);
        QCOMPARE(registered.count(), 0);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Opening from the menu starts at pair 0, even after the previous run left the window at 6.
    void menuOpeningStartsAtTheFirstPair() {
        state_->line.UnitCount = 8;
        QVERIFY(saveUnitSpecs(state_->UnitSpec));
        ScriptedSSet dlg(*state_, services_);
        int firstSeen = -1;
        dlg.script = [&](ScriptedSSet &d) {
            // The script runs on both openings, so firstSeen ends up holding the second run's
            // value.
            firstSeen = d.firstUnit();
            child<QSpinBox>(&d, u"updDev"_s)->setValue(6);
            child<QPushButton>(&d, u"cmdCancel"_s)->click();
        };
        dlg.openWindow();
        // Closing keeps the page the window was on.
        QCOMPARE(dlg.firstUnit(), 6);
        dlg.openWindow();
        QCOMPARE(firstSeen, 0);
        QCOMPARE(child<QSpinBox>(&dlg, u"updDev"_s)->value(), 6);
        // Cancel asks nothing.
        QVERIFY(prompts_.shown.isEmpty());
    }
};

QTEST_MAIN(UnitTypeTest)
#include "unit_type_qtest.moc"
