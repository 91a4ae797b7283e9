/*
 * Formats a raw 16-bit value for display, choosing the format by a kind number; kind 4 defers to
 * another kind chosen by the unit's input range.
 */
#include "link/FormatValue.h"

#include "platform/BasicFormat.h"
#include "state/LineState.h"

namespace zr750 {

QString FormatValue(int kind, int16_t value, int unit, const UnitSpecTable &specs, const SettingsTables &settings) {
    switch (kind) {
    case 0: return QString::number(value);
    // Kinds 1 to 3 divide by a power of ten, so 123 shows as "12.3" under kind 1.
    case 1: return fmt::number(value / 10.0, QStringLiteral("###0.0"));
    case 2: return fmt::number(value / 100.0, QStringLiteral("##0.00"));
    case 3: return fmt::number(value / 1000.0, QStringLiteral("#0.000"));
    case 4: {
        if (!validUnit(unit)) return QString::number(value);
        switch (specs[unit].InputRange) {
        case 6:
        case 7:
        case 10:
        case 22:
        case 23:
        case 26: return FormatValue(1, value, unit, specs, settings);
        case 12:
        case 13:
        case 14:
        case 28:
        case 29:
        case 30: {
            // For these input ranges the stored parameter picks kind 0 to 3; any value outside 0
            // to 3 gives empty text.
            const int dp = settings.param(0x2E, unit);
            return dp >= 0 && dp <= 3 ? FormatValue(dp, value, unit, specs, settings) : QString();
        }
        default: return QString::number(value);
        }
    }
    case 5:
        // Integer division and remainder by 60 turn 125 into "02:05".
        return fmt::number(value / 60, QStringLiteral("#00")) + u':' + fmt::number(value % 60, QStringLiteral("#00"));
    default: return QString::number(value);
    }
}

}  // namespace zr750
