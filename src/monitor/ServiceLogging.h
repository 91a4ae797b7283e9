#pragma once
// Logging as zr750-monitord does it: started by what ZR7CHART.DAT says, with no one to ask.

#include "monitor/LogRows.h"

#include <QTimer>
#include <functional>

namespace zr750 {

class Clock;

class ServiceLogging {
public:
    // `note`: one line of the service's own log.
    using Note = std::function<void(const QString &)>;

    ServiceLogging(const AppState &state, Prompts &prompts, const Clock &clock, QString home, Note note);
    ServiceLogging(const ServiceLogging &) = delete;
    ServiceLogging &operator=(const ServiceLogging &) = delete;

    // Starts when LoggingActive says so, into the default file of now, at the stored interval. The
    // desktop program asks for a chosen file at every start and keeps no name of it, so the service
    // takes the default name there too and says so. A file of that name already there (a restart
    // within the minute) is continued, never replaced. A file that cannot be written now is said once
    // and tried again at every row.
    void start();
    const LogWriter &writer() const { return writer_; }

private:
    const AppState &s_;
    Prompts &prompts_;
    const Clock &clock_;
    QString home_;
    Note note_;
    LogWriter writer_;
    QTimer timer_;
};

}  // namespace zr750
