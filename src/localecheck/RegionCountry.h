#pragma once

#include <QString>

// The English name of the country of the user's regional setting. The one
// that matters is the time locale, where the weekday names come from:
// LC_ALL, else LC_TIME, else LANG. "" when none can be told (C, POSIX, unset).
namespace RegionCountry {
QString fromLocaleName(const QString& localeName);
QString fromEnvironment();
} // namespace RegionCountry
