#pragma once

#include "BellLock.h"
#include "FileDescriptor.h"

#include <QString>

#include <optional>

// The bell lock of one schedule file: a flock on "lakri-bel.lock" beside it.
// A separate file, because a restore replaces the schedule file (a lock on it
// would stay with the old file) and because it carries who rings. It is made
// group-writable and readable by all, like the schedule in its setgid group
// folder, so every copy that can read the schedule can take part. Where it can
// neither be opened nor made (a read-only folder or medium), the schedule file
// itself is locked instead: a flock needs only read access and is apart from
// SQLite's own locks. The held file is followed: when the path names another
// file (replaced or removed), the lock is taken afresh on the one there now.
class ScheduleBellLock final : public BellLock
{
public:
    explicit ScheduleBellLock(const QString& schedulePath);

    bool tryRing() override;
    BellRinger ringer() const override { return m_ringer; }

    static QString lockPath(const QString& schedulePath);
    // Who rings from the schedule at schedulePath, read without taking the
    // lock (for "lakri --check"); none when no copy holds it.
    static std::optional<BellRinger> ringerOf(const QString& schedulePath);

private:
    // Opens the lock file, or the schedule file when that cannot be had.
    bool openLock();
    bool take();

    QString m_schedulePath;
    QString m_lockPath;
    QString m_openPath; // the file m_lock is open on
    FileDescriptor m_lock;
    bool m_held = false;
    bool m_unguarded = false;
    bool m_ringerRead = false;
    BellRinger m_ringer;
};
