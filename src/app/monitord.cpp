// zr750-monitord: the line without windows, as a plant service. It polls every unit, keeps the alarm
// history and the logging CSV and publishes every unit to an MQTT broker; what the desktop program
// would show in a box goes to standard error, one line each, and where it would ask, the safe answer
// is taken.

#include "admin/UnitNameFile.h"
#include "admin/UnitSpecFile.h"
#include "app/AppHome.h"
#include "app/PublishChanges.h"
#include "app/SimTransport.h"
#include "controls/ChartSettingsFile.h"
#include "monitor/LineEngine.h"
#include "link/SerialTransport.h"
#include "monitor/AlarmHistory.h"
#include "monitor/HistoryFile.h"
#include "monitor/ServiceLogging.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/UnixSignals.h"
#include "monitor/MqttConfig.h"
#include "monitor/MqttPublisher.h"
#include "settings/ChangeRecord.h"
#include "settings/DataInit.h"
#include "state/AppState.h"
#include "state/ConnectionSettings.h"
#include "state/Messages.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <systemd/sd-daemon.h>

using namespace zr750;

namespace {

// Printed as it stands by --help.
const char kHelp[] =
    "Usage: zr750-monitord [--home DIR] [--config FILE]\n"
    "\n"
    "Polls up to 32 ZR-750 program temperature controllers on one serial line without windows, keeps\n"
    "the alarm history and the logging CSV and publishes every unit to an MQTT broker (see\n"
    "zr750-monitord(8)).\n"
    "\n"
    "  --home DIR       application folder, as for zr750-monitor\n"
    "  --config FILE    the publishing configuration (default: zr750-monitor.conf in the folder)\n"
    "  --version        the version of the program\n"
    "  --help           this text\n";

// Writes one timestamped line to standard error per message. CR LF and LF both become spaces, and
// the text is trimmed.
void logLine(const QString &text) {
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A box's text may hold line breaks; the log keeps one line per message.
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "zr750-monitord: %s %s\n", when.toLocal8Bit().constData(),
                 flat.trimmed().toLocal8Bit().constData());
    // Flushing at once lets each line reach the service's log as it happens.
    std::fflush(stderr);
}

// Boxes become log lines; questions get the answer that changes nothing.
class LogPrompts : public Prompts {
public:
    void information(const QString &text, const QString & = {}, PromptIcon = PromptIcon::None) override {
        logLine(text);
    }
    // The question is logged with the answer it got, and the answer is always false.
    bool question(const QString &text, const QString & = {}, PromptIcon = PromptIcon::Question) override {
        logLine(text + QStringLiteral(" -> No (the service asks no one)"));
        return false;
    }
};

}  // namespace

