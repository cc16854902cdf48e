#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Another process that takes the single-instance lock in a folder and keeps
// it, as a running copy of the program would, with whatever the test wants in
// the lock file; optionally it also listens on the socket but never answers
// (a copy that hangs). Killed when the holder goes.
class LockHolder
{
public:
    LockHolder(const QString& folder, const QByteArray& content, bool listens);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // The child took the lock (and listens when asked to).
    bool isHolding() const { return m_holding; }
    pid_t pid() const { return m_pid; }
    void signal(int number) const;
    // Kills it with SIGKILL and waits until it is gone.
    void kill();

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};
