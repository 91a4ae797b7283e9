/*
 * Keeps a monthly record, in Shift-JIS quoted CSV, of answered writes to unit settings and of
 * operator operations. describeWrite turns an answer into a row, or into nothing when the value
 * did not change or the code is unknown. writeAnswered queues the row, announces it and flushes.
 * flush appends the queued rows to each month's changes_yyyyMM.csv and adds a header to an empty
 * file; on failure it tells the user once and retries on a timer. finish makes a last attempt,
 * syncs the files written and prints any rows still queued to stderr.
 */
#include "settings/ChangeRecord.h"

#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/SafeFiles.h"
#include "platform/Text.h"
#include "settings/SettingLabels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace zr750 {

using namespace Qt::StringLiterals;

namespace {

// Delay before the next flush attempt after a failure, in milliseconds.
constexpr int kRetryMs = 5000;

// The operation values the monitor's commands write: their wording and what a value means.
struct Operation {
    uint16_t code;
    const char16_t *setting;
    const char16_t *on;   // value 1 (or any value, when off is null)
    const char16_t *off;  // value 0
};
// Consulted only for codes that are not settings; an entry without off wording shows its on
// wording for every value.
constexpr Operation kOperations[] = {
    {0x42, u"RUN/STOP", u"RUN", u"STOP"},
    {0x43, u"HOLD", u"HOLD", nullptr},
    {0x44, u"ADV", u"ADV", nullptr},
    {0x45, u"B.ADV", u"B.ADV", nullptr},
    {0x0E, u"AT", u"AT開始", u"AT停止"},
    {0x0B, u"AUTO/MANU", u"MANU", u"AUTO"},
    {0x41, u"PROG/FIX", u"PROG", u"FIX"},
};
// Codes that get their own wording in describeWrite's switch.
constexpr uint16_t kPatternRunCode = 0x3F, kManualOutputCode = 0x0C, kOp104Code = 0x40;

QString outcomeText(const WriteAnswer &a) {
    if (a.acknowledged) return u"書込み済み"_s;
    return u"拒否(ｺｰﾄﾞ %1)"_s.arg(QString::fromLatin1(a.reason.isEmpty() ? QByteArray("??") : a.reason));
}

// A copy job names the unit it copies from; otherwise the unit's values origin decides, and values
// read from the unit count as a plain send.
QString bulkSource(const AppState &st, int unit) {
    if (st.line.Job == LineJob::Copy) return u"機器%1からのｺﾋﾟｰ"_s.arg(st.line.JobUnit);
    switch (st.edit.Origin.at(unit)) {
    case ValuesOrigin::File: return u"ﾌｧｲﾙﾛｰﾄﾞ＋送信"_s;
    case ValuesOrigin::ScreenCopy: return u"画面上のｺﾋﾟｰ(機器%1から)＋送信"_s.arg(st.edit.OriginUnit.at(unit));
    case ValuesOrigin::Unit: break;
    }
    return u"送信"_s;
}

// A file that cannot be opened, or that is empty, counts as ending cleanly, so no separating line
// end is added; links are not followed.
bool endsWithLineEnd(const QString &path) {
    QFile f;
    if (openChecked(f, path, QIODevice::ReadOnly, {false, {}}) != OpenResult::Opened) return true;
    if (f.size() == 0) return true;
    char last = 0;
    return f.seek(f.size() - 1) && f.getChar(&last) && last == '\n';
}

}  // namespace

QByteArray changeHeaderBytes() {
    return text::quotedLine({u"日時"_s, u"機器番号"_s, u"機器名称"_s, u"設定項目"_s, u"ｺｰﾄﾞ"_s, u"変更前"_s, u"変更後"_s,
                   u"変更元"_s, u"結果"_s});
}

QByteArray changeRowBytes(const ChangeRow &r) {
    return text::quotedLine({r.time.toString(u"yyyy/MM/dd hh:mm:ss"_s), QString::number(r.unit), r.unitName, r.setting, r.code,
                   r.oldValue, r.newValue, r.source, r.outcome});
}

