/*
 * Checks the hour and minute fields and joins them as zero-padded "HH:MM": " 7" and "5" give
 * "07:05", while "24", "7a" or "007" give nothing.
 */
#include "PowerOffTime.h"

namespace {
// One or two ASCII digits (blanks around them allowed) up to highest.
std::optional<int> number(const QString& typed, int highest)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        // Only ASCII digits pass, so other Unicode digits are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > highest)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<QString> PowerOffTime::fromFields(const QString& hour, const QString& minute)
{
    const auto h = number(hour, 23);
    const auto m = number(minute, 59);
    if (!h || !m)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(*h, 2, 10, QLatin1Char('0')).arg(*m, 2, 10, QLatin1Char('0'));
}
