/*
 * Keeps the staff password's hash in the current user's registry, under the administrator
 * password's key as valueName(). store() checks the length, hashes through runSlowly() and only
 * then writes. isSet() and matches() read the value afresh on each call, so a missing or non-hash
 * value means no password. storedForm() and restore() let a caller undo a change.
 */
#include "StaffPassword.h"

#include "AdminPassword.h"
#include "PasswordHash.h"
#include "platform/RegistryStore.h"

#include <cerrno>

WriteResult StaffPassword::store(const QString& password, const PasswordHash::SlowWork& hashing)
{
    if (!longEnough(password))
        return WriteResult::failed(
            EINVAL, QStringLiteral("the staff password is shorter than %1 characters").arg(kMinimumLength));
    // The lambda captures hash by reference, so runSlowly() must return only after the work has
    // run; hash stays empty when of() fails.
    std::optional<QString> hash;
    PasswordHash::runSlowly(hashing, [&] { hash = PasswordHash::of(password); });
    if (!hash)
        return WriteResult::failed(ENOMEM, QStringLiteral("cannot hash the staff password")); // the old one stays
    return m_registry.writeText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), valueName(), *hash);
}

WriteResult StaffPassword::clear()
{
    return m_registry.deleteValue(RegistryRoot::CurrentUser, AdminPassword::keyPath(), valueName());
}

bool StaffPassword::isSet() const
{
    return PasswordHash::isIntact(storedForm());
}

bool StaffPassword::matches(const QString& typed) const
{
    return PasswordHash::verifies(storedForm(), typed);
}

QString StaffPassword::storedForm() const
{
    return m_registry.readText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), valueName());
}

WriteResult StaffPassword::restore(const QString& storedForm)
{
    // An empty stored form means the value was absent, so restoring deletes it rather than writing
    // "".
    if (storedForm.isEmpty())
        return clear();
    return m_registry.writeText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), valueName(), storedForm);
}