QString changeFileName(const QDate &date) { return u"changes_%1.csv"_s.arg(date.toString(u"yyyyMM"_s)); }

// Lines that do not split into exactly nine quoted fields, or that have a bad time or a unit
// outside 0..31, are skipped, so a cut or foreign line is dropped instead of spoiling the whole
// read.
std::vector<ChangeRow> parseChangeRows(const QByteArray &bytes) {
    std::vector<ChangeRow> rows;
    const QString all = text::fromSjisLossy(bytes);
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const auto fields = text::splitQuotedLine(line);
        if (!fields || fields->size() != 9) continue;
        const QStringList &f = *fields;
        const QDateTime t = QDateTime::fromString(f[0], u"yyyy/MM/dd hh:mm:ss"_s);
        bool ok = false;
        const int unit = f[1].toInt(&ok);
        if (!t.isValid() || !ok || unit < 0 || unit > 31) continue;
        rows.push_back({t, unit, f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
    }
    return rows;
}

std::optional<ChangeRow> describeWrite(const AppState &st, const WriteAnswer &a, const QDateTime &now) {
    if (a.unit < 0 || a.unit > 31) return std::nullopt;
    ChangeRow r;
    r.time = now;
    r.unit = a.unit;
    r.unitName = st.UnitNames[size_t(a.unit)].Name;
    // Four upper-case hex digits: code 0x4E becomes 004E.
    r.code = QString::number(a.code, 16).toUpper().rightJustified(4, u'0');
    r.outcome = outcomeText(a);
    if (const auto place = settingPlace(a.code)) {
        const auto old = st.received.value(a.unit, a.code);
        // A setting written with the value already received from the unit is no change, so it
        // leaves no row.
        if (old && *old == a.value) return std::nullopt;
        r.setting = settingLabel(*place);
        if (old) r.oldValue = settingValueText(st.settings, st.UnitSpec, a.unit, *place, *old);
        r.newValue = settingValueText(st.settings, st.UnitSpec, a.unit, *place, a.value);
        r.source = a.bulk ? bulkSource(st, a.unit) : u"設定画面"_s;
        return r;
    }
    if (a.bulk) return std::nullopt;  // a send writes settings only
    r.source = u"運転操作"_s;
    for (const Operation &op : kOperations) {
        if (op.code != a.code) continue;
        r.setting = QString::fromUtf16(op.setting);
        // With off wording, only value 0 picks it: RUN/STOP with 0 gives STOP, and with 2 gives
        // RUN.
        r.newValue = QString::fromUtf16(op.off && a.value == 0 ? op.off : op.on);
        return r;
    }
    switch (a.code) {
    case kPatternRunCode:
        r.setting = u"運転ﾊﾟﾀｰﾝ番号"_s;
        r.newValue = QString::number(a.value);
        return r;
    case kManualOutputCode: {
        r.setting = u"手動出力値[%]"_s;
        r.source = u"手動出力"_s;
        if (const auto old = st.received.value(a.unit, a.code))
            r.oldValue = QString::number(*old / 10.0, 'f', 1);
        r.newValue = QString::number(a.value / 10.0, 'f', 1);
        return r;
    }
    case kOp104Code:
        r.setting = u"操作 %1"_s.arg(r.code);
        r.newValue = QString::number(a.value);
        return r;
    default: return std::nullopt;
    }
}

ChangeRecord::ChangeRecord(const AppState &state, Prompts &prompts, Clock &clock, QString folder, QObject *parent)
    : QObject(parent), state_(state), prompts_(prompts), clock_(clock), folder_(std::move(folder)) {
    retry_.setInterval(kRetryMs);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &ChangeRecord::flush);
}

ChangeRecord::~ChangeRecord() = default;

QString ChangeRecord::currentFile() const { return QDir(folder_).filePath(changeFileName(clock_.now().date())); }

