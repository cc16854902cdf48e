#pragma once

#include "PasswordHash.h"
#include "platform/WriteResult.h"

#include <QString>

class RegistryStore;

// The staff's password for the web page, kept beside the administrator's
// (registry value PaswdWeb) as a salted Argon2id hash. Unlike the
// administrator's there is no older form: a value that is no hash counts as
// no password at all, so the page never opens to an empty one.
class StaffPassword
{
public:
    static constexpr int kMinimumLength = 8;

    explicit StaffPassword(RegistryStore& registry) : m_registry(registry) {}

    static QString valueName() { return QStringLiteral("PaswdWeb"); }

    // Stores the hash of password; refuses one shorter than kMinimumLength
    // characters (EINVAL). On a failure the old one still holds. The hash is
    // made through hashing (a window's: off its thread); the value is written here.
    WriteResult store(const QString& password, const PasswordHash::SlowWork& hashing = {});
    // Removes the password: no one logs in as staff until a new one is stored.
    WriteResult clear();
    bool isSet() const;
    // True when typed is the stored password, exactly and with case; false when none is set.
    bool matches(const QString& typed) const;

    // The value as stored, to be put back by restore() when a change must be undone.
    QString storedForm() const;
    // Puts back a value from storedForm(); an empty one removes the value.
    WriteResult restore(const QString& storedForm);

    static bool longEnough(const QString& password) { return password.size() >= kMinimumLength; }

private:
    RegistryStore& m_registry;
};
