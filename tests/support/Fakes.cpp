/*
 * Gives FakeLocale its day names, Monday first, for Qt's day numbers 1 to 7; any other number gets
 * an empty string.
 */
#include "Fakes.h"

QString FakeLocale::longDayName(int dayOfWeek) const
{
    static const QStringList names = {QStringLiteral("Senin"), QStringLiteral("Selasa"), QStringLiteral("Rabu"),
                                      QStringLiteral("Kamis"), QStringLiteral("Jumat"),  QStringLiteral("Sabtu"),
                                      QStringLiteral("Minggu")};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? names.at(dayOfWeek - 1) : QString();
}
