// Qt's standard buttons in Japanese: the end question and every confirmation answer 「はい」「いいえ」.

#include "platform/Prompts.h"
#include "platform/QtTranslation.h"
#include "state/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace zr750;
using namespace Qt::StringLiterals;

class JapaneseButtonsTest : public QObject {
    Q_OBJECT

private slots:
    // Installs the Japanese translation for Qt's own strings, and the whole test fails here if it
    // cannot.
    void initTestCase() { QVERIFY(installQtJapanese(*qApp)); }

    void questionBoxAnswersInJapanese() {
        MessageBoxPrompts prompts;
        QStringList texts;
        // The zero timer fires once the question box's event loop is running, so the lambda finds
        // the box as the active modal widget, records both button texts and presses No, which
        // makes question return false.
        QTimer::singleShot(0, this, [&texts] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            texts << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(!prompts.question(msg::kEndQuestion, msg::kEndTitle, PromptIcon::Question));
        QCOMPARE(texts, (QStringList{u"はい(&Y)"_s, u"いいえ(&N)"_s}));
    }
};

QTEST_MAIN(JapaneseButtonsTest)
#include "japanese_buttons_qtest.moc"
