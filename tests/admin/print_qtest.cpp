// Printer choice and window print against scripted printers.

#include "support/FolderTest.h"
#include "admin/ScreenPrint.h"
#include "admin/prnselect.h"
#include "platform/Printers.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

// Each modal run takes the next action from the script: a name typed then OK, or a cancel.
class ScriptedSelect : public prnselect {
public:
    using prnselect::prnselect;
    // One scripted answer; typed is used only by Ok.
    struct Action {
        enum { Ok, Cancel, CloseBox, NoAnswer } kind;
        QString typed;
    };
    // Actions are taken from the front, one per modal run; any left over mean the dialog ran fewer
    // times than expected.
    QList<Action> script;
    // One entry per run: the offered printer names joined by commas, and the name-box text at the
    // moment the dialog opened.
    QStringList listsSeen, textsSeen;

protected:
    // Replaces the blocking modal loop. It records what the dialog shows, presses the scripted
    // button and returns the dialog's result, so choosePrinter sees an ordinary modal outcome.
    int runModal() override {
        show();
        QStringList items;
        for (int i = 0; i < prnName->count(); ++i) items << prnName->itemText(i);
        listsSeen << items.join(u',');
        textsSeen << prnName->currentText();
        // When the script runs out, the run acts as NoAnswer. The extra run still adds to
        // textsSeen, so the comparison catches it.
        const Action a = script.isEmpty() ? Action{Action::NoAnswer, {}} : script.takeFirst();
        if (a.kind == Action::Ok) {
            prnName->setEditText(a.typed);
            prnOK->click();
        } else if (a.kind == Action::Cancel) {
            prnCancel->click();
        } else if (a.kind == Action::CloseBox) {
            close();
        }
        // NoAnswer: the run ended without a button, as when the program is ending.
        hide();
        // After a button this is whatever that button set; after NoAnswer it is whatever result
        // the dialog already held.
        return result();
    }
};

}  // namespace

// Each test runs in a fresh folder from FolderTest, with scripted printers A and B and A as the
// system default.
class PrintTest : public FolderTest {
    Q_OBJECT
    ScriptedPrinters printers_;
    // Declared after printers_, so printers_ is constructed first. printWindow receives these
    // services, so its jobs and messages go to the scripted printers and prompts.
    Services withPrinters_{.prompts = prompts_, .clock = clock_, .printers = printers_};

private slots:
    void init() {
        QVERIFY(enterFolder());
        // Reset so that printers, failure flags and recorded jobs from one test cannot carry into
        // the next.
        printers_ = ScriptedPrinters{};
        printers_.list = QStringList{u"A"_s, u"B"_s};
        printers_.defaultPrinter = u"A"_s;
    }
    void cleanup() { leaveFolder(); }

