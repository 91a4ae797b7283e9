// The settings data file windows with scripted file choices, in a scratch application folder.

#include "admin/SettingsFile.h"
#include "admin/SubDisp_LoadSave.h"
#include "platform/Choosers.h"
#include "support/Files.h"
#include "support/FolderTest.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <unistd.h>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

// FolderTest supplies a scratch current folder together with state_, prompts_ and clock_.
// ScriptedChoosers hands out the queued file names one per dialog and records each open and save
// request.
class LoadSaveTest : public FolderTest {
    Q_OBJECT
    ScriptedChoosers choosers_;
    // Declared after choosers_ so the reference it takes is to an object already constructed.
    // prompts_ and clock_ come from the base class and exist before it.
    Services withChoosers_{prompts_, clock_, choosers_};
    int refreshes_ = 0, loads_ = 0;

    // Both window types expose the refreshSettings and valuesLoaded callbacks, so one helper
    // counts the calls for either.
    template <typename W>
    void hook(W &w) {
        w.refreshSettings = [this] { ++refreshes_; };
        w.valuesLoaded = [this] { ++loads_; };
    }

private slots:
    // Runs before every slot: a fresh folder with Setdata, no queued choices and zeroed counters.
    // UnitCount is set to 8, which fixes the size of the all-units file.
    void init() {
        QVERIFY(enterFolder());
        QVERIFY(QDir().mkdir(u"Setdata"_s));
        choosers_.files.clear();
        choosers_.saveAsked.clear();
        choosers_.openAsked.clear();
        refreshes_ = loads_ = 0;
        state_->line.UnitCount = 8;
    }
    void cleanup() { leaveFolder(); }

    void oneUnitFileLoadsIntoTheChosenUnitAndCountsAsRead() {
        auto source = std::make_unique<SettingsTables>();
        source->StepTable[0][4][2][0] = 777;
        // The file is written as a one-unit file for unit 0, and its value must then land in unit
        // 5.
        QVERIFY(writeWholeFile(u"Setdata/a.dat"_s, unitFileBytes(*source, 0)));
        SubDisp_LoadSave w(*state_, withChoosers_);
        hook(w);
        w.openFor(5);
        choosers_.files = {u"Setdata/a.dat"_s};
        w.Command1[0]->click();
        QCOMPARE(state_->settings.StepTable[5][4][2][0], int16_t(777));
        QCOMPARE(state_->edit.FileValuesShown, int16_t(-1));
        // Loading unit 5 sets only bit 5 of the mask, which is 32.
        QCOMPARE(state_->line.SettingsReadMask, 1u << 5);
        QCOMPARE(loads_, 1);
        QCOMPARE(refreshes_, 1);
        QVERIFY(prompts_.shown.isEmpty());
        // The open dialog starts in Setdata and adds the dat suffix.
        QVERIFY(choosers_.openAsked.front().initialFolder.endsWith(u"/Setdata"_s));
        QCOMPARE(choosers_.openAsked.front().defaultSuffix, u"dat"_s);
    }

    void badFilesChangeNothing() {
        QByteArray bad = unitFileBytes(state_->settings, 0);
        // Three characters are replaced at offset 4500, so one field no longer reads as a number.
        bad.replace(900 * 5, 3, "1a ");
        writeBytes(u"Setdata/bad.dat"_s, bad);
        // A file of 100001 blanks is refused by the one-unit window as the wrong kind of file.
        writeBytes(u"Setdata/big.dat"_s, QByteArray(100001, ' '));
        // A valid one-unit file given to the all-units window is refused as the wrong kind.
        writeBytes(u"Setdata/small.dat"_s, unitFileBytes(state_->settings, 0));
        const auto before = std::make_unique<SettingsTables>(state_->settings);
        SubDisp_LoadSave one(*state_, withChoosers_);
        SubDisp_AllLoadSave all(*state_, withChoosers_);
        hook(one);
        hook(all);
        const struct {
            LoadSaveWindow *w;
            QString file;
            QString message;
        } cases[] = {
            {&one, u"Setdata/bad.dat"_s, kFormatText},         {&one, u"Setdata/big.dat"_s, kOneUnitKindText},
            {&all, u"Setdata/small.dat"_s, kAllUnitsKindText}, {&one, u"Setdata"_s, kFormatText},
            {&one, u"Setdata/missing.dat"_s, kFormatText},
        };
        // Each case clears the shown prompts first, so exactly one message must come from each
        // click.
        for (const auto &c : cases) {
            prompts_.shown.clear();
            choosers_.files = {c.file};
            c.w->Command1[0]->click();
            QCOMPARE(prompts_.texts(), QStringList{c.message});
        }
        // The whole table is compared byte for byte, which shows that no bad file was even partly
        // applied.
        QVERIFY(std::memcmp(before.get(), &state_->settings, sizeof(SettingsTables)) == 0);
        QCOMPARE(state_->edit.FileValuesShown, int16_t(0));
        QCOMPARE(refreshes_, 0);
        QCOMPARE(loads_, 0);
    }

