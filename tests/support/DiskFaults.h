#pragma once

#include "platform/AtomicFile.h"

#include <QtGlobal>

#include <cerrno>
#include <map>
#include <mutex>

// A failing disk under every file the program writes (AtomicFile's fault
// seam), for the guard's lifetime. Steps are counted from the guard's making,
// on whichever thread they run.
class DiskFaults
{
public:
    DiskFaults();
    ~DiskFaults();
    DiskFaults(const DiskFaults&) = delete;
    DiskFaults& operator=(const DiskFaults&) = delete;

    // The nth call of step from now (1: the next one) fails with error; 0: every call.
    void fail(AtomicFile::Step step, int error, int nth = 0);
    // No space left: every write(2) fails with ENOSPC, as on a full disk.
    void full() { fail(AtomicFile::Step::Write, ENOSPC); }
    // Every write(2) takes at most bytes, as a pipe or a signal can make it.
    void shortWrites(size_t bytes);
    // The next write(2) is interrupted by a signal before it writes anything.
    void interruptNextWrite();
    // A disk that says yes and keeps less: every new file is cut to bytes
    // just before it is synced, as seen on a full disk.
    void keepOnly(qint64 bytes);

    int calls(AtomicFile::Step step) const;

private:
    int decide(AtomicFile::Step step, int fd, size_t& bytes);

    struct Rule
    {
        int error = 0;
        int nth = 0;
    };
    mutable std::mutex m_mutex;
    std::map<AtomicFile::Step, Rule> m_rules;
    std::map<AtomicFile::Step, int> m_calls;
    size_t m_shortWrites = 0;
    bool m_interrupt = false;
    qint64 m_keepOnly = -1;
};
