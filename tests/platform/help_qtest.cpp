// The help window: what it agrees to load, its find across character widths, and the answers an
// operator looks for in the program's own help.

#include "support/Files.h"
#include "platform/HelpViewer.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace zr750;
using namespace zr750::test;
using namespace Qt::StringLiterals;

namespace {
// Encodes a 4 by 4 red image as PNG in memory; these same bytes are written to files and then
// expected back from every load that is allowed.
QByteArray png() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every match of the find field's text, in the order "次を検索" walks them, until it comes round.
QStringList matches(dlgHelp &help, const QString &what) {
    // Starting from the top makes the matches come in document order.
    help.txtHelp->moveCursor(QTextCursor::Start);
    help.txtFind->setText(what);
    QStringList found;
    // findNext wraps round the document, so the loop stops at the first match whose text and start
    // position were already seen; the position is joined on with '@' so that equal texts at
    // different places count apart, and it is stripped again below.
    while (help.findNext()) {
        const QTextCursor c = help.txtHelp->textCursor();
        const QString m = c.selectedText() + u'@' + QString::number(c.selectionStart());
        if (found.contains(m)) break;
        found << m;
    }
    for (QString &m : found) m = m.section(u'@', 0, 0);
    return found;
}
}  // namespace

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void onlyItsOwnRegularSmallFiles() {
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        QVERIFY(root.mkpath(u"help/img"_s));
        const QString folder = root.filePath(u"help"_s);
        const QByteArray picture = png();
        QVERIFY(writeBytes(root.filePath(u"help/a.png"_s), picture));
        QVERIFY(writeBytes(root.filePath(u"help/img/b.png"_s), picture));
        QVERIFY(writeBytes(root.filePath(u"outside.png"_s), picture));
        // One byte over kHelpFileLimit, so size alone is the reason to refuse it.
        QVERIFY(writeBytes(root.filePath(u"help/big.png"_s), QByteArray(kHelpFileLimit + 1, 'x')));
        QCOMPARE(mkfifo(QFile::encodeName(root.filePath(u"help/fifo.png"_s)).constData(), 0600), 0);
        // out.png and zero.png are symbolic links inside the help folder, one to a file outside it
        // and one to a device.
        QVERIFY(QFile::link(root.filePath(u"outside.png"_s), root.filePath(u"help/out.png"_s)));
        QVERIFY(QFile::link(u"/dev/zero"_s, root.filePath(u"help/zero.png"_s)));

        dlgHelp help;
        help.showHtml(u"<p>x</p>"_s, folder);
        // Only plain relative paths that stay inside the folder load: a '..' step is refused even
        // when it comes back in, and so are absolute paths, file and http URLs, links, the FIFO
        // and the oversized file.
        const struct {
            QString src;
            bool loaded;
        } cases[] = {
            {u"a.png"_s, true},
            {u"img/b.png"_s, true},
            {u"img/../a.png"_s, false},
            {u"../outside.png"_s, false},
            {root.filePath(u"outside.png"_s), false},
            {folder + u"/a.png"_s, false},  // not even into its own folder by an absolute path
            {u"file://"_s + folder + u"/a.png"_s, false},
            {u"/dev/zero"_s, false},
            {u"zero.png"_s, false},
            {u"out.png"_s, false},
            {u"fifo.png"_s, false},
            {u"big.png"_s, false},
            {u"http://127.0.0.1/a.png"_s, false},
        };
        for (const auto &c : cases) {
            // An allowed load must give exactly the PNG bytes, and every refusal gives an empty
            // byte array.
            const QVariant got = help.txtHelp->loadResource(QTextDocument::ImageResource, QUrl(c.src));
            QCOMPARE(got.toByteArray(), c.loaded ? picture : QByteArray());
        }

        // The same as the document asks for them: what is refused is not then read by the document
        // itself, so the help shows at once.
        help.showHtml(u"<img src=\"/dev/zero\"><img src=\"fifo.png\"><img src=\"zero.png\"><img src=\"a.png\">"_s,
                      folder);
        QTextDocument *doc = help.txtHelp->document();
        for (const QString &src : {u"/dev/zero"_s, u"fifo.png"_s, u"../outside.png"_s})
            QCOMPARE(doc->resource(QTextDocument::ImageResource, QUrl(src)).toByteArray(), QByteArray());
        // The built-in copy loads nothing from anywhere.
        help.showHtml(u"<img src=\"a.png\">"_s);
        QCOMPARE(help.txtHelp->loadResource(QTextDocument::ImageResource, QUrl(u"a.png"_s)).toByteArray(),
                 QByteArray());
    }

    void helpFileThatIsNoFile() {
        QTemporaryDir tmp;
        // A FIFO with the help file's own name stands where helpHtml would read it, and helpHtml
        // must give the built-in page instead of blocking.
        const QString fifo = QDir(tmp.path()).filePath(QString::fromLatin1(kHelpFile));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString builtIn = helpHtml(QString());
        QVERIFY(builtIn.contains(u"ZR7PW.DAT"_s));
        QCOMPARE(helpHtml(fifo), builtIn);
        const QString big = QDir(tmp.path()).filePath(u"big.html"_s);
        // kHelpFileLimit bytes of text plus seven bytes of tags are over the limit, so this file
        // too falls back to the built-in page.
        QVERIFY(writeBytes(big, "<p>" + QByteArray(kHelpFileLimit, 'x') + "</p>"));
        QCOMPARE(helpHtml(big), builtIn);
    }

    void findFoldsWidthAndCase_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("found");
        // Each row gives the text typed into the find field and every match expected in document
        // order, which puts the heading before the paragraph.
        QTest::newRow("full-width katakana") << u"ロギング"_s << QStringList{u"ﾛｷﾞﾝｸﾞ"_s, u"ロギング"_s};
        QTest::newRow("half-width katakana") << u"ﾛｷﾞﾝｸﾞ"_s << QStringList{u"ﾛｷﾞﾝｸﾞ"_s, u"ロギング"_s};
        QTest::newRow("voiced mark kept with its letter") << u"ｷﾞ"_s << QStringList{u"ｷﾞ"_s, u"ギ"_s};
        QTest::newRow("full-width letters and digits") << u"ＺＲ７ＰＷ"_s << QStringList{u"ZR7PW"_s};
        // Lowercase half-width letters find the uppercase full-width file name, so case folds as
        // well as width.
        QTest::newRow("half-width for full-width") << u"zr7chart．dat"_s << QStringList{u"ＺＲ７ＣＨＡＲＴ．ＤＡＴ"_s};
        QTest::newRow("in a table cell") << u"ﾊﾟｽﾜｰﾄﾞ"_s << QStringList{u"パスワード"_s};
        // This text runs from the end of one paragraph into the start of the next, so nothing is
        // found.
        QTest::newRow("not across paragraphs") << u"ロギングの開始ZR7"_s << QStringList{};
        QTest::newRow("nowhere") << u"ｱﾗｰﾑ"_s << QStringList{};
    }
    void findFoldsWidthAndCase() {
        QFETCH(QString, what);
        QFETCH(QStringList, found);
        dlgHelp help;
        help.showHtml(
            u"<h2>ﾛｷﾞﾝｸﾞ(L)</h2><p>ロギングの開始</p><p>ZR7PW.DAT と ＺＲ７ＣＨＡＲＴ．ＤＡＴ</p>"
            "<table><tr><td>パスワード</td></tr></table>"_s);
        QCOMPARE(matches(help, what), found);
        // The label speaks only when a search fails and is empty whenever something was found.
        QCOMPARE(help.lblFind->text(), found.isEmpty() ? u"見つかりません"_s : QString());
    }

    // What an operator looks up in the program's own help, typed the way they would type it.
    void builtInHelpAnswers_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("found");
        // Each row is typed into the find field of the built-in help, and findNext must report
        // whether any match exists; the old COM1 setting must be absent.
        QTest::newRow("the default speed") << u"19200bps"_s << true;
        QTest::newRow("not the old default") << u"COM1、9600"_s << false;
        QTest::newRow("the package's folder") << u"~/.local/share/zr750-monitor"_s << true;
        QTest::newRow("another folder") << u"ZR750_HOME"_s << true;
        QTest::newRow("--home") << u"--home"_s << true;
        QTest::newRow("RUN on the 32-unit page") << u"「RUN」で運転を始め"_s << true;
        QTest::newRow("choosing a pattern") << u"パターン番号をダブルクリック"_s << true;
        QTest::newRow("a forgotten password") << u"ZR7PW.DAT を削除"_s << true;
        QTest::newRow("half-width spelling") << u"ﾄﾚﾝﾄﾞﾁｬｰﾄ"_s << true;
    }
    void builtInHelpAnswers() {
        QFETCH(QString, what);
        QFETCH(bool, found);
        dlgHelp help;
        help.showHtml(helpHtml(QString()));
        help.txtFind->setText(what);
        QCOMPARE(help.findNext(), found);
    }
};

QTEST_MAIN(HelpTest)
#include "help_qtest.moc"