    void choice_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("actions");  // "ok:NAME", "cancel", "close", "none"
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("textsSeen");
        // textsSeen holds the name-box text at each run: the current printer, or the default when
        // none is chosen. A typed name that is not listed, even one differing only in case,
        // reopens the dialog with that text still shown. Cancel, the close box or no answer all
        // leave CurrentPrinter as it was.
        QTest::newRow("choose B") << u"A"_s << QStringList{u"ok:B"_s} << u"B"_s << QStringList{u"A"_s};
        QTest::newRow("default shown when none chosen")
            << QString() << QStringList{u"ok:B"_s} << u"B"_s << QStringList{u"A"_s};
        QTest::newRow("case differs: asked again, then cancel")
            << u"A"_s << QStringList{u"ok:b"_s, u"cancel"_s} << u"A"_s << QStringList{u"A"_s, u"b"_s};
        QTest::newRow("unknown, then a listed one")
            << u"A"_s << QStringList{u"ok:C"_s, u"ok:B"_s} << u"B"_s << QStringList{u"A"_s, u"C"_s};
        QTest::newRow("close box") << u"A"_s << QStringList{u"close"_s} << u"A"_s << QStringList{u"A"_s};
        QTest::newRow("ended without an answer") << u"A"_s << QStringList{u"none"_s} << u"A"_s << QStringList{u"A"_s};
    }
    void choice() {
        QFETCH(QString, current);
        QFETCH(QStringList, actions);
        QFETCH(QString, after);
        QFETCH(QStringList, textsSeen);
        // Built on the same state that choosePrinter is given.
        ScriptedSelect dlg(*state_);
        for (const QString &a : actions) {
            if (a.startsWith(u"ok:")) dlg.script.append(ScriptedSelect::Action{ScriptedSelect::Action::Ok, a.mid(3)});
            else if (a == u"cancel") dlg.script.append(ScriptedSelect::Action{ScriptedSelect::Action::Cancel, {}});
            else if (a == u"close") dlg.script.append(ScriptedSelect::Action{ScriptedSelect::Action::CloseBox, {}});
            else dlg.script.append(ScriptedSelect::Action{ScriptedSelect::Action::NoAnswer, {}});
        }
        state_->CurrentPrinter = current;
        choosePrinter(dlg, *state_, printers_.names(), printers_.defaultName());
        QCOMPARE(state_->CurrentPrinter, after);
        QCOMPARE(dlg.textsSeen, textsSeen);
        // Every scripted action was used, so the dialog opened exactly as many times as there were
        // actions.
        QVERIFY(dlg.script.isEmpty());
        QCOMPARE(dlg.windowTitle(), u"プリンター選択"_s);
    }

    void listIsReadAgainEachTime() {
        ScriptedSelect dlg(*state_);
        dlg.script = {{ScriptedSelect::Action::Cancel, {}}, {ScriptedSelect::Action::Cancel, {}}};
        state_->CurrentPrinter = u"A"_s;
        choosePrinter(dlg, *state_, {u"A"_s}, u"A"_s);
        choosePrinter(dlg, *state_, {u"A"_s, u"C"_s}, u"A"_s);
        // The second run offers C, so the list is rebuilt from each call's names and not kept from
        // the first run.
        QCOMPARE(dlg.listsSeen, (QStringList{u"A"_s, u"A,C"_s}));
    }

    // With no printers, choosePrinter never opens the dialog and leaves CurrentPrinter empty.
    void noPrinterNoDialog() {
        ScriptedSelect dlg(*state_);
        choosePrinter(dlg, *state_, {}, {});
        QVERIFY(dlg.listsSeen.isEmpty());
        QVERIFY(state_->CurrentPrinter.isEmpty());
    }

    void print_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("defaultPrinter");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("printedOn");  // empty: no job, one message
        // A chosen printer wins over the default, and with none chosen the default is used. A
        // chosen printer that is no longer installed fails instead of falling back to the default,
        // and so does having neither a choice nor a default.
        QTest::newRow("chosen printer") << QStringList{u"A"_s, u"B"_s} << u"A"_s << u"B"_s << false << u"B"_s;
        QTest::newRow("system default") << QStringList{u"A"_s, u"B"_s} << u"B"_s << QString() << false << u"B"_s;
        QTest::newRow("no printers") << QStringList{} << QString() << QString() << false << QString();
        QTest::newRow("chosen one removed") << QStringList{u"A"_s} << u"A"_s << u"B"_s << false << QString();
        QTest::newRow("no default") << QStringList{u"A"_s} << QString() << QString() << false << QString();
        QTest::newRow("printer fails") << QStringList{u"A"_s} << u"A"_s << u"A"_s << true << QString();
    }
    void print() {
        QFETCH(QStringList, installed);
        QFETCH(QString, defaultPrinter);
        QFETCH(QString, current);
        QFETCH(bool, fails);
        QFETCH(QString, printedOn);
        printers_.list = installed;
        printers_.defaultPrinter = defaultPrinter;
        printers_.fail = fails;
        state_->CurrentPrinter = current;

        QWidget window;
        window.resize(640, 400);
        auto *label = new QLabel(u"ZR-750"_s, &window);
        label->move(10, 10);
        window.show();
        // printWindow must return true exactly when a job is expected.
        QCOMPARE(printWindow(window, *state_, withPrinters_), !printedOn.isEmpty());
        if (printedOn.isEmpty()) {
            QCOMPARE(prompts_.texts(), QStringList{u"印刷できませんでした。プリンタを確認してください。"_s});
            // Either no job was submitted, or one was tried and the scripted printer failed it.
            QVERIFY(fails || printers_.jobs.isEmpty());
            return;
        }
        // A successful print shows no message.
        QVERIFY(prompts_.shown.isEmpty());
        QCOMPARE(printers_.jobs.size(), 1);
        const auto &job = printers_.jobs[0];
        QCOMPARE(job.printer, printedOn);
        // The picture is taken in device pixels: a 640×400 window at ratio 2 gives 1280×800.
        QCOMPARE(job.picture, window.size() * window.devicePixelRatio());
        QCOMPARE(job.orientation, QPageLayout::Landscape);
        // In landscape the page's long side runs across, so the target width equals the page
        // height.
        QCOMPARE(job.target.width(), printers_.page.height());  // the long side of the page
    }
};

QTEST_MAIN(PrintTest)
#include "print_qtest.moc"
