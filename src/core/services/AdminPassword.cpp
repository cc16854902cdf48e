#include "AdminPassword.h"

#include "PasswordScrambler.h"
#include "platform/RegistryStore.h"

#include <sodium.h>

#include <cerrno>

namespace {
const QString kHashPrefix = QStringLiteral("$argon2id$");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

WriteResult AdminPassword::store(const QString& password)
{
    if (!sodiumReady())
        return WriteResult::failed(ENOSYS, QStringLiteral("libsodium cannot start"));
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return WriteResult::failed(ENOMEM, QStringLiteral("cannot hash the password")); // the old one stays
    return m_registry.writeText(RegistryRoot::CurrentUser, keyPath(), valueName(), QString::fromLatin1(hash));
}

QString AdminPassword::storedForm() const
{
    return m_registry.readText(RegistryRoot::CurrentUser, keyPath(), valueName());
}

WriteResult AdminPassword::restore(const QString& storedForm)
{
    if (storedForm.isEmpty())
        return m_registry.deleteValue(RegistryRoot::CurrentUser, keyPath(), valueName());
    return m_registry.writeText(RegistryRoot::CurrentUser, keyPath(), valueName(), storedForm);
}

bool AdminPassword::matches(const QString& typed) const
{
    const QString stored = storedForm();
    if (stored.startsWith(kHashPrefix)) {
        const QByteArray hash = stored.toLatin1();
        const QByteArray utf8 = typed.toUtf8();
        return sodiumReady() && crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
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
