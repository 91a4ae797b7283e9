#pragma once
// How the line is set up: number of units, port, speed, whether to read at start; kept in ZR7INIT.DAT.

#include <QString>
#include <cstdint>
#include <optional>

namespace zr750 {

inline const QString kSpeedTexts[4] = {QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("4800"),
                                       QStringLiteral("2400")};

struct ConnectionSettings {
    int16_t UnitCount = 1;
    int16_t PortIndex = 0;
    int16_t SpeedIndex = 0;
    int16_t StartupRead = 0;
    bool operator==(const ConnectionSettings &) const = default;
    bool valid() const {
        return UnitCount >= 1 && UnitCount <= 32 && PortIndex >= 0 && PortIndex <= 7 && SpeedIndex >= 0 &&
               SpeedIndex <= 3 && StartupRead >= 0 && StartupRead <= 1;
    }
    QString portName() const { return QStringLiteral("COM%1").arg(PortIndex + 1); }
    QString speedText() const { return SpeedIndex >= 0 && SpeedIndex <= 3 ? kSpeedTexts[SpeedIndex] : kSpeedTexts[0]; }
};

inline const QString kInitFile = QStringLiteral("ZR7INIT.DAT");

// Record 1 of the file; nullopt when the file is missing, short or holds a value outside its range.
std::optional<ConnectionSettings> loadConnectionSettings(const QString &path = kInitFile);
bool saveConnectionSettings(const ConnectionSettings &s, const QString &path = kInitFile);

}  // namespace zr750
