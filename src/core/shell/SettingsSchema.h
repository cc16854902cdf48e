#pragma once

#include <QString>

#include <optional>

// One key of the per-user settings store with everything known about it:
// its name, the value a reader gets when it is absent or holds a text this
// version does not understand, and the check that decides. Readers ask
// SettingsStore::value(), never the stored text, so none decides a default
// of its own. Every value is stored as a text; the check returns it in the
// form readers get.
class SettingKey
{
public:
    // The stored text as readers get it, or nothing when it is not a value of this key.
    using Check = std::optional<QString> (*)(const QString& stored);

    SettingKey(QString name, QString fallback, Check check)
        : m_name(std::move(name)), m_fallback(std::move(fallback)), m_check(check)
    {
    }

    const QString& name() const { return m_name; }
    const QString& fallback() const { return m_fallback; }
    // Whether stored is a value of this key, as it would be written.
    bool accepts(const QString& stored) const { return m_check(stored).has_value(); }
    // What readers get for stored ("" when the key is absent).
    QString valueOf(const QString& stored) const { return m_check(stored).value_or(m_fallback); }

private:
    QString m_name;
    QString m_fallback;
    Check m_check;
};

// The stored forms the keys share, and what they mean.
namespace SettingsSchema {

inline const QString kOn = QStringLiteral("Y");
inline const QString kOff = QStringLiteral("N");
// The power-off time's "never".
inline const QString kNever = QStringLiteral("0");

inline QString switchText(bool on)
{
    return on ? kOn : kOff;
}

// "Y" or "N" exactly: only an exact "Y" counts as on.
std::optional<QString> switchValue(const QString& stored);
// A skin's name in any letter case, as the skin is named.
std::optional<QString> skinValue(const QString& stored);
// A decimal number with a point, whatever the user's locale (window places in twips).
std::optional<QString> numberValue(const QString& stored);
// "HH:MM", or "0" for never.
std::optional<QString> powerOffValue(const QString& stored);
// A TCP port: decimal digits only, 1 to 65535, given back without leading zeros.
std::optional<QString> portValue(const QString& stored);
// "" (every address) or one IPv4 or IPv6 address in its usual text, given back in its canonical form.
std::optional<QString> addressValue(const QString& stored);
// Any text.
std::optional<QString> anyText(const QString& stored);

// The number a value checked by numberValue holds; nothing for "" (no value).
std::optional<double> number(const QString& value);

} // namespace SettingsSchema
