// A box raised from the poll tick must not stop the poll: it opens after the tick has returned and
// ticks go on while it is open.

#include "monitor/PollTimer.h"
#include "platform/DeferredPrompts.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

using namespace zr750;

namespace {

// Stands for a modal box: runs a nested event loop until `ticksOpen` more ticks have passed
// (bounded), as exec() would while the operator has not pressed OK.
struct NestedLoopPrompts : Prompts {
    PollTimer &timer;
    const int &ticks;
    int ticksOpen = 20;
    QStringList texts;
    QList<int> ticksWhileOpen;
    bool openedInsideTick = false;

    NestedLoopPrompts(PollTimer &t, const int &n) : timer(t), ticks(n) {}
    void information(const QString &text, const QString &, PromptIcon) override {
        texts << text;
        openedInsideTick = openedInsideTick || timer.inTick();
        const int before = ticks;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (ticks - before >= ticksOpen) loop.quit();
        });
        check.start(1);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        ticksWhileOpen << ticks - before;
    }
    bool question(const QString &, const QString &, PromptIcon) override { return true; }
};

}  // namespace

class TickPromptsTest : public QObject {
    Q_OBJECT
private slots:
    void boxesFromTheTickOpenAfterItAndThePollGoesOn() {
        PollTimer timer;
        timer.setInterval(1);
        int ticks = 0;
        NestedLoopPrompts boxes(timer, ticks);
        DeferredPrompts deferred(boxes, [&] { return timer.inTick(); });
        connect(&timer, &PollTimer::tickEnded, &deferred, &DeferredPrompts::showQueued, Qt::QueuedConnection);
        connect(&timer, &PollTimer::timeout, this, [&] {
            ++ticks;
            // The tick lets events through, as long reads do; no box may open in here.
            QCoreApplication::processEvents();
            if (ticks == 3 || ticks == 4) deferred.information(QStringLiteral("file"));
            if (ticks == 10) deferred.information(QStringLiteral("refused"));
        });
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 60 && deferred.queued() == 0 && boxes.texts.size() == 2, 10000);
        timer.stop();
        QCOMPARE(boxes.texts, (QStringList{"file", "refused"}));  // the repeat while one is open is dropped
        QVERIFY(!boxes.openedInsideTick);
        for (int n : boxes.ticksWhileOpen) QVERIFY(n >= boxes.ticksOpen);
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
