// The quoted lines of the history file, from any unit name or text: one line, every field
// quoted, Shift-JIS, ended by CR LF.

#include "monitor/HistoryFile.h"
#include "platform/Text.h"

#include <QStringList>

using namespace zr750;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Fields are separated by 0x00 in the input and taken as Shift-JIS, as names come from the file.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    QStringList fields;
    for (const auto &p : parts) fields << text::fromSjisLossy(p);
    const QByteArray line = quotedLine(fields);
    if (!line.endsWith("\r\n") || line.size() < 4) std::abort();
    // Fields without quotes or line ends come back whole from the line.
    bool plain = true;
    for (const auto &f : fields)
        plain =
            plain && !f.contains(QLatin1Char('"')) && !f.contains(QLatin1Char('\r')) && !f.contains(QLatin1Char('\n'));
    if (plain) {
        const QByteArray body = line.chopped(2);
        if (body.front() != '"' || body.back() != '"') std::abort();
        const QList<QByteArray> back = body.mid(1, body.size() - 2).split('"');
        // "a","b" splits on quotes into a , b: fields at even places, commas between.
        if (back.size() != 2 * fields.size() - 1) std::abort();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (back[2 * i] != text::toSjis(fields[i])) std::abort();
            if (i + 1 < fields.size() && back[2 * i + 1] != ",") std::abort();
        }
    }
    return 0;
}
