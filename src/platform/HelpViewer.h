#pragma once
// The help window: the program's own help text with a contents list and a find field.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace zr750 {

inline constexpr char kHelpFile[] = "zr750-help.html";

// The help text of the file at `path` when it is a readable file of valid UTF-8, else the copy built
// into the program.
QString helpHtml(const QString &path);

class dlgHelp : public QWidget {
    Q_OBJECT
public:
    explicit dlgHelp(QWidget *parent = nullptr);

    // Loads the help (the shipped file, else the built-in copy), opens it at the top with the
    // contents list filled, and brings the window to the front.
    void showHelp();
    // The same for a given text.
    void showHtml(const QString &html);
    // Finds the next occurrence of the find field's text, from the top again after the last one.
    bool findNext();

    QListWidget *lstTopics;
    QLineEdit *txtFind;
    QPushButton *cmdFind;
    QLabel *lblFind;
    QTextBrowser *txtHelp;

private:
    void fillTopics();
    void goToTopic(int row);
};

}  // namespace zr750
