#include "LocaleInfo.h"

#include <QLocale>

QString SystemLocaleInfo::longDayName(int dayOfWeek) const
{
    return QLocale::system().dayName(dayOfWeek, QLocale::LongFormat);
}

QString SystemLocaleInfo::dateText(const QDate& date) const
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString SystemLocaleInfo::timeText(const QTime& time) const
{
    // The long format carries seconds; drop its time-zone field, which a clock
    // menu has no use for.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(time, format.trimmed());
}
