#pragma once

#include <QString>

#include <functional>
#include <optional>

// The one way the program keeps a password: a salted Argon2id hash in
// libsodium's string form, which carries its own salt and costs.
namespace PasswordHash {

// Runs work and returns when it is done: a window passes its way of running it
// off the window's thread (Argon2id takes about half a second); none runs it here.
using SlowWork = std::function<void(const std::function<void()>&)>;
// work through run, or here when run is empty.
void runSlowly(const SlowWork& run, const std::function<void()>& work);

// The hash of password; nothing when libsodium cannot start or runs out of memory.
std::optional<QString> of(const QString& password);
// Whether stored has the form of() writes (not whether it is intact).
bool isHash(const QString& stored);
// Whether stored is a whole hash libsodium can read, one that some password verifies.
bool isIntact(const QString& stored);
// True when typed is the password hashed in stored, exactly and with case;
// false for a stored text that is no intact hash.
bool verifies(const QString& stored, const QString& typed);

} // namespace PasswordHash
