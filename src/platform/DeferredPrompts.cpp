/*
 * Queues information boxes and shows them through the wrapped Prompts from one queued call on the
 * event loop. Questions skip the queue. discard() stops all showing for good.
 */
#include "platform/DeferredPrompts.h"

#include <QMetaObject>

namespace zr750 {

DeferredPrompts::DeferredPrompts(Prompts &shown, std::function<bool()> busy, QObject *parent)
    : QObject(parent), shown_(shown), busy_(std::move(busy)) {}

void DeferredPrompts::information(const QString &text, const QString &title, PromptIcon icon) {
    if (discarded_) return;
    // Duplicates are matched by text and title; the icon is not compared.
    if (showing_ && current_.text == text && current_.title == title) return;
    for (const auto &m : queue_)
        if (m.text == text && m.title == title) return;
    queue_.append({text, title, icon});
    post();
}

bool DeferredPrompts::question(const QString &text, const QString &title, PromptIcon icon) {
    return shown_.question(text, title, icon);
}

void DeferredPrompts::discard() {
    discarded_ = true;
    queue_.clear();
}

void DeferredPrompts::post() {
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            posted_ = false;
            showQueued();
        },
        Qt::QueuedConnection);
}

void DeferredPrompts::showQueued() {
    // A box that is open can run the posted call from its own event loop. showing_ makes that call
    // return, and the loop below shows the new message once the box closes.
    if (showing_ || discarded_ || (busy_ && busy_())) return;
    showing_ = true;
    while (!queue_.isEmpty() && !discarded_) {
        current_ = queue_.takeFirst();
        shown_.information(current_.text, current_.title, current_.icon);
    }
    showing_ = false;
    current_ = {};
    if (!discarded_) emit drained();
}

}  // namespace zr750
