#pragma once
// The help window: the program's own help text with a contents list and a find field.

#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zr750 {

inline constexpr char kHelpFile[] = "zr750-help.html";
// Far more than any help or picture of it needs; a file beyond it is not read at all.
inline constexpr qint64 kHelpFileLimit = 4 * 1024 * 1024;

// The help text of the file at `path` when it is a regular file of valid UTF-8 within the limit,
// else the copy built into the program.
QString helpHtml(const QString &path);

// Text as the help's find compares it: full-width and half-width letters, digits and katakana
// alike (NFKC), and no case.
QString foldForFind(const QString &text);

// The help's text: it shows pictures and style sheets only from the help's own folder, only
// regular files within the limit, so a help file can neither block the program nor fill its memory.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    // Where the help's own files are; empty: it may load none.
    void setHelpFolder(const QString &folder) { folder_ = folder; }
    // The file's bytes, or empty bytes for anything it may not load.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString folder_;
};

class dlgHelp : public QWidget {
    Q_OBJECT
public:
    explicit dlgHelp(QWidget *parent = nullptr);

    // Loads the help (the shipped file, else the built-in copy), opens it at the top with the
    // contents list filled, and brings the window to the front.
    void showHelp();
    // The same for a given text, with the folder its pictures may come from.
    void showHtml(const QString &html, const QString &folder = {});
    // Finds the next occurrence of the find field's text, from the top again after the last one.
    bool findNext();

    QListWidget *lstTopics;
    QLineEdit *txtFind;
    QPushButton *cmdFind;
    QLabel *lblFind;
    HelpBrowser *txtHelp;

private:
    void fillTopics();
    void goToTopic(int row);
    void foldDocument();

    // The document's text folded for find, and for each folded character the document positions
    // of the characters it came from.
    QString folded_;
    std::vector<int> foldedFrom_, foldedTo_;
};

}  // namespace zr750
