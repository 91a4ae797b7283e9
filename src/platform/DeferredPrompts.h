#pragma once
// Messages raised from work that must not stop (the poll tick, a transfer step): an information
// box is queued and shown from the event loop after that work has returned, one box at a time,
// so the timers that drive the work keep firing while it is open.

#include "platform/Prompts.h"

#include <QObject>
#include <functional>

namespace zr750 {

class DeferredPrompts : public QObject, public Prompts {
    Q_OBJECT
public:
    // `shown` shows the boxes; while `busy` is true nothing is shown (call showQueued() after).
    DeferredPrompts(Prompts &shown, std::function<bool()> busy = {}, QObject *parent = nullptr);

    // Queued; a text already waiting or on screen is not queued again.
    void information(const QString &text, const QString &title = {}, PromptIcon icon = PromptIcon::None) override;
    // A question needs its answer now: asked at once. Ask before the work starts, not inside it.
    bool question(const QString &text, const QString &title = {}, PromptIcon icon = PromptIcon::Question) override;

    qsizetype queued() const { return queue_.size(); }
    // Nothing waits and no box of ours is open.
    bool idle() const { return queue_.isEmpty() && !showing_; }
    // The program ends: what waits is dropped and nothing more is shown.
    void discard();

public slots:
    // Shows what waits, unless busy or a box of ours is already open (that one goes on with it).
    void showQueued();

signals:
    // The last box that waited has been answered.
    void drained();

private:
    struct Message {
        QString text;
        QString title;
        PromptIcon icon = PromptIcon::None;
    };
    void post();

    Prompts &shown_;
    std::function<bool()> busy_;
    QList<Message> queue_;
    Message current_;
    bool posted_ = false;
    bool showing_ = false;
    bool discarded_ = false;
};

}  // namespace zr750
