/*
 * Starts logging without asking anyone, into the default file. A 200 ms timer then hands the
 * clock's time to the writer, which decides when a row is due.
 */
#include "monitor/ServiceLogging.h"

#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "state/Messages.h"

namespace zr750 {

ServiceLogging::ServiceLogging(const AppState &state, Prompts &prompts, const Clock &clock, QString home, Note note)
    : s_(state),
      prompts_(prompts),
      clock_(clock),
      home_(home),
      note_(std::move(note)),
      writer_(state, prompts, std::move(home)) {
    timer_.setInterval(200);
    QObject::connect(&timer_, &QTimer::timeout, [this] { writer_.tick(clock_.now()); });
}

void ServiceLogging::start() {
    // When logging is off, the timer is never started and nothing is written.
    if (s_.logging.LoggingActive == 0) return;
    const QDateTime now = clock_.now();
    const QString path = defaultLogName(home_, now);
    if (s_.logging.LogNamingDefault == 0)
        note_(QStringLiteral("logging is set to a file chosen in a dialog, which the service cannot ask for: "
                             "it logs to the default file %1")
                  .arg(path));
    // A refused target ends here without the timer. A failure is reported, but the timer still
    // starts, so later rows try again.
    switch (writer_.start(path, now, s_.logging.LogInterval, LogWriter::Mode::Append)) {
    case LogStart::Refused:
        prompts_.information(msg::logTargetRefused(path));
        note_(QStringLiteral("logging stays off"));
        return;
    case LogStart::Failed: prompts_.information(msg::kInitWriteFailed); break;
    case LogStart::Started: break;
    }
    note_(QStringLiteral("logging to %1 every %2 s").arg(path).arg(s_.logging.LogInterval));
    timer_.start();
}

}  // namespace zr750
