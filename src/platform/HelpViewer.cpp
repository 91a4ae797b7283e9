/*
 * Builds the help window. The text comes from the shipped file when it is valid UTF-8 within the
 * limit, else from the built-in resource. The browser loads resources only from the help folder.
 * The contents list is built from heading blocks. Find searches a folded copy of the document that
 * maps each folded character back to document positions; showing new text clears that copy, and
 * the next find rebuilds it.
 */
#include "platform/HelpViewer.h"

#include "platform/DataFiles.h"
#include "platform/SafeFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

// The built-in copy lives in a static library: its resources must be registered by hand.
static void initHelpResource() { Q_INIT_RESOURCE(help); }

using namespace Qt::StringLiterals;

namespace zr750 {

namespace {
std::optional<QString> utf8(const std::optional<QByteArray> &bytes) {
    if (!bytes) return std::nullopt;
    // The decoder is stateless and hasError is checked afterwards, so any invalid byte rejects the
    // whole text instead of being replaced.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(*bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<QString> helpFileText(const QString &path) { return utf8(readSmallFile(path, kHelpFileLimit)); }

QString builtInHelp() {
    initHelpResource();
    QFile f(u":/help/"_s + QString::fromLatin1(kHelpFile));
    return f.open(QIODevice::ReadOnly) ? utf8(f.readAll()).value_or(QString()) : QString();
}

// Marks that belong to the character before them: half-width (semi-)voiced marks combine with it.
bool joinsPrevious(QChar c) { return c == u'\uFF9E' || c == u'\uFF9F' || c.isMark(); }
}  // namespace

QString helpHtml(const QString &path) {
    if (auto text = helpFileText(path)) return *text;
    return builtInHelp();
}

// NFKC merges width and compatibility forms, and case folding then removes case. The result can
// differ in length from the input, which is why find keeps a position map.
QString foldForFind(const QString &text) { return text.normalized(QString::NormalizationForm_KC).toCaseFolded(); }

QVariant HelpBrowser::loadResource(int, const QUrl &name) {
    // Empty, not nothing: for nothing the document would go and read the file itself.
    const QVariant refused = QByteArray();
    // Any URL with a scheme or a host is refused, and so is every URL when no folder is set.
    if (folder_.isEmpty() || !name.scheme().isEmpty() || !name.host().isEmpty()) return refused;
    // A path inside the folder only: not absolute, no step out of it.
    const QString path = name.path();
    // A leading ':' is refused so that Qt resource paths cannot be named.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(u':') || path.split(u'/').contains(u".."_s))
        return refused;
    // Nor out through a link in it.
    const QString base = QFileInfo(folder_).canonicalFilePath();
    const QString file = QFileInfo(QDir(folder_).filePath(path)).canonicalFilePath();
    // Both paths are canonical, so links are resolved before the prefix test. The added '/' stops
    // a sibling folder such as "help2" from matching "help". A file that does not exist has an
    // empty canonical path and fails the test.
    if (base.isEmpty() || !file.startsWith(base + u'/')) return refused;
    // When readSmallFile gives no bytes, empty bytes are returned, just as for a refusal.
    return readSmallFile(file, kHelpFileLimit).value_or(QByteArray());
}

dlgHelp::dlgHelp(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(u"dlgHelp"_s);
    setWindowTitle(u"ﾍﾙﾌﾟ"_s);

    lstTopics = new QListWidget(this);
    lstTopics->setObjectName(u"lstTopics"_s);
    txtHelp = new HelpBrowser(this);
    txtHelp->setObjectName(u"txtHelp"_s);
    // Only links inside the help are followed: no browser, no network, no other files.
    txtHelp->setOpenExternalLinks(false);
    txtHelp->setOpenLinks(false);
    connect(txtHelp, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Only same-document anchors such as "#name" move the view; every other clicked link is
        // ignored.
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            txtHelp->scrollToAnchor(url.fragment());
    });

    auto *findLabel = new QLabel(u"検索"_s, this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(u"txtFind"_s);
    txtFind->setClearButtonEnabled(true);
    findLabel->setBuddy(txtFind);
    cmdFind = new QPushButton(u"次を検索"_s, this);
    cmdFind->setObjectName(u"cmdFind"_s);
    lblFind = new QLabel(this);
    lblFind->setObjectName(u"lblFind"_s);
    connect(txtFind, &QLineEdit::returnPressed, this, &dlgHelp::findNext);
    connect(cmdFind, &QPushButton::clicked, this, &dlgHelp::findNext);
    connect(txtFind, &QLineEdit::textChanged, lblFind, &QLabel::clear);
    connect(lstTopics, &QListWidget::currentRowChanged, this, &dlgHelp::goToTopic);
    // itemClicked also reports a click on the row that is already current, which currentRowChanged
    // does not.
    connect(lstTopics, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { goToTopic(lstTopics->row(item)); });

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(txtFind, 1);
    findRow->addWidget(cmdFind);
    findRow->addWidget(lblFind);

    auto *left = new QWidget(this);
    auto *leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->addWidget(new QLabel(u"目次"_s, left));
    leftLay->addWidget(lstTopics, 1);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(txtHelp);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 740});

