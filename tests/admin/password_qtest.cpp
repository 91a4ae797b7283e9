// The password dialog and the password change dialog against a scratch folder.

#include "support/Files.h"
#include "support/FolderTest.h"
#include "admin/Password.h"
#include "admin/SubDisp_Pass.h"
#include "admin/SubDisp_PassChg.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <functional>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {

// kAbsent and kFolder are markers rather than file contents. makePasswordFile either skips the
// file or puts a folder in its place, so reading it fails.
const QString kWrong = msg::kWrongPassword;
const QString kFileFailed = msg::kPasswordFileFailed;
const QString kUnusable = msg::kPasswordUnusable;
const QByteArray kAbsent = "<absent>";
const QByteArray kFolder = "<folder>";

QByteArray record(const QByteArray &sjis) {
    // Count byte, zero byte, text, then zero padding, for 128 bytes in all. Only texts of up to
    // 126 bytes fit.
    return QByteArray(1, char(sjis.size())) + QByteArray(1, '\0') + sjis + QByteArray(126 - sjis.size(), '\0');
}

void makePasswordFile(const QByteArray &file) {
    if (file == kAbsent) return;
    if (file == kFolder) QVERIFY(QDir().mkdir(u"ZR7PW.DAT"_s));
    else QVERIFY(writeBytes(u"ZR7PW.DAT"_s, file));
}

// The modal run replaced by a script that acts while the dialog is up; a dialog the script leaves
// open is then closed with its close box.
template <class Dialog>
class Scripted : public Dialog {
public:
    using Dialog::Dialog;
    std::function<void(Scripted &)> inModal;
    int runs = 0;

protected:
    // runs counts the openings so a test can check how often the dialog was shown. The result is
    // whatever the script's button or close left.
    int runModal() override {
        ++runs;
        this->show();
        if (inModal) inModal(*this);
        if (this->isVisible()) this->close();
        return this->result();
    }
};

// An empty box also counts as fully selected, since both strings are empty.
bool allSelected(QLineEdit *box) { return box->selectedText() == box->text(); }

}  // namespace

// Each slot runs in a fresh scratch folder, so a password file exists only when makePasswordFile
// or writeBytes has made one.
class PasswordDialogsTest : public FolderTest {
    Q_OBJECT

    std::optional<int16_t> loginResult(const QString &typed, QStringList *messages = nullptr) {
        // Types the text and presses OK once. If the dialog stays open, it checks the retry state
        // and is then closed by its close box.
        Scripted<SubDisp_Pass> dlg(*state_, services_);
        bool stillOpen = false;
        dlg.inModal = [&](auto &d) {
            d.txtPassword->setText(typed);
            d.cmdOK->click();
            stillOpen = d.isVisible();
            if (stillOpen) {
                // Retry state: the box is focused with its text selected.
                QCOMPARE(d.focusWidget(), d.txtPassword);
                QVERIFY(allSelected(d.txtPassword));
                QCOMPARE(state_->LoginOk, int16_t(0));
            }
        };
        const bool ok = dlg.ask();
        if (messages) *messages = prompts_.texts();
        // Returns no value when the ask result disagrees with whether OK closed the dialog.
        if (ok == stillOpen) return std::nullopt;  // accepted must mean closed
        return state_->LoginOk;
    }

private slots:
    void init() { QVERIFY(enterFolder()); }
    void cleanup() { leaveFolder(); }

