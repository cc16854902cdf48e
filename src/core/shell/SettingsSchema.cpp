#include "SettingsSchema.h"

#include "PowerOffTime.h"
#include "Skins.h"

#include <QLocale>

namespace SettingsSchema {

std::optional<QString> switchValue(const QString& stored)
{
    if (stored == kOn || stored == kOff)
        return stored;
    return std::nullopt;
}

std::optional<QString> skinValue(const QString& stored)
{
    for (const QString& skin : Skins::names())
        if (stored.compare(skin, Qt::CaseInsensitive) == 0)
            return skin;
    return std::nullopt;
}

std::optional<double> number(const QString& value)
{
    // QLocale::c(): the store always uses a decimal point.
    bool ok = false;
    const double parsed = QLocale::c().toDouble(value, &ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

std::optional<QString> numberValue(const QString& stored)
{
    return number(stored) ? std::optional<QString>(stored) : std::nullopt;
}

std::optional<QString> powerOffValue(const QString& stored)
{
    if (stored == kNever || PowerOffTime::fromStored(stored))
        return stored;
    return std::nullopt;
}

std::optional<QString> anyText(const QString& stored)
{
    return stored;
}

} // namespace SettingsSchema
