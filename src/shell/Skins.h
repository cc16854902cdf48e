#pragma once

#include <QString>
#include <QStringList>

// The clock's three skins: the names the menu offers and the settings store
// keeps, and the picture each one shows.
namespace Skins {
inline const QString kDefault = QStringLiteral("Aqua");

// In menu order.
inline QStringList names()
{
    return {QStringLiteral("Aqua"), QStringLiteral("Digital"), QStringLiteral("Matrix")};
}

// The picture inside the program folder; "" for a name outside the three.
inline QString pictureFile(const QString& name)
{
    if (name == QLatin1String("Aqua"))
        return QStringLiteral("\\Skins\\aqua.ico");
    if (name == QLatin1String("Matrix"))
        return QStringLiteral("\\Skins\\matrix.ico");
    if (name == QLatin1String("Digital"))
        return QStringLiteral("\\Skins\\DCClock.bmp");
    return {};
}
} // namespace Skins
