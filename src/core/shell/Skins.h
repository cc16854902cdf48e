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

// The skin a stored name stands for, whatever its letter case; anything else
// (empty, mistyped, a skin of another version) is Aqua, so the clock never
// comes up without a face.
inline QString known(const QString& name)
{
    for (const QString& skin : names())
        if (name.compare(skin, Qt::CaseInsensitive) == 0)
            return skin;
    return kDefault;
}

// The picture inside the program folder.
inline QString pictureFile(const QString& name)
{
    const QString skin = known(name);
    if (skin == QLatin1String("Matrix"))
        return QStringLiteral("\\Skins\\matrix.ico");
    if (skin == QLatin1String("Digital"))
        return QStringLiteral("\\Skins\\DCClock.bmp");
    return QStringLiteral("\\Skins\\aqua.ico");
}
} // namespace Skins
