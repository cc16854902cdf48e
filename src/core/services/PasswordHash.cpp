/*
 * Wraps libsodium's Argon2id string hashing. of() makes a hash with the interactive cost limits,
 * isHash() checks only the prefix, isIntact() asks libsodium whether the text parses, and
 * verifies() checks a typed password against it. Each of these calls passes through sodiumReady()
 * before touching libsodium. runSlowly() lets a caller move the slow hashing off its own thread.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace PasswordHash {

namespace {
const QString kPrefix = QStringLiteral("$argon2id$");

bool sodiumReady()
{
    // The static initialises libsodium once and reuses the result; sodium_init() returns 1 when it
    // is already initialised, which still counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

void runSlowly(const SlowWork& run, const std::function<void()>& work)
{
    // An empty std::function tests false, so a default SlowWork runs work on the caller's thread.
    if (run)
        run(work);
    else
        work();
}

std::optional<QString> of(const QString& password)
{
    if (!sodiumReady())
        return std::nullopt;
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES holds the whole string form with its terminating zero, and fromLatin1
    // reads up to that zero.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

bool isIntact(const QString& stored)
{
    if (!isHash(stored) || !sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    // -1: the text cannot be read as a hash at all.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool verifies(const QString& stored, const QString& typed)
{
    if (!isHash(stored) || !sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    // Salt and costs are read from hash itself; 0 means typed derives the same hash.
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace PasswordHash
