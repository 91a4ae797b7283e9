#include "platform/HelpViewer.h"

#include "platform/DataFiles.h"

#include <QAbstractTextDocumentLayout>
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
#include <optional>

// The built-in copy lives in a static library: its resources must be registered by hand.
static void initHelpResource() { Q_INIT_RESOURCE(help); }

using namespace Qt::StringLiterals;

namespace zr750 {

namespace {
std::optional<QString> utf8File(const QString &path) {
    if (path.isEmpty()) return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}
}  // namespace

QString helpHtml(const QString &path) {
    if (auto text = utf8File(path)) return *text;
    initHelpResource();
    return utf8File(u":/help/"_s + QString::fromLatin1(kHelpFile)).value_or(QString());
}

dlgHelp::dlgHelp(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(u"dlgHelp"_s);
    setWindowTitle(u"ﾍﾙﾌﾟ"_s);

    lstTopics = new QListWidget(this);
    lstTopics->setObjectName(u"lstTopics"_s);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(u"txtHelp"_s);
    // Only links inside the help are followed: no browser, no network, no other files.
    txtHelp->setOpenExternalLinks(false);
    txtHelp->setOpenLinks(false);
    connect(txtHelp, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) txtHelp->scrollToAnchor(url.fragment());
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
    connect(lstTopics, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { goToTopic(lstTopics->row(item)); });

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

void dlgHelp::showHelp() { showHtml(helpHtml(findDataFile(QString::fromLatin1(kHelpFile)))); }

void dlgHelp::showHtml(const QString &html) {
    txtHelp->setHtml(html);
    fillTopics();
    lblFind->clear();
    show();
    raise();
    activateWindow();
    txtHelp->moveCursor(QTextCursor::Start);
    txtHelp->verticalScrollBar()->setValue(0);
}

void dlgHelp::fillTopics() {
    const QSignalBlocker block(lstTopics);
    lstTopics->clear();
    for (QTextBlock b = txtHelp->document()->begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level < 1 || level > 3 || b.text().trimmed().isEmpty()) continue;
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

bool dlgHelp::findNext() {
    const QString what = txtFind->text();
    lblFind->clear();
    if (what.isEmpty()) return false;
    if (txtHelp->find(what)) return true;
    const QTextCursor keep = txtHelp->textCursor();
    txtHelp->moveCursor(QTextCursor::Start);
    if (txtHelp->find(what)) return true;
    txtHelp->setTextCursor(keep);
    lblFind->setText(u"見つかりません"_s);
    return false;
}

}  // namespace zr750