int main(int argc, char **argv) {
    QString homeArg, configArg;
    for (int i = 1; i < argc; ++i) {
        // Worked out per argument, so an option given as the last argument has no value and is
        // reported as unknown.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zr750-monitord %s\n", kVersion);
            return 0;
        }
        // A repeated option keeps its last value.
        if (std::strcmp(argv[i], "--home") == 0 && hasValue) homeArg = QString::fromLocal8Bit(argv[++i]);
        else if (std::strncmp(argv[i], "--home=", 7) == 0) homeArg = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strcmp(argv[i], "--config") == 0 && hasValue) configArg = QString::fromLocal8Bit(argv[++i]);
        else if (std::strncmp(argv[i], "--config=", 9) == 0) configArg = QString::fromLocal8Bit(argv[i] + 9);
        else {
            std::fprintf(stderr, "zr750-monitord: unknown option %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    LogPrompts prompts;
    SystemClock clock;
    AppState st;

    // The start procedure of the desktop program, without its windows.
    const QString home = resolveAppHome(homeArg, QCoreApplication::applicationDirPath());
    // Later relative paths, such as the default ZR7INIT.DAT, resolve against this folder, so the
    // service stops with 1 if it cannot move there.
    if (!QFileInfo(home).isDir() || !QDir::setCurrent(home)) {
        prompts.information(msg::homeFailed(home));
        return 1;
    }
    const QDir here = QDir::current();
    // A missing folder that cannot be created is only logged, and the start goes on.
    for (const char *folder : {"Logging", "History", "Setdata"})
        if (!QFileInfo(here.filePath(QString::fromLatin1(folder))).isDir() && !here.mkdir(QString::fromLatin1(folder)))
            prompts.information(msg::folderFailed(here.absoluteFilePath(QString::fromLatin1(folder))));
    // The history file in History is named from the start time. A failed header is only logged.
    st.HistoryFilePath = here.absoluteFilePath(QStringLiteral("History/") + historyFileName(clock.now()));
    if (!writeHistoryHeader(st.HistoryFilePath, clock.now()))
        prompts.information(msg::historyFileFailed(st.HistoryFilePath));
    // Without the file, the struct's defaults stay: one unit, COM1, speed index 0 ("19200"), and a
    // startup read.
    if (const auto conn = loadConnectionSettings()) {
        st.conn = *conn;
    } else {
        // The desktop program writes the defaults after its own questions; the service only uses them.
        logLine(QStringLiteral("no usable ZR7INIT.DAT: the default connection settings are used, not written"));
    }
    st.line.UnitCount = st.conn.UnitCount;
    if (const auto specs = loadUnitSpecs()) {
        st.UnitSpec = specs->specs;
        if (specs->badRecords) prompts.information(msg::fileDamaged(kTypeFile));
    } else {
        logLine(QStringLiteral("no ZR7TYPE.DAT: every unit is taken as of the first type until it is declared"));
    }
    // Must follow the unit spec load, since it takes st.UnitSpec.
    Datainitial(st.settings, st.UnitSpec);
    if (const auto names = loadUnitNames()) {
        st.UnitNames = names->names;
        if (names->badRecords) prompts.information(msg::fileDamaged(kNameFile));
    }
    if (const auto chart = loadChartFile()) {
        st.logging = chart->logging;
        if (chart->badRecords) prompts.information(msg::fileDamaged(kChartFile));
    }
    ServiceLogging logging(st, prompts, clock, home, logLine);
    logging.start();

    // The line, as the desktop program sets it up.
    const QString simOptions = qEnvironmentVariable("ZR750_SIM");
    // The device "sim" gets the simulated line with the ZR750_SIM options. Any other device gets a
    // serial port.
    ControllerLink link(systemEnv(), [simOptions](const QString &device) -> std::unique_ptr<Transport> {
        if (device == QLatin1String("sim")) return std::make_unique<SimTransport>(simOptions);
        return std::make_unique<SerialTransport>();
    });
    // Clamped to 0..7. For example, PortIndex 2 gives "COM3".
    link.PortName(QStringLiteral("COM%1").arg(std::clamp<int>(st.conn.PortIndex, 0, 7) + 1));
    link.Speed(kSpeedTexts[std::clamp<int>(st.conn.SpeedIndex, 0, 3)]);
    LineEngine engine(st, link, prompts);
    AlarmHistory history(st, prompts, clock);
    ChangeRecord changes(st, prompts, clock, here.absoluteFilePath(QStringLiteral("Changes")));
    // Every write answer the exchanger sees goes into the change record.
    engine.exchanger().setWriteObserver([&changes](const WriteAnswer &a) { changes.writeAnswered(a); });
    QObject::connect(&engine, &LineEngine::statusWordRead, &history, &AlarmHistory::AlarmChk);

    // Publishing, when the folder (or --config) holds a configuration.
    const MqttConfig config = loadMqttConfig(configArg.isEmpty() ? QString::fromLatin1(kConfigFileName) : configArg,
                                             !configArg.isEmpty(), QSysInfo::machineHostName());
    if (!config.message.isEmpty()) logLine(config.message);
    std::unique_ptr<MqttPublisher> publisher;
    // The publisher exists only in the On state, and the later lambdas check it for null.
    if (config.state == MqttConfig::State::On) {
        publisher = std::make_unique<MqttPublisher>(config.settings, clock,
                                                    MqttPublisher::stderrLog(QStringLiteral("zr750-monitord")));
        publisher->start();
        QObject::connect(&history, &AlarmHistory::eventWritten, publisher.get(), &MqttPublisher::historyEvent);
        publishChanges(changes, *publisher);
    }
    // Runs at the end of each poll cycle.
    QObject::connect(&engine, &LineEngine::monitorsRefreshed, [&] {
        if (publisher) publisher->pollCycleEnded(st);
        // A hung line stops this, and systemd restarts the service.
        sd_notify(0, "WATCHDOG=1");
    });

    // READY=1 goes out only once polling has begun, whether straight away or after the startup
    // read.
    const auto startPolling = [&] {
        engine.startPolling();
        sd_notify(0, "READY=1");
        logLine(QStringLiteral("polling %1 units").arg(st.line.UnitCount));
    };
    // When the startup read job ends, polling starts.
    QObject::connect(&engine, &LineEngine::jobFinished, [&](const JobReport &r) {
        if (r.job == LineJob::StartupRead) startPolling();
    });
    if (!engine.open()) prompts.information(msg::kLinkFailed);
    // The startup read runs only when the link opened and StartupRead is 0. Otherwise, including a
    // failed open, polling starts at once.
    if (st.line.LinkOpen && st.conn.StartupRead == 0) {
        st.line.StartupReadDone = -1;
        engine.startUp(true);
    } else {
        // All 32 bits set.
        st.line.SettingsReadMask = 0xFFFFFFFFu;
        startPolling();
    }

    // The orderly end: no exchange starts any more, "offline" goes out, then the event loop ends.
    UnixSignals signalsIn;
    // The engine, the change record and the link are ended before the publisher. Without a
    // publisher the event loop quits at once.
    QObject::connect(&signalsIn, &UnixSignals::terminate, [&] {
        sd_notify(0, "STOPPING=1");
        logLine(QStringLiteral("ending"));
        engine.end();
        changes.finish();
        link.Close();
        st.line.LinkOpen = false;
        if (!publisher) return QCoreApplication::quit();
        // Connected before stop(), so a stopped emitted during the call is not missed. The
        // isStopped check quits when stop finished at once.
        QObject::connect(publisher.get(), &MqttPublisher::stopped, &app, &QCoreApplication::quit);
        publisher->stop();
        if (publisher->isStopped()) QCoreApplication::quit();
    });
    // Returns the event loop's exit code once quit is called in the end procedure above.
    return QCoreApplication::exec();
}
