#pragma once
// File and colour choosers. A cancelled chooser gives nullopt ("no choice"), never an exception.

#include <QColor>
#include <QString>
#include <deque>
#include <optional>

class QWidget;

namespace zr750 {

struct SaveRequest {
    QString filter;         // Qt filter text, e.g. "*.csv(csvファイル) (*.csv)"
    QString defaultSuffix;  // added only when the chosen name has none
    QString initialFolder;
};

class Choosers {
public:
    virtual ~Choosers() = default;
    // The caller asks about an existing file itself; the chooser never confirms an overwrite.
    virtual std::optional<QString> saveFile(const SaveRequest &request) = 0;
    // An existing file to read.
    virtual std::optional<QString> openFile(const SaveRequest &request) = 0;
    virtual std::optional<QColor> color(const QColor &initial) = 0;
};

class DialogChoosers : public Choosers {
public:
    explicit DialogChoosers(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    std::optional<QString> saveFile(const SaveRequest &request) override;
    std::optional<QString> openFile(const SaveRequest &request) override;
    std::optional<QColor> color(const QColor &initial) override;

private:
    QWidget *parent_;
};

// Answers from a script; an empty script answers "no choice". Records what was asked.
class ScriptedChoosers : public Choosers {
public:
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QColor>> colors;
    QList<SaveRequest> saveAsked;
    QList<SaveRequest> openAsked;
    int colorAsked = 0;

    std::optional<QString> saveFile(const SaveRequest &request) override {
        saveAsked.append(request);
        return nextFile();
    }
    std::optional<QString> openFile(const SaveRequest &request) override {
        openAsked.append(request);
        return nextFile();
    }
    std::optional<QColor> color(const QColor &) override {
        ++colorAsked;
        if (colors.empty()) return std::nullopt;
        auto c = colors.front();
        colors.pop_front();
        return c;
    }

private:
    std::optional<QString> nextFile() {
        if (files.empty() || !files.front() || files.front()->isEmpty()) {
            if (!files.empty()) files.pop_front();
            return std::nullopt;
        }
        const QString f = *files.front();
        files.pop_front();
        return f;
    }
};

// Choosers for code that has been given none: every choice is cancelled.
Choosers &noChoosers();

}  // namespace zr750
