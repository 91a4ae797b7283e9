/*
 * Converts the settings tables to and from the text data files, and reads and writes those files.
 * forEachSlot fixes the position of every value section by section, so unitFileBytes and
 * allUnitsFileBytes write the slots in the same order that applyUnitFile and applyAllUnitsFile
 * store them. parseValues turns the file bytes into the flat list those functions consume. An
 * all-units file holds sections A to C for all 32 units, then section D for a leading run of units
 * whose length allUnitsFixedCount recovers from the value count.
 */
#include "admin/SettingsFile.h"

#include "link/DataItems.h"
#include "platform/BasicFormat.h"
#include "platform/SafeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zr750 {

using namespace Qt::StringLiterals;

const QString kOneUnitKindText = u"選択したﾃﾞｰﾀﾌｧｲﾙは、1ﾕﾆｯﾄﾃﾞｰﾀとは異なるﾌｧｲﾙです。再選択してください。"_s;
const QString kAllUnitsKindText = u"選択したﾃﾞｰﾀﾌｧｲﾙは、32ﾕﾆｯﾄﾃﾞｰﾀとは異なるﾌｧｲﾙです。再選択してください。"_s;
const QString kFormatText = u"データ形式が異なっているか､又はデータがありません。"_s;
const QString kOverwriteText = u"同一名称のファイルが存在します。上書きしますか？"_s;

QString saveTargetRefusedText(const QString &path) {
    return u"このファイル(%1)には保存できません。\r\n別のファイル名を選択してください。"_s.arg(path);
}

namespace {

enum class Section { A, B, C, D };

// Every slot of one unit's part of a section, in the order of the file (the order of a transfer).
template <typename Tables, typename F>
void forEachSlot(Tables &t, int u, Section section, F &&f) {
    switch (section) {
    case Section::A:
        // For every pattern and step, the step's values come first and then the pattern's two
        // entries, so those two entries recur once per step.
        for (int p = 0; p < kPatterns; ++p)
            for (int s = 0; s < kSteps; ++s) {
                for (auto &v : t.StepTable[u][p][s]) f(v);
                f(t.PatternTable[u][p][0]);  // Rep and Chain beside every step
                f(t.PatternTable[u][p][1]);
            }
        break;
    case Section::B:
        for (int b = 0; b < kTsBlocks; ++b)
            for (size_t e = 0; e < BlockGroupCodes.size(); ++e)
                if ((b < kBlocks && e < 15) || e >= 15) f(*t.slot(u, uint16_t(BlockGroupCodes[e] + b * 0x100)));
        break;
    case Section::C:
        for (uint8_t code : OtherItems) f(t.ParamTable[code][u]);
        break;
    case Section::D:
        for (uint8_t code : FixItems) f(t.ParamTable[code][u]);
        break;
    }
}

void appendValue(QByteArray &out, int16_t v) {
    // Each value is written as its fmt::Str text followed by a blank and CR LF.
    out += fmt::Str(v).toLatin1();
    out += " \r\n";
}

bool parseLine(QByteArrayView line, int16_t &out) {
    qsizetype i = 0, n = line.size();
    auto blank = [&](qsizetype k) { return line[k] == ' ' || line[k] == '\t'; };
    while (i < n && blank(i)) ++i;
    while (n > i && blank(n - 1)) --n;
    bool negative = false;
    // A lone sign with no digits is refused by the next check.
    if (i < n && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    if (i == n) return false;
    long value = 0;
    for (; i < n; ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
        value = value * 10 + (line[i] - '0');
        // Parsing stops as soon as the magnitude passes 32768, so the long cannot overflow. 32768
        // itself passes here so that -32768 is accepted, and +32768 is refused after the sign is
        // applied.
        if (value > 32768) return false;
    }
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return false;
    out = int16_t(value);
    return true;
}

}  // namespace

QByteArray unitFileBytes(const SettingsTables &tables, int unit) {
    QByteArray out;
    // Seven bytes per value is only a reserve estimate.
    out.reserve(kUnitFileValues * 7);
    for (Section s : {Section::A, Section::B, Section::C, Section::D})
        forEachSlot(tables, unit, s, [&](const int16_t &v) { appendValue(out, v); });
    return out;
}

QByteArray allUnitsFileBytes(const SettingsTables &tables, int unitCount) {
    QByteArray out;
    out.reserve(60000 * 6);
    for (Section s : {Section::A, Section::B, Section::C})
        for (int u = 0; u < 32; ++u) forEachSlot(tables, u, s, [&](const int16_t &v) { appendValue(out, v); });
    // Section D is written only for the first unitCount units, clamped to 0..32; for example, 4
    // units add four runs of FixItems values.
    for (int u = 0; u < std::clamp(unitCount, 0, 32); ++u)
        forEachSlot(tables, u, Section::D, [&](const int16_t &v) { appendValue(out, v); });
    return out;
}

std::optional<std::vector<int16_t>> parseValues(const QByteArray &bytes) {
    std::vector<int16_t> values;
    values.reserve(size_t(bytes.size() / 5));
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        int16_t v = 0;
        if (!parseLine(QByteArrayView(bytes.constData() + start, end - start), v)) return std::nullopt;
        values.push_back(v);
        // CR LF counts as one line ending, and a lone CR or LF also ends a line.
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
    // Empty input yields no values and is refused.
    if (values.empty()) return std::nullopt;
    return values;
}

std::optional<int> allUnitsFixedCount(size_t values) {
    // There must be more values than sections A to C of 32 units hold, and the remainder must be
    // whole FixItems runs, at most 32. For example, kAllUnitsFixedStart + 2 × FixItems.size()
    // values gives 2.
    if (values <= size_t(kAllUnitsFixedStart)) return std::nullopt;
    const size_t rest = values - size_t(kAllUnitsFixedStart);
    if (rest % FixItems.size() != 0 || rest / FixItems.size() > 32) return std::nullopt;
    return int(rest / FixItems.size());
}

bool applyUnitFile(SettingsTables &tables, int unit, const std::vector<int16_t> &values) {
    // Any count other than kUnitFileValues is refused before a single slot is written, so the
    // tables never end up half stored.
    if (!validUnit(unit) || values.size() != size_t(kUnitFileValues)) return false;
    size_t i = 0;
    for (Section s : {Section::A, Section::B, Section::C, Section::D})
        forEachSlot(tables, unit, s, [&](int16_t &v) { v = values[i++]; });
    return true;
}

bool applyAllUnitsFile(SettingsTables &tables, const std::vector<int16_t> &values) {
    const auto fixed = allUnitsFixedCount(values.size());
    // The count is checked before the first write, so a wrong count leaves the tables untouched.
    if (!fixed) return false;
    size_t i = 0;
    for (Section s : {Section::A, Section::B, Section::C})
        for (int u = 0; u < 32; ++u) forEachSlot(tables, u, s, [&](int16_t &v) { v = values[i++]; });
    for (int u = 0; u < *fixed; ++u) forEachSlot(tables, u, Section::D, [&](int16_t &v) { v = values[i++]; });
    return true;
}

std::optional<QByteArray> readRegularFile(const QString &path) { return readSmallFile(path, kLargestFile); }

bool writeWholeFile(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    // An existing folder or other non-regular entry at the path is refused rather than replaced.
    if (info.exists() && !info.isFile()) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Flushed and checked before the rename: a short temporary file must never replace the old one.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    // commit puts the complete temporary file in place of the target, and its result is returned.
    return f.commit();
}

}  // namespace zr750
