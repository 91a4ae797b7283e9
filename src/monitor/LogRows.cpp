/*
 * Builds the logging CSV and appends its rows. The header has two lines: a title, then date, time
 * and an SV and PV column for each unit. Each row has the date, the time, then two fields per
 * unit. start() checks the target, opens it truncated or for appending, and writes the header when
 * the file is empty, plus a first row once every unit has been polled. After that, tick() writes a
 * row each time the schedule is due. Each row reopens the file through appendLogRow, which checks
 * it again and makes it anew with a header if it is gone. reportFailure keeps a failure to one
 * message until a row succeeds.
 */
#include "monitor/LogRows.h"

#include "link/FormatValue.h"
#include "monitor/HistoryFile.h"
#include "platform/BasicFormat.h"
#include "platform/Prompts.h"
#include "state/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zr750 {

namespace {
// Codes looked up in MonitorTable for each unit's SV and PV fields of a row.
constexpr int kSvCode = 0x83;
constexpr int kPvCode = 0x80;
}  // namespace

// Two columns per unit, in the same order as logRow. For example, a unit 0 named X gives
// "XSV","XPV" after the date and time columns.
QByteArray logHeader(const UnitNameTable &names) {
    QStringList second{QStringLiteral("日付"), QStringLiteral("保存時間")};
    for (int n = 0; n < kMaxUnits; ++n)
        second << names[n].Name + QStringLiteral("SV") << names[n].Name + QStringLiteral("PV");
    return quotedLine({QStringLiteral("ZR-750 制御入力値(PV)ﾃﾞｰﾀ")}) + quotedLine(second);
}

QByteArray logRow(const QDateTime &t, const AppState &st) {
    QStringList f{shortDate(t.date()), fmt::dateTime(t, QStringLiteral("h:n:s AM/PM"))};
    for (int n = 0; n < kMaxUnits; ++n) {
        // A unit with a communication error still adds two fields, both empty, so later units stay
        // under their own headers.
        if (st.line.CommError[n] != 0) {
            f << QString() << QString();
            continue;
        }
        f << FormatValue(4, st.line.MonitorTable(kSvCode, n), n, st.UnitSpec, st.settings)
          << FormatValue(4, st.line.MonitorTable(kPvCode, n), n, st.UnitSpec, st.settings);
    }
    return quotedLine(f);
}

QString defaultLogName(const QString &home, const QDateTime &t) {
    return QDir(home).filePath(QStringLiteral("Logging/") + fmt::dateTime(t, QStringLiteral("yymmdd_")) +
                               fmt::dateTime(t, QStringLiteral("hhmm")) + QStringLiteral(".csv"));
}

// The link test comes before exists(), so a link is refused even when it points to a regular file
// or to nothing.
bool acceptableLogTarget(const QString &path, const QString &home, const QString &historyFile) {
    if (path.isEmpty()) return false;
    const QFileInfo target(path);
    // Rows never follow a link, so a link could take no row.
    if (target.isSymLink() || (target.exists() && !target.isFile())) return false;
    return !isOwnFile(path, home, historyFile);
}

