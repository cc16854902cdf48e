#pragma once

#include "WriteResult.h"

#include <QString>

// The entry that starts the program with the user's desktop session.
class StartupEntry
{
public:
    // What the entry on disk would do at the next login.
    struct Inspection
    {
        enum class Verdict
        {
            Missing,
            StartsProgram, // starts the program asked about
            Empty,
            Unreadable,  // error says why
            OtherProgram // starts startedProgram instead; empty when it names no program at all
        };
        Verdict verdict = Verdict::Missing;
        QString file;
        QString startedProgram;
        int error = 0;
    };

    virtual ~StartupEntry() = default;
    // Writes (or rewrites) the entry so the session starts programPath.
    virtual WriteResult add(const QString& programPath) = 0;
    // Removes the entry; a missing entry counts as removed.
    virtual WriteResult remove() = 0;
    virtual bool exists() const = 0;
    // Whether the entry on disk starts programPath (the same file, by whatever path it is named).
    virtual Inspection inspect(const QString& programPath) const = 0;
};
