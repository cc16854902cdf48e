/*
 * Builds and checks the fixed-width time text: 7, 5 and 0 give "07:05:00", and isValid accepts
 * only 00:00:00 to 23:59:59.
 */
#include "TimeText.h"

#include <QRegularExpression>

namespace TimeText {

QString from(int hour, int minute, int second)
{
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(hour) + QLatin1Char(':') + two(minute) + QLatin1Char(':') + two(second);
}

QString from(const QTime& time)
{
    return from(time.hour(), time.minute(), time.second());
}

bool isValid(const QString& text)
{
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
    return time.match(text).hasMatch();
}

} // namespace TimeText