    void login_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("messages");
        // With no password file, an empty password logs in.
        QTest::newRow("no file, empty") << kAbsent << QString() << true << QStringList{};
        QTest::newRow("empty file, empty") << QByteArray() << QString() << true << QStringList{};
        QTest::newRow("no file, text") << kAbsent << u"a"_s << false << QStringList{kWrong};
        QTest::newRow("right") << record("abc") << u"abc"_s << true << QStringList{};
        QTest::newRow("other case") << record("abc") << u"ABC"_s << false << QStringList{kWrong};
        QTest::newRow("trailing blank") << record("abc") << u"abc "_s << false << QStringList{kWrong};
        // The master text passes the current-password step of the change dialog but never logs in.
        QTest::newRow("master is no login") << record("abc") << u"qezmor"_s << false << QStringList{kWrong};
        // A two-byte record checks a character outside the basic Shift-JIS rows.
        QTest::newRow("NEC kanji") << QByteArray("\x02\x00\xED\x40", 4) << u"纊"_s << true << QStringList{};
        // A count of 127 with no text bytes behind it rejects even an empty password.
        QTest::newRow("damaged") << QByteArray("\x7F\x00", 2) << QString() << false << QStringList{kWrong};
        // A folder in place of the file gives the file error with an empty title, while a wrong
        // password uses the title "Login".
        QTest::newRow("unreadable") << kFolder << QString() << false << QStringList{kFileFailed};
    }
    void login() {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, messages);
        makePasswordFile(file);
        QStringList shown;
        const auto result = loginResult(typed, &shown);
        QVERIFY(result);
        QCOMPARE(*result, int16_t(loggedIn ? -1 : 0));
        QCOMPARE(shown, messages);
        if (messages.value(0) == kWrong) QCOMPARE(prompts_.shown[0].title, u"Login"_s);
        if (messages.value(0) == kFileFailed) QVERIFY(prompts_.shown[0].title.isEmpty());
        // A login never brings the file into being.
        if (file == kAbsent) QVERIFY(!QFileInfo::exists(u"ZR7PW.DAT"_s));
    }

    void cancelEscapeAndCloseBoxLeaveNoLogin() {
        for (int how = 0; how < 3; ++how) {
            Scripted<SubDisp_Pass> dlg(*state_, services_);
            // The three ways to leave are the Cancel button, the Escape key and the close box.
            dlg.inModal = [how](auto &d) {
                d.txtPassword->setText(QString());
                if (how == 0) d.cmdCancel->click();
                if (how == 1) QTest::keyClick(&d, Qt::Key_Escape);
                if (how == 2) d.close();
                QVERIFY(!d.isVisible());
            };
            // Set beforehand to show that dismissing also clears an earlier login.
            state_->LoginOk = -1;  // an earlier login
            QVERIFY(!dlg.ask());
            QCOMPARE(state_->LoginOk, int16_t(0));
        }
        QVERIFY(prompts_.shown.isEmpty());
    }

    void eachOpeningStartsEmptyAndLoggedOut() {
        QVERIFY(writeBytes(u"ZR7PW.DAT"_s, record("abc")));
        Scripted<SubDisp_Pass> dlg(*state_, services_);
        dlg.inModal = [](auto &d) {
            d.txtPassword->setText(u"abc"_s);
            d.cmdOK->click();
        };
        QVERIFY(dlg.ask());
        // The next person finds an empty box: OK alone does not let them in.
        QString seen = u"?"_s;
        int16_t loginSeen = 7;
        dlg.inModal = [&](auto &d) {
            seen = d.txtPassword->text();
            loginSeen = state_->LoginOk;
            d.cmdOK->click();
        };
        QVERIFY(!dlg.ask());
        QCOMPARE(seen, QString());
        QCOMPARE(loginSeen, int16_t(0));
        QCOMPARE(prompts_.texts(), QStringList{kWrong});
    }

    // Both dialogs, including all three boxes of the change dialog, must echo '*'.
    void boxesEchoStars() {
        SubDisp_Pass pass(*state_, services_);
        SubDisp_PassChg change(*state_, services_);
        QList<QLineEdit *> boxes{pass.txtPassword};
        for (QLineEdit *b : change.txtPassword) boxes << b;
        for (QLineEdit *b : boxes) {
            QCOMPARE(b->echoMode(), QLineEdit::Password);
            QCOMPARE(b->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, b), int('*'));
        }
        QCOMPARE(pass.windowTitle(), u"ﾊﾟｽﾜｰﾄﾞ入力"_s);
        QCOMPARE(change.windowTitle(), u"ﾊﾟｽﾜｰﾄﾞの登録"_s);
        QCOMPARE(change.findChild<QLabel *>(u"lblLabels_0"_s)->text(), u"現在のﾊﾟｽﾜｰﾄﾞの入力："_s);
    }

    // Each step fills the boxes shown and presses OK.
    void change_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("steps");  // "current" or "new|again"
        QTest::addColumn<QByteArray>("after");   // empty: unchanged
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("stage");        // where it stands at the end; 0 closed
        QTest::addColumn<int>("selectedBox");  // box focused with its text selected, -1 none

        // 127 bytes is one more than a 128-byte record can hold after its count.
        const QByteArray longest(127, 'a');
        // With no file, an empty current password is accepted, and the new one is written as a
        // full record.
        QTest::newRow("first password") << kAbsent << QStringList{u""_s, u"abc|abc"_s} << record("abc") << QStringList{}
                                        << 0 << -1;
        QTest::newRow("wrong current") << record("abc") << QStringList{u"ABC"_s} << QByteArray() << QStringList{kWrong}
                                       << 1 << 0;
        QTest::newRow("master") << record("abc") << QStringList{u"qezmor"_s, u"x|x"_s} << record("x") << QStringList{}
                                << 0 << -1;
        QTest::newRow("master over a damaged file")
            << QByteArray("\x7F\x00", 2) + QByteArray(126, '\0') << QStringList{u"qezmor"_s, u"x|x"_s} << record("x")
            << QStringList{} << 0 << -1;
        // Different new passwords keep stage 2 with the second box selected.
        QTest::newRow("new ones differ") << record("abc") << QStringList{u"abc"_s, u"x|y"_s} << QByteArray()
                                         << QStringList{kWrong} << 2 << 1;
        // A full padded record shows that the longer old text leaves no bytes behind.
        QTest::newRow("shorter, no residue")
            << record("abcdefgh") << QStringList{u"abcdefgh"_s, u"ab|ab"_s} << record("ab") << QStringList{} << 0 << -1;
        QTest::newRow("too long") << record("abc")
                                  << QStringList{u"abc"_s,
                                                 QString::fromLatin1(longest) + u"|"_s + QString::fromLatin1(longest)}
                                  << QByteArray() << QStringList{kUnusable} << 2 << 1;
        // A character with no Shift-JIS code cannot be saved.
        QTest::newRow("no Shift-JIS code")
            << record("abc") << QStringList{u"abc"_s, u"a😀|a😀"_s} << QByteArray() << QStringList{kUnusable} << 2 << 1;
        QTest::newRow("unreadable") << kFolder << QStringList{u"qezmor"_s} << QByteArray() << QStringList{kFileFailed}
                                    << 1 << 0;
    }
    void change() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, messages);
        QFETCH(int, stage);
        QFETCH(int, selectedBox);
        makePasswordFile(file);
        // Read before the run, so rows that must not write can compare against it.
        const QByteArray before = fileBytes(u"ZR7PW.DAT"_s);

        Scripted<SubDisp_PassChg> dlg(*state_, services_);
        dlg.inModal = [&](auto &d) {
            for (const QString &step : steps) {
                const QStringList parts = step.split(u'|');
                if (parts.size() == 1) d.txtPassword[0]->setText(parts[0]);
                else {
                    QVERIFY(d.txtPassword[1]->isVisible() && d.txtPassword[2]->isVisible());
                    d.txtPassword[1]->setText(parts[0]);
                    d.txtPassword[2]->setText(parts[1]);
                }
                d.cmdOK->click();
            }
            // A closed dialog counts as stage 0.
            QCOMPARE(d.isVisible() ? d.stage() : 0, stage);
            if (stage != 0) {
                for (int i = 1; i < 3; ++i) {
                    // The new-password boxes and their labels are shown only in stage 2.
                    QCOMPARE(d.txtPassword[i]->isVisible(), stage == 2);
                    QCOMPARE(d.lblLabels[i]->isVisible(), stage == 2);
                }
            }
            if (selectedBox >= 0) {
                QCOMPARE(d.focusWidget(), d.txtPassword[selectedBox]);
                QVERIFY(allSelected(d.txtPassword[selectedBox]));
            }
        };
        dlg.openDialog();
        QCOMPARE(prompts_.texts(), messages);
        // A folder has no bytes to compare, so that row skips the file check.
        if (file != kFolder) QCOMPARE(fileBytes(u"ZR7PW.DAT"_s), after.isEmpty() ? before : after);
        // A completed change also leaves the user logged in, and any other end logs them out.
        QCOMPARE(state_->LoginOk, int16_t(stage == 0 ? -1 : 0));
        // Every box is emptied once the dialog closes.
        for (QLineEdit *b : dlg.txtPassword) QVERIFY(b->text().isEmpty());
    }

    void emptyNewPasswordThenEmptyLogin() {
        QVERIFY(writeBytes(u"ZR7PW.DAT"_s, record("abc")));
        Scripted<SubDisp_PassChg> dlg(*state_, services_);
        dlg.inModal = [](auto &d) {
            d.txtPassword[0]->setText(u"abc"_s);
            d.cmdOK->click();
            d.cmdOK->click();  // both new boxes empty
        };
        dlg.openDialog();
        // Two empty new boxes store a zero count, so the whole record is 128 zero bytes.
        QCOMPARE(fileBytes(u"ZR7PW.DAT"_s), QByteArray(128, '\0'));
        // The empty password saved above now logs in.
        QCOMPARE(loginResult(QString()), std::optional<int16_t>(-1));
    }

    void reopenedChangeStartsAtTheCurrentPassword() {
        QVERIFY(writeBytes(u"ZR7PW.DAT"_s, record("abc")));
        Scripted<SubDisp_PassChg> dlg(*state_, services_);
        dlg.inModal = [](auto &d) {
            d.txtPassword[0]->setText(u"abc"_s);
            d.cmdOK->click();
            QCOMPARE(d.stage(), 2);
            d.txtPassword[1]->setText(u"new"_s);
            d.cmdCancel->click();
        };
        dlg.openDialog();
        // Cancelling in stage 2 leaves the user logged out and the file unchanged.
        QCOMPARE(state_->LoginOk, int16_t(0));

        // Without the current password nothing can be set.
        dlg.inModal = [](auto &d) {
            // Reopening returns to stage 1 with empty boxes and the new-password boxes hidden.
            QCOMPARE(d.stage(), 1);
            QVERIFY(!d.txtPassword[1]->isVisible());
            QVERIFY(!d.lblLabels[2]->isVisible());
            for (QLineEdit *b : d.txtPassword) QVERIFY(b->text().isEmpty());
            QCOMPARE(d.focusWidget(), d.txtPassword[0]);
            d.txtPassword[1]->setText(u"x"_s);
            d.txtPassword[2]->setText(u"x"_s);
            // Text in the hidden boxes does not count: the empty current password is wrong, and
            // the dialog stays open.
            d.cmdOK->click();
            QVERIFY(d.isVisible());
        };
        dlg.openDialog();
        QCOMPARE(dlg.runs, 2);
        QCOMPARE(prompts_.texts(), QStringList{kWrong});
        QCOMPARE(fileBytes(u"ZR7PW.DAT"_s), record("abc"));
    }
};

QTEST_MAIN(PasswordDialogsTest)
#include "password_qtest.moc"
