#pragma once

#include "SettingsSchema.h"

#include <QString>
#include <QStringList>

// The clock's three skins: the names the menu offers and the settings store
// keeps (the picture each one shows is the program folder's).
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
    return SettingsSchema::skinValue(name).value_or(kDefault);
}

} // namespace Skins
