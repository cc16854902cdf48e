/*
 * Maps day numbers 1 to 7 onto the fixed list of stored names and back.
 */
#include "DayNames.h"

namespace DayNames {

const QStringList& all()
{
    static const QStringList names = {QStringLiteral("SENIN"), QStringLiteral("SELASA"), QStringLiteral("RABU"),
                                      QStringLiteral("KAMIS"), QStringLiteral("JUMAT"),  QStringLiteral("SABTU"),
                                      QStringLiteral("MINGGU")};
    return names;
}

QString name(int dayNumber)
{
    return dayNumber >= 1 && dayNumber <= 7 ? all().at(dayNumber - 1) : QString();
}

int number(const QString& name)
{
    // indexOf matches case-sensitively and gives -1 for no match, so "senin" or "" gives 0, while
    // "SENIN" gives 1.
    return int(all().indexOf(name)) + 1;
}

} // namespace DayNames
