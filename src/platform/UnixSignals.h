#pragma once
// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal, delivered in the event loop.

#include <QObject>

class QSocketNotifier;

namespace zr750 {

class UnixSignals : public QObject {
    Q_OBJECT
public:
    explicit UnixSignals(QObject *parent = nullptr);
    ~UnixSignals() override;

signals:
    void terminate();

private:
    QSocketNotifier *notifier_ = nullptr;
};

}  // namespace zr750
