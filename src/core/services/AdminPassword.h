#pragma once

#include "PasswordHash.h"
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
    // The hash is made through hashing (a window's: off its thread); the value is written here.
    WriteResult store(const QString& password, const PasswordHash::SlowWork& hashing = {});
    // The value as stored, to be put back by restore() when a change must be undone.
    QString storedForm() const;
    // Puts back a value from storedForm(); an empty one removes the value.
    WriteResult restore(const QString& storedForm);
    // True when typed is the stored password, exactly and with case. The
    // hash is checked through hashing, as store() makes it.
    bool matches(const QString& typed, const PasswordHash::SlowWork& hashing = {}) const;

private:
    RegistryStore& m_registry;
};
