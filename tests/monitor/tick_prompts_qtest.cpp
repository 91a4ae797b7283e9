// A box raised from the line's work must not stop the poll: it opens after the step that raised it,
// and polling goes on while it is open.

#include "monitor/LineEngine.h"
#include "link/support/FakeUnits.h"
#include "platform/DeferredPrompts.h"
#include "settings/WriteQueue.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

using namespace zr750;
using namespace zr750::test;

namespace {

// Stands for a modal box: runs a nested event loop until `open` more exchanges have gone out
// (bounded), as exec() would while the operator has not pressed OK.
struct NestedLoopPrompts : Prompts {
    const ScriptedTransport *&peer;
    int open = 20;
    QStringList texts;
    QList<qsizetype> exchangesWhileOpen;

    explicit NestedLoopPrompts(const ScriptedTransport *&p) : peer(p) {}
    void information(const QString &text, const QString &, PromptIcon) override {
        texts << text;
        const qsizetype before = peer->requests.size();
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (peer->requests.size() - before >= open) loop.quit();
        });
        check.start(1);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        exchangesWhileOpen << peer->requests.size() - before;
    }
    bool question(const QString &, const QString &, PromptIcon) override { return true; }
};

}  // namespace

class TickPromptsTest : public QObject {
    Q_OBJECT
private slots:
    void boxesFromTheLineOpenAfterItsStepAndThePollGoesOn() {
        FakeUnits units;
        units.special[{0, 0x1230}] = FakeUnits::Answer::Nak;
        units.special[{1, 0x1230}] = FakeUnits::Answer::Nak;
        ScriptedTransport *peer = nullptr;
        auto link = linkOver(peer, [&](const QByteArray &r) { return units.answer(r); });
        const ScriptedTransport *seen = peer;
        NestedLoopPrompts boxes(seen);
        DeferredPrompts deferred(boxes);
        AppState state;
        state.line.LinkOpen = true;
        state.line.UnitCount = 2;
        LineEngine engine(state, *link, deferred);
        engine.startPolling();
        // Two refused writes, the second while the first one's box is open.
        QVERIFY(queueWrite(state.settings, state.edit, state.line, *makeWrite(0, 17, 2, 3, 5)));
        QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.size() == 1, 5000);
        QVERIFY(queueWrite(state.settings, state.edit, state.line, *makeWrite(1, 17, 2, 3, 6)));
        QTRY_VERIFY_WITH_TIMEOUT(boxes.exchangesWhileOpen.size() == 2 && deferred.queued() == 0, 10000);
        QCOMPARE(boxes.texts, (QStringList{kWriteRefusedText, kWriteRefusedText}));
        for (qsizetype n : boxes.exchangesWhileOpen) QVERIFY(n >= boxes.open);
        engine.end();
    }

    void nothingIsShownOnceDiscarded() {
        int shown = 0;
        struct Counting : Prompts {
            int &n;
            explicit Counting(int &c) : n(c) {}
            void information(const QString &, const QString &, PromptIcon) override { ++n; }
            bool question(const QString &, const QString &, PromptIcon) override { return false; }
        } counting(shown);
        DeferredPrompts deferred(counting);
        deferred.information(QStringLiteral("late"));
        deferred.discard();
        deferred.information(QStringLiteral("later"));
        QCoreApplication::processEvents();
        QCOMPARE(shown, 0);
    }
};

QTEST_MAIN(TickPromptsTest)
#include "tick_prompts_qtest.moc"
