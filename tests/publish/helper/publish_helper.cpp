// A publishing process for the tests to kill: publishes four units of a line every 100 ms to the
// broker on 127.0.0.1 at the port given, under the prefix given, until it is stopped.

#include "platform/Clock.h"
#include "monitor/MqttPublisher.h"
#include "state/AppState.h"

#include <QCoreApplication>
#include <QTimer>

using namespace zr750;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 2;
    MqttSettings cfg;
    cfg.port = args[1].toInt();
    cfg.prefix = args[2];
    cfg.clientId = QStringLiteral("helper-") + args[2];
    SystemClock clock;
    AppState state;
    state.line.UnitCount = 4;
    MqttPublisher publisher(cfg, clock, MqttPublisher::stderrLog(QStringLiteral("publish-helper")));
    publisher.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++state.line.MonitorTable(0x80, 0);
        publisher.cycleCompleted(state);
    });
    tick.start(100);
    return app.exec();
}
