/*
 * Makes one copy of the program the bell ringer for a schedule, through a flock on a lock file
 * beside it, or on the schedule file itself when that file cannot be had. tryRing is called at
 * each beat. It first checks that a held lock still names the file at its path; otherwise it calls
 * take, which opens the file through openLock and locks it without waiting. When no lock can be
 * opened, or taking it fails with an error, ringing goes on unguarded, with one warning until a
 * lock is held again.
 */
#include "ScheduleBellLock.h"

#include "LockFile.h"
#include "Logging.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {
// Read and write for the owner and the group, read for the rest (as the schedule).
constexpr mode_t kLockMode = 0664;
} // namespace

ScheduleBellLock::ScheduleBellLock(const QString& schedulePath)
    : m_schedulePath(schedulePath), m_lockPath(lockPath(schedulePath))
{
}

QString ScheduleBellLock::lockPath(const QString& schedulePath)
{
    return QFileInfo(schedulePath).absolutePath() + QStringLiteral("/lakri-bel.lock");
}

std::optional<BellRinger> ScheduleBellLock::ringerOf(const QString& schedulePath)
{
    FileDescriptor file;
    // The holder's pid and user are read from the held lock file without taking the lock.
    if (LockFile::isHeld(lockPath(schedulePath), &file)) {
        const LockFile::Holder holder = LockFile::readHolder(file.get());
        return BellRinger{holder.pid, holder.user};
    }
    if (LockFile::isHeld(schedulePath))
        return BellRinger{}; // a ringer that could lock only the schedule file writes no name
    return std::nullopt;
}

bool ScheduleBellLock::openLock()
{
    // A freshly opened file has not had its holder read yet.
    m_ringerRead = false;
    m_lock = LockFile::open(m_lockPath, kLockMode, true);
    m_openPath = m_lockPath;
    if (m_lock.isValid())
        return true;
    // Saved before the second open can overwrite errno, so the warnings name the lock file's own
    // failure.
    const int lockError = errno;
    m_lock = LockFile::open(m_schedulePath, 0, false);
    m_openPath = m_schedulePath;
    if (m_lock.isValid()) {
        qCWarning(lcBell) << "cannot open or make the bell lock" << m_lockPath << std::strerror(lockError)
                          << "- locking the schedule file itself instead";
        return true;
    }
    if (!m_unguarded)
        qCWarning(lcBell) << "no bell lock can be had beside" << m_schedulePath << std::strerror(lockError)
                          << "- ringing without one: another copy may ring the same bells";
    m_unguarded = true;
    return false;
}

bool ScheduleBellLock::take()
{
    // Twice at most: once more when the file held turned out to be gone from its path.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // No file could be opened at all, so the bell rings unguarded rather than not at all.
        if (!m_lock.isValid() && !openLock())
            return true;
        switch (LockFile::tryLock(m_lock.get())) {
        case LockFile::Try::Busy:
            return false;
        case LockFile::Try::Failed:
            if (!m_unguarded)
                qCWarning(lcBell) << "the bell lock" << m_openPath << "cannot be taken:" << std::strerror(errno)
                                  << "- ringing without it";
            m_unguarded = true;
            // The descriptor is dropped so that the next beat opens the file and tries again.
            m_lock = FileDescriptor();
            return true;
        case LockFile::Try::Taken:
            break;
        }
        if (!LockFile::stillAt(m_lock.get(), m_openPath)) {
            m_lock = FileDescriptor(); // a removed or replaced file: lock the one there now
            continue;
        }
        // Only the dedicated lock file carries the holder; the schedule file is never written.
        if (m_openPath == m_lockPath && !LockFile::writeHolder(m_lock.get()))
            qCInfo(lcBell) << "cannot write who rings into" << m_lockPath << std::strerror(errno);
        m_held = true;
        if (m_unguarded)
            qCInfo(lcBell) << "the bell lock" << m_openPath << "is held again";
        m_unguarded = false;
        return true;
    }
    // Both attempts found the file replaced or removed after it was locked.
    return false;
}

bool ScheduleBellLock::tryRing()
{
    if (m_held) {
        if (LockFile::stillAt(m_lock.get(), m_openPath))
            return true;
        qCWarning(lcBell) << "the bell lock" << m_openPath << "was replaced or removed; taking it afresh";
        m_held = false;
        m_lock = FileDescriptor();
    }
    if (take()) {
        m_ringerRead = false;
        return true;
    }
    // Read once when the lock is found held, not at every beat.
    if (!m_ringerRead) {
        m_ringer = BellRinger();
        if (m_openPath == m_lockPath) {
            // Read from the file another copy holds; when the schedule file is locked instead, the
            // ringer stays empty.
            const LockFile::Holder holder = LockFile::readHolder(m_lock.get());
            m_ringer = {holder.pid, holder.user};
        }
        m_ringerRead = true;
    }
    return false;
}
