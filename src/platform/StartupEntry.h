#pragma once

#include <QString>

// The entry that starts the program with the user's desktop session.
class StartupEntry
{
public:
    virtual ~StartupEntry() = default;
    // Writes (or rewrites) the entry so the session starts programPath. False when it could not be written.
    virtual bool add(const QString& programPath) = 0;
    // Removes the entry; a missing entry counts as removed.
    virtual bool remove() = 0;
    virtual bool exists() const = 0;
};
