/*
 * Builds the MQTT topic names and every payload as UTF-8 JSON written by hand. unitBody leaves the
 * object open, so withTime can append the time and close it; the publisher can therefore compare
 * bodies without their times. jsonString escapes text, and jsonNumber lets through only text that
 * is a plain decimal number.
 */
#include "monitor/Payloads.h"

#include "link/FormatValue.h"
#include "monitor/UnitTexts.h"

namespace zr750 {

namespace {

QByteArray boolean(bool b) { return b ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); }
bool bit(int16_t word, int mask) { return (word & mask) != 0; }

}  // namespace

Topics::Topics(const QString &prefix) {
    const QByteArray p = prefix.toUtf8();
    status = p + "/status";
    events = p + "/events";
    changes = p + "/changes";
    // One topic for each unit index. The prefix "plant" and unit 3 give "plant/units/3".
    for (int u = 0; u < kMaxUnits; ++u) units[u] = p + "/units/" + QByteArray::number(u);
}

// The time is converted to UTC before formatting, with milliseconds kept.
QByteArray isoUtc(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs).toLatin1(); }

QByteArray jsonString(const QString &s) {
    QByteArray out;
    out.reserve(s.size() * 3 + 2);
    out += '"';
    // Works on UTF-8 bytes. Bytes of 0x80 and above are copied unchanged, so characters of more
    // than one byte pass through whole.
    for (const char c : s.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

QByteArray jsonNumber(const QString &shown) {
    // The monitor's text is the number; anything that is not one (no decimal rule) shows as nothing.
    const QByteArray t = shown.trimmed().toLatin1();
    int i = t.startsWith('-') ? 1 : 0;
    const int digitsFrom = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const int intDigits = i - digitsFrom;
    // Leading zeros and a missing integer part give null. "007" and ".5" become null, while "0.5"
    // and "-0" stay as they are.
    if (intDigits == 0 || (intDigits > 1 && t[digitsFrom] == '0')) return QByteArrayLiteral("null");
    // A decimal point must be followed by at least one digit, so "12." becomes null.
    if (i < t.size() && t[i] == '.') {
        const int frac = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == frac) return QByteArrayLiteral("null");
    }
    // Anything left after the number makes it null, as with "1e3", "+1" or "1,000". Spaces at
    // either end were trimmed first.
    return i == t.size() ? t : QByteArrayLiteral("null");
}

QByteArray unitBody(const AppState &s, int j) {
    const auto &m = s.line.MonitorTable;
    const int16_t st = m(code::Status, j);
    const int16_t ps = m(code::PtnStep, j);
    const int16_t alarm = m(code::Alarm, j);
    // Only a CommError value of exactly 1 counts as an error.
    const bool comErr = s.line.CommError[j] == 1;
    const UnitTexts texts = unitTexts(s, j);
    QByteArray b;
    b.reserve(360);
    b += "{\"unit\":" + QByteArray::number(j);
    b += ",\"name\":" + jsonString(s.UnitNames[j].Name);
    // A unit that does not answer has no value now; its last one would pass for current.
    b += ",\"pv\":" + (comErr ? QByteArrayLiteral("null") : jsonNumber(texts.pv));
    b += ",\"sv\":" + (comErr ? QByteArrayLiteral("null") : jsonNumber(texts.sv));
    // mv1 and mv2 are formatted with kind 1. Unlike pv and sv, they are not set to null on a
    // communication error.
    b += ",\"mv1\":" + jsonNumber(FormatValue(1, m(code::Mv1, j), j, s.UnitSpec, s.settings));
    b += ",\"mv2\":" + jsonNumber(FormatValue(1, m(code::Mv2, j), j, s.UnitSpec, s.settings));
    // The pattern and step use the same rules as the screen's texts.
    b += ",\"pattern\":" + QByteArray::number(shownPattern(st, ps, s.settings.param(code::PatternToRun, j)));
    b += ",\"step\":" + QByteArray::number(shownStep(ps));
    b += ",\"status\":{\"run\":" + boolean(bit(st, status::Running));
    b += ",\"hold\":" + boolean(bit(st, status::Hold));
    b += ",\"manual\":" + boolean(bit(st, status::Manual));
    b += ",\"auto_tuning\":" + boolean(bit(st, status::AutoTune));
    // "fixed_value" is the program bit inverted.
    b += ",\"fixed_value\":" + boolean(!bit(st, status::Program));
    b += ",\"step_time_hidden\":" + boolean(bit(st, status::NoStepTime));
    // Four bits of the alarm word, from 0x04 to 0x20, fill the array in that order.
    b += "},\"alarms\":[" + boolean(bit(alarm, 0x04)) + ',' + boolean(bit(alarm, 0x08)) + ',' +
         boolean(bit(alarm, 0x10)) + ',' + boolean(bit(alarm, 0x20)) + ']';
    b += ",\"comm_error\":" + boolean(comErr);
    // The body is returned without its closing brace, which withTime adds.
    return b;
}

// For example, a body "{...}" becomes {"unit":...,"time":"2026-01-01T00:00:00.000Z"}.
QByteArray withTime(const QByteArray &body, const QDateTime &t) { return body + ",\"time\":\"" + isoUtc(t) + "\"}"; }

QString commErrorText(bool on) {
    return on ? QStringLiteral("通信異常が発生しました。") : QStringLiteral("通信異常が解消されました。");
}

QByteArray eventPayload(const PublishedEvent &e) {
    return "{\"time\":\"" + isoUtc(e.time) + "\",\"unit\":" + QByteArray::number(e.unit) +
           ",\"name\":" + jsonString(e.name) + ",\"kind\":" + jsonString(e.kind) + ",\"on\":" + boolean(e.on) +
           ",\"text\":" + jsonString(e.text) + '}';
}

QByteArray changePayload(const PublishedChange &c) {
    return "{\"time\":\"" + isoUtc(c.time) + "\",\"unit\":" + QByteArray::number(c.unit) +
           ",\"name\":" + jsonString(c.name) + ",\"setting\":" + jsonString(c.setting) +
           ",\"code\":" + jsonString(c.code) + ",\"old\":" + (c.oldValue.isEmpty() ? "null" : jsonString(c.oldValue)) +
           ",\"new\":" + jsonString(c.newValue) + ",\"source\":" + jsonString(c.source) +
           ",\"outcome\":" + jsonString(c.outcome) + '}';
}

QByteArray statusPayload(bool online, qint64 dropped) {
    // Offline with 5 drops gives {"state":"offline","dropped_events":5}.
    return QByteArrayLiteral("{\"state\":\"") + (online ? "online" : "offline") +
           "\",\"dropped_events\":" + QByteArray::number(dropped) + '}';
}

QByteArray willPayload() { return QByteArrayLiteral("{\"state\":\"offline\"}"); }

}  // namespace zr750
