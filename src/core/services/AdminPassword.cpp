/*
 * Keeps the administrator password in the current user's registry as a slow hash, and checks a
 * typed password against that hash or the older scrambled form. Hashing runs through
 * PasswordHash::runSlowly with the caller's SlowWork. storedForm and restore let a caller save the
 * stored value and put it back.
 */
#include "AdminPassword.h"

#include "PasswordHash.h"
#include "PasswordScrambler.h"
#include "platform/RegistryStore.h"

#include <cerrno>

WriteResult AdminPassword::store(const QString& password, const PasswordHash::SlowWork& hashing)
{
    std::optional<QString> hash;
    PasswordHash::runSlowly(hashing, [&] { hash = PasswordHash::of(password); });
    if (!hash)
        return WriteResult::failed(ENOMEM, QStringLiteral("cannot hash the password")); // the old one stays
    return m_registry.writeText(RegistryRoot::CurrentUser, keyPath(), valueName(), *hash);
}

QString AdminPassword::storedForm() const
{
    return m_registry.readText(RegistryRoot::CurrentUser, keyPath(), valueName());
}

WriteResult AdminPassword::restore(const QString& storedForm)
{
    // An empty saved form deletes the value rather than writing an empty one.
    if (storedForm.isEmpty())
        return m_registry.deleteValue(RegistryRoot::CurrentUser, keyPath(), valueName());
    return m_registry.writeText(RegistryRoot::CurrentUser, keyPath(), valueName(), storedForm);
}

bool AdminPassword::matches(const QString& typed, const PasswordHash::SlowWork& hashing) const
{
    const QString stored = storedForm();
    // A hash is checked with the slow verify; any other stored text is taken as the older
    // scrambled form.
    if (PasswordHash::isHash(stored)) {
        bool verified = false;
        PasswordHash::runSlowly(hashing, [&] { verified = PasswordHash::verifies(stored, typed); });
        return verified;
    }
    // Written by an older store: the scrambled form. What cannot be unscrambled counts as empty.
    QString plain;
    try {
        plain = PasswordScrambler::unscrambleText(stored);
    } catch (const PasswordScrambler::UnscrambleError&) {
        plain.clear();
    }
    return typed == plain;
}
