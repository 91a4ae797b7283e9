/*
 * Converts between numbers, dates and the text the screens and files use. Val reads the leading
 * number of a text; Str, number and decimals write numbers; toInt16 narrows a value to a 16-bit
 * word; dateTime expands a date pattern. The functions are independent and keep no state.
 */
#include "platform/BasicFormat.h"

#include <cfenv>
#include <cmath>

namespace zr750::fmt {

double Val(const QString &text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s.append(c);
    if (s.startsWith(u"&H", Qt::CaseInsensitive)) {
        qsizetype i = 2;
        quint64 v = 0;
        int digits = 0;
        while (i < s.size() && digits < 16) {
            const char16_t c = s[i].toUpper().unicode();
            const int d = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
            if (d < 0) break;
            v = v * 16 + uint(d);
            ++digits;
            ++i;
        }
        // Up to four digits are read as a 16-bit two's-complement word: "&HFFFF" gives -1 and
        // "&H7FFF" gives 32767. A bare "&H" gives 0.
        if (digits <= 4) return double(int16_t(uint16_t(v)));
        return double(v);
    }
    // Longest prefix that is a number: sign, digits, '.', digits, exponent.
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
    qsizetype mantissa = i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) ++i;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) ++i;
    }
    // Text with no digits, such as an empty text, a lone sign or a lone '.', gives 0.
    if (i == mantissa || (i == mantissa + 1 && s[mantissa] == u'.')) return 0.0;
    qsizetype end = i;
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+')) ++j;
        qsizetype k = j;
        while (k < s.size() && s[k].isDigit() && s[k].unicode() < 128) ++k;
        // An exponent mark with no digits after it is left out, so "12E" reads as 12.
        if (k > j) end = k;
    }
    return s.left(end).toDouble();
}

QString Str(double v) {
    QString n = QString::number(v, 'g', 15);
    return v < 0 ? n : u' ' + n;
}

QString number(double v, const QString &pattern) {
    const qsizetype dot = pattern.indexOf(u'.');
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    // places counts the characters after the dot and minInt counts the '0's before it: "##0.00"
    // gives places 2 and minInt 1.
    const int places = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    const int minInt = int(intPart.count(u'0'));

    const double scale = std::pow(10.0, places);
    // Away from zero at the half, with a nudge for values like 0.15 that binary cannot hold.
    const double scaled = std::round(v * scale * (1.0 + 1e-12));
    const bool negative = scaled < 0;
    const auto mag = static_cast<unsigned long long>(std::fabs(scaled));
    QString digits = QString::number(mag);
    // Left-padding guarantees a digit before the split: 0.05 with 2 places gives mag 5, padded to
    // "005", so whole is "0" and frac is "05".
    if (digits.size() < places + 1) digits = QString(places + 1 - digits.size(), u'0') + digits;
    QString whole = digits.left(digits.size() - places);
    const QString frac = digits.right(places);
    // With no '0' in the integer part, a zero whole part is dropped: "#.00" writes 0.5 as ".50".
    if (whole == u"0" && minInt == 0) whole.clear();
    if (whole.size() < minInt) whole = QString(minInt - whole.size(), u'0') + whole;
    QString out = whole;
    if (places > 0) out += u'.' + frac;
    if (negative) out.prepend(u'-');
    return out;
}

QString decimals(double v, int places) {
    switch (places) {
    case 1: return number(v, QStringLiteral("###0.0"));
    case 2: return number(v, QStringLiteral("###0.00"));
    case 3: return number(v, QStringLiteral("###0.000"));
    default: return number(v, QStringLiteral("0"));
    }
}

std::optional<int16_t> toInt16(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const int old = std::fegetround();
    // The caller's rounding mode is saved, forced to nearest so that ties go to even (2.5 gives
    // 2), and then restored.
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(old);
    // The range is checked after rounding: 32767.4 becomes 32767 and is kept, but 32767.5 rounds
    // to 32768 and gives nullopt.
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return int16_t(r);
}

QString dateTime(const QDateTime &t, const QString &pattern) {
    const bool ampm = pattern.contains(u"AM/PM", Qt::CaseInsensitive);
    const QDate d = t.date();
    const QTime tm = t.time();
    QString out;
    // An hour token sets this, so the next 'm' run means minutes, as in "hh:mm"; any 'm' run
    // clears it again.
    bool afterHour = false;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c) ++n;
        return n;
    };
    auto pad = [](int v, qsizetype width) { return QString::number(v).rightJustified(int(width), u'0'); };
    while (i < pattern.size()) {
        // AM/PM is matched in any case before the letter tokens, so its M is not read as a month
        // or a minute.
        if (pattern.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            out += tm.hour() < 12 ? u"AM" : u"PM";
            i += 5;
            continue;
        }
        const QChar c = pattern[i].toLower();
        qsizetype n = 0;
        if (c == u'y') {
            n = run(u'y');
            out += n >= 4 ? pad(d.year(), 4) : pad(d.year() % 100, 2);
        } else if (c == u'm') {
            n = run(u'm');
            out += afterHour ? pad(tm.minute(), n >= 2 ? 2 : 1) : pad(d.month(), n >= 2 ? 2 : 1);
            afterHour = false;
        } else if (c == u'd') {
            n = run(u'd');
            out += pad(d.day(), n >= 2 ? 2 : 1);
        } else if (c == u'h') {
            n = run(u'h');
            int h = tm.hour();
            if (ampm) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += pad(h, n >= 2 ? 2 : 1);
            afterHour = true;
        } else if (c == u'n') {
            n = run(u'n');
            out += pad(tm.minute(), n >= 2 ? 2 : 1);
        } else if (c == u's') {
            n = run(u's');
            out += pad(tm.second(), n >= 2 ? 2 : 1);
        } else {
            out += pattern[i];
            n = 1;
        }
        i += n;
    }
    return out;
}

}  // namespace zr750::fmt