    auto *top = new QVBoxLayout(this);
    top->addLayout(findRow);
    top->addWidget(split, 1);
    resize(1000, 700);
}

void dlgHelp::showHelp() {
    const QString path = findDataFile(QString::fromLatin1(kHelpFile));
    if (const auto text = helpFileText(path)) showHtml(*text, QFileInfo(path).absolutePath());
    else showHtml(builtInHelp());
}

void dlgHelp::showHtml(const QString &html, const QString &folder) {
    txtHelp->setHelpFolder(folder);
    txtHelp->setHtml(html);
    // New text makes the folded copy stale; findNext rebuilds it when it finds it empty.
    folded_.clear();
    fillTopics();
    lblFind->clear();
    show();
    raise();
    activateWindow();
    txtHelp->moveCursor(QTextCursor::Start);
    txtHelp->verticalScrollBar()->setValue(0);
}

void dlgHelp::fillTopics() {
    // Signals are blocked so that clearing and refilling the list does not call goToTopic.
    const QSignalBlocker block(lstTopics);
    lstTopics->clear();
    for (QTextBlock b = txtHelp->document()->begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level < 1 || level > 3 || b.text().trimmed().isEmpty()) continue;
        // Headings of levels 1 to 3 are indented two blanks for each level below 1. Each item
        // stores its block's document position for goToTopic.
        auto *item = new QListWidgetItem(QString(2 * (level - 1), u' ') + b.text().trimmed(), lstTopics);
        item->setData(Qt::UserRole, b.position());
    }
}

void dlgHelp::goToTopic(int row) {
    QListWidgetItem *item = lstTopics->item(row);
    if (!item) return;
    const QTextBlock b = txtHelp->document()->findBlock(item->data(Qt::UserRole).toInt());
    QTextCursor c(b);
    txtHelp->setTextCursor(c);
    // The heading at the top of the view, not just somewhere inside it.
    const qreal y = txtHelp->document()->documentLayout()->blockBoundingRect(b).top();
    txtHelp->verticalScrollBar()->setValue(int(y));
}

void dlgHelp::foldDocument() {
    folded_.clear();
    foldedFrom_.clear();
    foldedTo_.clear();
    for (QTextBlock b = txtHelp->document()->begin(); b.isValid(); b = b.next()) {
        const QString t = b.text();
        const int at = b.position();
        for (qsizetype i = 0; i < t.size();) {
            qsizetype j = i + 1;
            // A surrogate pair, together with any combining marks after it, is folded as one unit
            // so that NFKC sees a base character with its marks.
            if (t[i].isHighSurrogate() && j < t.size() && t[j].isLowSurrogate()) ++j;
            while (j < t.size() && joinsPrevious(t[j])) ++j;
            // Every folded character of a unit maps to the unit's start and end. Example:
            // half-width ｶﾞ is two document characters that fold to one ガ, whose entries span
            // both.
            for (QChar c : foldForFind(t.mid(i, j - i))) {
                folded_ += c;
                foldedFrom_.push_back(at + int(i));
                foldedTo_.push_back(at + int(j));
            }
            i = j;
        }
        // No match runs from one paragraph into the next.
        folded_ += u'\n';
        foldedFrom_.push_back(at + int(t.size()));
        foldedTo_.push_back(at + int(t.size()));
    }
}

bool dlgHelp::findNext() {
    const QString what = foldForFind(txtFind->text());
    lblFind->clear();
    if (what.isEmpty()) return false;
    if (folded_.isEmpty()) foldDocument();
    // From the end of the current selection, then from the top again.
    const int after = txtHelp->textCursor().selectionEnd();
    // This finds the first folded character whose source starts at or after the selection end, so
    // the match already selected is not found again.
    const auto from = std::lower_bound(foldedFrom_.begin(), foldedFrom_.end(), after) - foldedFrom_.begin();
    qsizetype found = folded_.indexOf(what, from);
    if (found < 0) found = folded_.indexOf(what);
    if (found < 0) {
        lblFind->setText(u"見つかりません"_s);
        return false;
    }
    QTextCursor c(txtHelp->document());
    c.setPosition(foldedFrom_[size_t(found)]);
    // The selection ends at the foldedTo_ entry of the last matched character, because one folded
    // character may stand for several document characters.
    c.setPosition(foldedTo_[size_t(found + what.size() - 1)], QTextCursor::KeepAnchor);
    txtHelp->setTextCursor(c);
    txtHelp->ensureCursorVisible();
    return true;
}

}  // namespace zr750
