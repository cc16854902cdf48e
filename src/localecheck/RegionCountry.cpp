/*
 * Turns a locale name from the environment into the English name of its territory.
 */
#include "RegionCountry.h"

#include <QLocale>

namespace RegionCountry {

QString fromLocaleName(const QString& localeName)
{
    // "id_ID.UTF-8@euro" -> "id_ID"
    const QString name = localeName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return {};
    const QLocale locale(name);
    // A name Qt cannot read gives the C locale and counts as unknown.
    if (locale.language() == QLocale::C || locale.territory() == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToString(locale.territory());
}

QString fromEnvironment()
{
    // The first variable that is set decides, even when it names no country; the later ones are
    // then not read.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return fromLocaleName(value);
    }
    return {};
}

} // namespace RegionCountry
