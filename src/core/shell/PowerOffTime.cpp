/*
 * Parses and formats the power-off time. number() is the shared digit reader: fromStored() uses
 * its exact mode on each half of "HH:MM", and fromFields() uses its lenient mode on the typed
 * fields. stored(), hourText() and minuteText() zero-pad back to two digits. isDue() compares the
 * clock text with stored() plus ":00".
 */
#include "PowerOffTime.h"

namespace {
// One or two ASCII digits (blanks around them allowed unless exact) up to highest.
std::optional<int> number(const QString& typed, int highest, bool exact)
{
    const QString text = exact ? typed : typed.trimmed();
    // Exact "7" is refused for its length, lenient " 7 " trims to "7" and passes, and "123" fails
    // either way.
    if (text.isEmpty() || text.size() > 2 || (exact && text.size() != 2))
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        // Only ASCII 0-9 count, so a sign or an inner blank such as "1 2" fails.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // "09" gives 0*10+9 = 9.
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > highest)
        return std::nullopt;
    return value;
}

QString twoDigits(int value)
{
    // Width 2 with '0' fill: 5 gives "05" and 13 stays "13".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

std::optional<PowerOffTime> PowerOffTime::fromStored(const QString& stored)
{
    // "7:05" fails on its size of 4; "07:05" passes and is split into "07" and "05".
    if (stored.size() != 5 || stored.at(2) != QLatin1Char(':'))
        return std::nullopt;
    const auto hour = number(stored.left(2), 23, true);
    const auto minute = number(stored.mid(3), 59, true);
    if (!hour || !minute)
        return std::nullopt;
    return PowerOffTime(*hour, *minute);
}

std::optional<PowerOffTime> PowerOffTime::fromFields(const QString& hour, const QString& minute)
{
    const auto h = number(hour, 23, false);
    const auto m = number(minute, 59, false);
    if (!h || !m)
        return std::nullopt;
    return PowerOffTime(*h, *m);
}

QString PowerOffTime::stored() const
{
    return hourText() + QLatin1Char(':') + minuteText();
}

QString PowerOffTime::hourText() const
{
    return twoDigits(m_hour);
}

QString PowerOffTime::minuteText() const
{
    return twoDigits(m_minute);
}

bool PowerOffTime::isDue(const QString& timeText) const
{
    // "13:30:00" matches "13:30", while "13:30:01" does not, so only the first second is due.
    return timeText == stored() + QStringLiteral(":00");
}