std::vector<ChangeRow> ChangeRecord::currentMonth(int unit) const {
    // A month file larger than this is not read at all, and only queued rows are shown.
    constexpr qint64 kLargestMonth = 64 * 1024 * 1024;
    const QDate today = clock_.now().date();
    std::vector<ChangeRow> rows;
    // Queued rows are added only for the current month, because the file read is this month's.
    if (const auto bytes = readSmallFile(currentFile(), kLargestMonth)) rows = parseChangeRows(*bytes);
    for (const ChangeRow &r : waiting_)
        if (r.time.date().year() == today.year() && r.time.date().month() == today.month()) rows.push_back(r);
    // A negative unit keeps the rows of every unit; reversing puts the most recently written row
    // first.
    std::erase_if(rows, [unit](const ChangeRow &r) { return unit >= 0 && r.unit != unit; });
    std::reverse(rows.begin(), rows.end());
    return rows;
}

void ChangeRecord::writeAnswered(const WriteAnswer &answer) {
    auto row = describeWrite(state_, answer, clock_.now());
    if (!row) return;
    waiting_.push_back(*row);
    // The row is announced before the disk write, so listeners see it even when flush fails.
    emit recorded(*row);
    flush();
}

bool ChangeRecord::flush() {
    while (!waiting_.empty()) {
        // The rows of one month go to that month's file, in one write.
        const QString name = changeFileName(waiting_.front().time.date());
        size_t n = 0;
        QByteArray bytes;
        // Takes the run of consecutive rows bound for the same file; a later month starts the next
        // pass of the outer loop.
        while (n < waiting_.size() && changeFileName(waiting_[n].time.date()) == name)
            bytes += changeRowBytes(waiting_[n++]);
        const QString path = QDir(folder_).filePath(name);
        QFile f;
        const OpenRules rules{false, {}};
        // The folder is made on every attempt, so a folder removed while the program runs is
        // created again.
        bool ok = QDir().mkpath(folder_);
        if (ok) {
            OpenResult opened =
                openChecked(f, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly, rules);
            // A file that someone makes between the two opens causes the NewOnly open to fail, and
            // the rows wait for the retry.
            if (opened == OpenResult::Missing)
                opened = openChecked(f, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly, rules);
            ok = opened == OpenResult::Opened;
            // Any empty file gets the header, including one that was created before but never
            // written.
            if (ok && f.size() == 0) bytes.prepend(changeHeaderBytes());
            // A line cut short before (a power failure) must not swallow the next row.
            else if (ok && !endsWithLineEnd(path)) bytes.prepend("\r\n");
            ok = ok && appendAllOrNothing(f, bytes);
        }
        if (!ok) {
            // The user is told only once until a flush succeeds; later failures only restart the
            // timer.
            if (!failureTold_) {
                failureTold_ = true;
                prompts_.information(msg::changeRecordFailed(path));
            }
            retry_.start();
            return false;
        }
        // Rows leave the queue only after their bytes have been appended whole, so after a failure
        // they stay, in order, for the next attempt.
        waiting_.erase(waiting_.begin(), waiting_.begin() + qsizetype(n));
        // Each file is remembered once, so that finish can sync it.
        if (std::find(written_.begin(), written_.end(), path) == written_.end()) written_.push_back(path);
    }
    failureTold_ = false;
    retry_.stop();
    return true;
}

void ChangeRecord::finish() {
    // The timer is stopped around the last flush, which restarts it on failure, so no retry fires
    // after finish.
    retry_.stop();
    flush();
    retry_.stop();
    for (const QString &path : written_) syncFile(path);
    if (waiting_.empty()) return;
    // The last place left for rows the disk would not take: the program's log.
    std::fprintf(stderr, "%s: %zu rows of the change record could not be written to %s:\n",
                 qPrintable(QCoreApplication::applicationName()), waiting_.size(), qPrintable(folder_));
    for (const ChangeRow &r : waiting_)
        std::fprintf(stderr, "%s", text::fromSjisLossy(changeRowBytes(r)).toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace zr750
