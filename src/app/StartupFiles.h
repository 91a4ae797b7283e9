#pragma once
// Connection settings, working folders and the run's history file.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace zr750 {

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
    QString speedText() const;
};

inline const QString kInitFile = QStringLiteral("ZR7INIT.DAT");
inline const QString kSpeedTexts[4] = {QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("4800"),
                                       QStringLiteral("2400")};

// Record 1 of the file; nullopt when the file is missing, short or holds a value outside its range.
std::optional<ConnectionSettings> loadConnectionSettings(const QString &path = kInitFile);
bool saveConnectionSettings(const ConnectionSettings &s, const QString &path = kInitFile);

// "His_2024_3_7_9_5.txt"
QString historyFileName(const QDateTime &start);
// The date as the files write it (the short date form).
QString shortDate(const QDate &d);
// A line of quoted fields, comma-separated, ended by CR LF, in Shift-JIS.
QByteArray quotedLine(const QStringList &fields);
// Creates (or replaces) the history file with its two header lines.
bool writeHistoryHeader(const QString &path, const QDateTime &start);
bool appendLine(const QString &path, const QByteArray &line);

}  // namespace zr750
