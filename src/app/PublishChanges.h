#pragma once
// Every row of the change record also goes to the broker, for the desktop program and the service alike.

#include "monitor/MqttPublisher.h"
#include "settings/ChangeRecord.h"

#include <QObject>

namespace zr750 {

inline void publishChanges(ChangeRecord &record, MqttPublisher &publisher) {
    QObject::connect(&record, &ChangeRecord::recorded, &publisher, [&publisher](const ChangeRow &r) {
        publisher.changeRecorded({r.time, r.unit, r.unitName, r.setting, r.code, r.oldValue, r.newValue, r.source,
                                  r.outcome});
    });
}

}  // namespace zr750
