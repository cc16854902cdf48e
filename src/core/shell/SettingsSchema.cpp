/*
 * Holds the checks SettingKey calls. Each takes the stored text and returns what readers get, or
 * nothing, in which case SettingKey gives its fallback. Some return the text unchanged; others
 * normalise it: skinValue() to the skin's own spelling, portValue() without leading zeros, and
 * addressValue() to canonical form.
 */
#include "SettingsSchema.h"

#include "PowerOffTime.h"
#include "Skins.h"

#include <QHostAddress>
#include <QLocale>

namespace SettingsSchema {

std::optional<QString> switchValue(const QString& stored)
{
    // The comparison is exact, so "y" or "Yes" is refused and readers get the fallback.
    if (stored == kOn || stored == kOff)
        return stored;
    return std::nullopt;
}

std::optional<QString> skinValue(const QString& stored)
{
    // "matrix" comes back spelled as Skins::names() spells it.
    for (const QString& skin : Skins::names())
        if (stored.compare(skin, Qt::CaseInsensitive) == 0)
            return skin;
    return std::nullopt;
}

std::optional<double> number(const QString& value)
{
    // QLocale::c(): the store always uses a decimal point.
    bool ok = false;
    // The C locale reads "1.5" even where the user's locale uses a comma; "" fails to parse, so
    // number("") is nothing.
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

std::optional<QString> portValue(const QString& stored)
{
    // At most five digits keeps toInt() in range: "08080" passes and returns "8080", while "0" and
    // "70000" fail the range check.
    if (stored.isEmpty() || stored.size() > 5)
        return std::nullopt;
    for (const QChar c : stored)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int port = stored.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return QString::number(port);
}

std::optional<QString> addressValue(const QString& stored)
{
    // An empty text means every address and is accepted as it is.
    if (stored.isEmpty())
        return stored;
    // A scope ("fe80::1%eth0") names the link the address lives on; kept.
    const QHostAddress address(stored);
    if (address.isNull())
        return std::nullopt;
    const QAbstractSocket::NetworkLayerProtocol family = address.protocol();
    if (family != QAbstractSocket::IPv4Protocol && family != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    // A text QHostAddress cannot parse is null; "FE80::0001" comes back as "fe80::1".
    return address.toString();
}

std::optional<QString> anyText(const QString& stored)
{
    return stored;
}

} // namespace SettingsSchema
