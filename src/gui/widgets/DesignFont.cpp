#include "DesignFont.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

QFont designFont(const QString& family, double points, bool bold)
{
    static const QHash<QString, QStringList> standIns = {
        {QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        // Impact is a heavy condensed face: the narrow bold sans comes closest.
        {QStringLiteral("Impact"), {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")}},
    };
    QFont font;
    // The whole list of installed families is slow to build at start-up;
    // asking for each candidate alone is not.
    for (const QString& candidate : QStringList{family} + standIns.value(family)) {
        if (QFontDatabase::hasFamily(candidate)) {
            font.setFamily(candidate);
            break;
        }
    }
    font.setPointSizeF(points);
    font.setBold(bold || (family == QLatin1String("Impact") && font.family() != family));
    return font;
}