bool appendWhole(QFile &f, const QByteArray &bytes) {
    // Unbuffered, so a failing write is seen here and not later at close.
    if (!f.isOpen() && !f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    return appendAllOrNothing(f, bytes);
}

// The file is reopened for every row, so a file that was swapped, deleted or recreated since the
// last row is checked again.
LogWrite appendLogRow(const QString &path, const QByteArray &header, const QByteArray &row, const QList<FileId> &own) {
    const OpenRules rules{false, own};
    QFile f;
    OpenResult opened = openChecked(f, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly, rules);
    // Deleted, or its folder made anew: only a new file, so nothing put there meanwhile is taken.
    if (opened == OpenResult::Missing)
        opened = openChecked(f, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly, rules);
    switch (opened) {
    case OpenResult::Opened: break;
    case OpenResult::Link:
    case OpenResult::NotRegular:
    case OpenResult::Refused: return LogWrite::Refused;
    // Any other open result, for example a failed open, counts as Failed rather than Refused.
    default: return LogWrite::Failed;
    }
    // This tests the size after opening, so an existing but empty file gets the header too, not
    // just a newly made one.
    const bool headerFirst = f.size() == 0;
    if (!appendWhole(f, headerFirst ? header + row : row)) return LogWrite::Failed;
    return headerFirst ? LogWrite::HeaderWritten : LogWrite::Written;
}

LogWriter::LogWriter(const AppState &state, Prompts &prompts, QString home)
    : s_(state), prompts_(prompts), home_(std::move(home)) {}

// Every flag is reset before the target check, so a refused start leaves the writer stopped. An
// interval of 0 or less becomes 1 second.
LogStart LogWriter::start(const QString &path, const QDateTime &now, int interval, Mode mode) {
    path_ = path;
    interval_ = std::max(interval, 1);
    running_ = false;
    rowFailed_ = false;
    begun_ = false;
    recreatedTold_ = false;
    if (!acceptableLogTarget(path_, home_, s_.HistoryFilePath)) return LogStart::Refused;
    firstRowWaiting_ = !allUnitsPolled(s_.line);
    // While units are still unpolled the row is empty, so only the header is written now.
    const QByteArray row = firstRowWaiting_ ? QByteArray() : logRow(now, s_);
    QFile f;
    const QIODevice::OpenMode how =
        mode == Mode::Replace ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append;
    const OpenResult opened = openChecked(f, path_, how, {false, ownFiles(home_, s_.HistoryFilePath)});
    if (opened == OpenResult::Link || opened == OpenResult::NotRegular || opened == OpenResult::Refused)
        return LogStart::Refused;
    // A file that holds rows already (appending) goes on without a second header.
    const bool written =
        opened == OpenResult::Opened && appendWhole(f, (f.size() == 0 ? logHeader(s_.UnitNames) : QByteArray()) + row);
    schedule.start(now.toSecsSinceEpoch(), interval_);
    running_ = true;
    if (!written) {
        rowFailed_ = true;
        return LogStart::Failed;
    }
    begun_ = true;
    return LogStart::Started;
}

void LogWriter::tick(const QDateTime &now) {
    if (!running_) return;
    if (firstRowWaiting_) {
        if (!allUnitsPolled(s_.line)) return;
        // The schedule starts with the first measured row.
        firstRowWaiting_ = false;
        // The schedule restarts from the first measured row, so the next row is due one interval
        // after it.
        schedule.start(now.toSecsSinceEpoch(), interval_);
    } else if (!schedule.tick(now.toSecsSinceEpoch())) {
        return;
    }
    writeRow(now);
}

void LogWriter::writeRow(const QDateTime &now) {
    // The header is built for every row, but appendLogRow writes it only into an empty file.
    const LogWrite result =
        appendLogRow(path_, logHeader(s_.UnitNames), logRow(now, s_), ownFiles(home_, s_.HistoryFilePath));
    if (result == LogWrite::Written || result == LogWrite::HeaderWritten) {
        rowFailed_ = false;
        // A header written after begun_ means the file was made again. This is told once per
        // start(), because recreatedTold_ is reset there.
        const bool remade = result == LogWrite::HeaderWritten && begun_;
        begun_ = true;
        if (!remade || recreatedTold_) return;
        recreatedTold_ = true;
        prompts_.information(msg::logRecreated(path_));
        return;
    }
    reportFailure(result == LogWrite::Refused ? msg::logTargetRefused(path_) : msg::kInitWriteFailed);
}

void LogWriter::reportFailure(const QString &text) {
    if (rowFailed_) return;
    // The flag first: a tick that runs inside the message box's loop stays quiet.
    rowFailed_ = true;
    prompts_.information(text);
}

}  // namespace zr750