    // "No" gives one more file dialog; a "No" there ends the save. A name taken there is written.
    void noToTheOverwriteGivesOneMoreChoice_data() {
        QTest::addColumn<QStringList>("chosen");  // empty: the dialog cancelled
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("written");  // empty: none
        // Chosen names are used in order, and an empty one becomes a cancelled dialog. In the "No,
        // No" row the third name and answer are never used, because a No in the second dialog ends
        // the save.
        QTest::newRow("No, cancel") << QStringList{u"x.dat"_s, QString()} << QList<bool>{false} << 1 << QString();
        QTest::newRow("No, No") << QStringList{u"x.dat"_s, u"x.dat"_s, u"x.dat"_s} << QList<bool>{false, false, true}
                                << 2 << QString();
        QTest::newRow("No, new name") << QStringList{u"x.dat"_s, u"y.dat"_s} << QList<bool>{false} << 1 << u"y.dat"_s;
        QTest::newRow("No, Yes") << QStringList{u"x.dat"_s, u"x.dat"_s} << QList<bool>{false, true} << 2 << u"x.dat"_s;
    }
    void noToTheOverwriteGivesOneMoreChoice() {
        QFETCH(QStringList, chosen);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(QString, written);
        // x.dat already exists, so choosing it leads to the overwrite question.
        writeBytes(u"Setdata/x.dat"_s, "old");
        SubDisp_LoadSave w(*state_, withChoosers_);
        hook(w);
        w.openFor(0);
        for (const QString &c : chosen)
            choosers_.files.push_back(c.isEmpty() ? std::nullopt : std::optional<QString>(u"Setdata/"_s + c));
        prompts_.answers.assign(answers.begin(), answers.end());
        w.Command1[1]->click();
        QCOMPARE(prompts_.shown.size(), questions);
        // Every row opens exactly two save dialogs, so a second No does not lead to a third.
        QCOMPARE(choosers_.saveAsked.size(), 2);
        QCOMPARE(fileBytes(u"Setdata/x.dat"_s), written == u"x.dat"_s ? unitFileBytes(state_->settings, 0) : "old");
        QCOMPARE(QFile::exists(u"Setdata/y.dat"_s), written == u"y.dat"_s);
        // The refresh callback runs only when a file was actually written.
        QCOMPARE(refreshes_, written.isEmpty() ? 0 : 1);
    }

    void overwriteAsksAndNoKeepsTheFile() {
        writeBytes(u"Setdata/x.dat"_s, "old");
        SubDisp_AllLoadSave w(*state_, withChoosers_);
        hook(w);
        prompts_.answers = {false};
        // No to the overwrite, then a cancelled second dialog, must leave the old bytes.
        choosers_.files = {u"Setdata/x.dat"_s, std::nullopt};
        w.Command1[1]->click();
        QCOMPARE(prompts_.texts(), QStringList{kOverwriteText});
        QCOMPARE(prompts_.shown.front().icon, PromptIcon::Exclamation);
        QCOMPARE(fileBytes(u"Setdata/x.dat"_s), QByteArray("old"));
        QCOMPARE(choosers_.saveAsked.size(), 2);

        prompts_.answers = {true};
        choosers_.files = {u"Setdata/x.dat"_s};
        w.Command1[1]->click();
        // Yes writes the all-units file for the 8 units set in init.
        QCOMPARE(fileBytes(u"Setdata/x.dat"_s), allUnitsFileBytes(state_->settings, 8));
        QCOMPARE(refreshes_, 1);
    }

    // The program's own files, by any name, are never replaced by settings text.
    void saveOntoOwnFilesRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("ZR7PW.DAT") << u"ZR7PW.DAT"_s;
        QTest::newRow("ZR7INIT.DAT") << u"ZR7INIT.DAT"_s;
        QTest::newRow("a ZR7*.DAT not there yet") << u"ZR7TYPE.DAT"_s;
        QTest::newRow("the history file") << u"History/His.txt"_s;
        QTest::newRow("a link to ZR7NAME.DAT") << u"Setdata/names.dat"_s;
        QTest::newRow("a hard link to ZR7PW.DAT") << u"Setdata/pw.dat"_s;
    }
    // Each target is refused with a message that names the chosen path. Nothing is written, and a
    // missing ZR7TYPE.DAT is not created.
    void saveOntoOwnFilesRefused() {
        QFETCH(QString, target);
        for (const char *f : {"ZR7INIT.DAT", "ZR7NAME.DAT", "ZR7PW.DAT"})
            QVERIFY(writeBytes(QString::fromLatin1(f), f));
        QVERIFY(QDir().mkdir(u"History"_s));
        state_->HistoryFilePath = QDir::current().absoluteFilePath(u"History/His.txt"_s);
        QVERIFY(writeBytes(state_->HistoryFilePath, "history"));
        // A symbolic link from Setdata to ZR7NAME.DAT must be refused like the file itself.
        QVERIFY(QFile::link(u"../ZR7NAME.DAT"_s, u"Setdata/names.dat"_s));
        // POSIX link makes a hard link and returns 0 on success. The refusal therefore has to
        // follow the file itself, not only its name.
        QCOMPARE(::link("ZR7PW.DAT", "Setdata/pw.dat"), 0);

        SubDisp_LoadSave w(*state_, withChoosers_);
        hook(w);
        w.openFor(0);
        choosers_.files = {QDir::current().absoluteFilePath(target)};
        w.Command1[1]->click();
        QCOMPARE(prompts_.texts(), QStringList{saveTargetRefusedText(QDir::current().absoluteFilePath(target))});
        QCOMPARE(refreshes_, 0);
        for (const char *f : {"ZR7INIT.DAT", "ZR7NAME.DAT", "ZR7PW.DAT"})
            QCOMPARE(fileBytes(QString::fromLatin1(f)), QByteArray(f));
        QCOMPARE(fileBytes(state_->HistoryFilePath), QByteArray("history"));
        QVERIFY(!QFile::exists(u"ZR7TYPE.DAT"_s));

        // Any other name is saved as before.
        choosers_.files = {u"Setdata/unit0.dat"_s};
        // After a refusal, the same window still saves to an ordinary name.
        w.Command1[1]->click();
        QCOMPARE(fileBytes(u"Setdata/unit0.dat"_s), unitFileBytes(state_->settings, 0));
    }
};

QTEST_MAIN(LoadSaveTest)
#include "load_save_qtest.moc"
