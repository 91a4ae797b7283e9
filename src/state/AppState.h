#pragma once
// All of the program's state in one place, owned by the application and handed down by reference.

#include "state/UnitNames.h"
#include "state/UnitHardware.h"
#include "state/LineState.h"
#include "state/ConnectionSettings.h"
#include "state/ChartSettings.h"
#include "state/EditState.h"
#include "state/SettingsTables.h"
#include "state/ReceivedSettings.h"

#include <QString>
#include <array>

namespace zr750 {

class Prompts;
class Clock;
class Choosers;
Choosers &noChoosers();
class Printers;
Printers &noPrinters();

struct AppState {
    LineState line;
    SettingsTables settings;
    ReceivedSettings received;  // what each unit last reported, setting by setting
    EditState edit;
    UnitSpecTable UnitSpec{};
    ConnectionSettings conn;
    UnitNameTable UnitNames = defaultUnitNames();
    ChartSettings chart = defaultChartSettings();
    LoggingSettings logging;
    QString HistoryFilePath;
    int16_t HistoryRow = 1;                                // 1..100, the grid row the next event goes to
    std::array<std::array<int16_t, 15>, 32> AlarmState{};  // -1 last recorded on, 0 off
    std::array<std::array<QString, 4>, 100> HistoryRows;   // date, time, unit name, message
    int16_t LoginOk = 0;
    // The printer chosen for this run ("" = the system's default when printing); kept in no file.
    QString CurrentPrinter;
    int16_t PrinterChoice = -2;
};

// Services the windows use instead of reaching the desktop directly; tests hand in scripted ones.
struct Services {
    Prompts &prompts;
    Clock &clock;
    Choosers &choosers = noChoosers();
    Printers &printers = noPrinters();
};

}  // namespace zr750
