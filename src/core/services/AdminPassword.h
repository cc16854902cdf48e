#pragma once

#include "platform/WriteResult.h"

#include <QString>

class RegistryStore;

// The administrator password that guards the settings window, kept in the
// registry value PaswdV as a salted Argon2id hash. A value in the old
// scrambled form is still accepted; anything else counts as the empty password.
class AdminPassword
{
public:
    explicit AdminPassword(RegistryStore& registry) : m_registry(registry) {}

    static QString keyPath() { return QStringLiteral("Software\\Microsoft\\Layer\\Shell"); }
    static QString valueName() { return QStringLiteral("PaswdV"); }

    // Stores a new password (its hash only). On a failure the old one still holds.
    WriteResult store(const QString& password);
    // The value as stored, to be put back by restore() when a change must be undone.
    QString storedForm() const;
    // Puts back a value from storedForm(); an empty one removes the value.
    WriteResult restore(const QString& storedForm);
    // True when typed is the stored password, exactly and with case.
    bool matches(const QString& typed) const;

private:
    RegistryStore& m_registry;
};
