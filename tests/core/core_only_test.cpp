// The core alone, without any window library: the start-up read and three poll cycles against the
// in-process simulated line, through the line engine as the headless service drives it.

#include "app/SimTransport.h"
#include "monitor/LineEngine.h"
#include "platform/Prompts.h"
#include "sim/Line.h"
#include "sim/Unit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace zr750;

namespace {

TEST(CoreOnly, StartupReadAndThreePollCyclesFillTheTables) {
    const QString device = QStringLiteral("sim");
    ControllerLink link(
        [&](const QString &n) { return n == QLatin1String("ZR750_COM1") ? device : QString(); },
        [](const QString &) { return std::make_unique<SimTransport>(QStringLiteral("--units 0-2 --bitrate 0")); });
    link.PortName(QStringLiteral("COM1"));
    AppState state;
    state.line.UnitCount = 3;
    ScriptedPrompts prompts;
    LineEngine engine(state, link, prompts);
    ASSERT_TRUE(engine.open());
    auto *sim = static_cast<SimTransport *>(link.transport())->line();
    sim->unit(2)->setSetting(0x1000, 777);

    bool readDone = false;
    int cycles = 0;
    QObject::connect(&engine, &LineEngine::jobFinished, [&](const JobReport &r) {
        if (r.job != LineJob::StartupRead) return;
        EXPECT_EQ(r.received.failed, 0);
        readDone = true;
        engine.startPolling();
    });
    QObject::connect(&engine, &LineEngine::monitorsRefreshed, [&] {
        if (readDone) ++cycles;
    });
    engine.startUp(true);
    QDeadlineTimer deadline(60000);
    while (cycles < 4 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_GE(cycles, 4);  // the sweep that ends the start-up read's monitor part is not a poll cycle

    EXPECT_EQ(state.line.SettingsReadMask, 1u);
    for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(state.line.CommError[u], 0) << u;
        EXPECT_NE(state.line.MonitorTable(0x80, u), 0) << u;  // a furnace at room temperature
        EXPECT_EQ(state.settings.param(0x3F, u), sim->unit(u)->read(0x3F).value_or(-1)) << u;
    }
    EXPECT_TRUE(allUnitsPolled(state.line));
    EXPECT_EQ(state.settings.StepTable[0][0][0][0], sim->unit(0)->setting(0x1000));
    EXPECT_EQ(state.settings.StepTable[2][0][0][0], 0);  // unit 2 is read only when chosen
    engine.end();
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
