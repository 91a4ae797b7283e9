#pragma once
// Every message box goes through here, so tests can read the texts and script the answers.

#include <QString>
#include <QStringList>
#include <deque>

class QWidget;

namespace zr750 {

enum class PromptIcon { None, Information, Question, Exclamation, Critical };

class Prompts {
public:
    virtual ~Prompts() = default;
    // OK button only.
    virtual void information(const QString &text, const QString &title = {}, PromptIcon icon = PromptIcon::None) = 0;
    // Yes and No buttons; true for Yes.
    virtual bool question(const QString &text, const QString &title = {}, PromptIcon icon = PromptIcon::Question) = 0;
};

class MessageBoxPrompts : public Prompts {
public:
    explicit MessageBoxPrompts(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    void information(const QString &text, const QString &title, PromptIcon icon) override;
    bool question(const QString &text, const QString &title, PromptIcon icon) override;

private:
    QWidget *parent_;
};

// Passes every box on until closed; after that nothing is shown and every question is answered No
// (the program is ending and no one is to be kept waiting).
class ClosablePrompts : public Prompts {
public:
    explicit ClosablePrompts(Prompts &inner) : inner_(inner) {}
    void information(const QString &text, const QString &title, PromptIcon icon) override {
        if (!closed_) inner_.information(text, title, icon);
    }
    bool question(const QString &text, const QString &title, PromptIcon icon) override {
        return !closed_ && inner_.question(text, title, icon);
    }
    void close() { closed_ = true; }
    bool closed() const { return closed_; }

private:
    Prompts &inner_;
    bool closed_ = false;
};

// Records what was shown; answers questions from a script (Yes when the script is empty).
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString text;
        QString title;
        PromptIcon icon;
        bool isQuestion;
    };
    std::deque<bool> answers;
    QList<Shown> shown;

    void information(const QString &text, const QString &title, PromptIcon icon) override {
        shown.append({text, title, icon, false});
    }
    bool question(const QString &text, const QString &title, PromptIcon icon) override {
        shown.append({text, title, icon, true});
        if (answers.empty()) return true;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList texts() const {
        QStringList l;
        for (const auto &s : shown) l << s.text;
        return l;
    }
};

}  // namespace zr750
