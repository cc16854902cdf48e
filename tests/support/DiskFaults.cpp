/*
 * Installs itself as AtomicFile's fault hook for its lifetime, so each step AtomicFile takes goes
 * through decide, which counts it and answers an errno or 0. The test's setters and decide take
 * the same mutex, so rules may be changed while another thread writes.
 */
#include "DiskFaults.h"

#include <algorithm>
#include <unistd.h>

DiskFaults::DiskFaults()
{
    // The hook captures this, which is why the destructor must clear it before the object goes.
    AtomicFile::setFaultHook([this](AtomicFile::Step step, int fd, size_t& bytes) { return decide(step, fd, bytes); });
}

DiskFaults::~DiskFaults()
{
    AtomicFile::setFaultHook({});
}

void DiskFaults::fail(AtomicFile::Step step, int error, int nth)
{
    const std::lock_guard lock(m_mutex);
    // nth is turned into an absolute call number: after 3 Write calls, nth 1 stores 4, the very
    // next one. A new rule replaces the step's earlier one.
    m_rules[step] = {error, nth == 0 ? 0 : m_calls[step] + nth};
}

void DiskFaults::shortWrites(size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    m_shortWrites = bytes;
}

void DiskFaults::interruptNextWrite()
{
    const std::lock_guard lock(m_mutex);
    m_interrupt = true;
}

void DiskFaults::keepOnly(qint64 bytes)
{
    const std::lock_guard lock(m_mutex);
    m_keepOnly = bytes;
}

int DiskFaults::calls(AtomicFile::Step step) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_calls.find(step);
    return it == m_calls.end() ? 0 : it->second;
}

int DiskFaults::decide(AtomicFile::Step step, int fd, size_t& bytes)
{
    const std::lock_guard lock(m_mutex);
    // Counted before any rule applies, so calls that fail are counted too.
    const int call = ++m_calls[step];
    // An interruption takes precedence over every rule and is used up by a single write.
    if (step == AtomicFile::Step::Write && std::exchange(m_interrupt, false))
        return EINTR;
    if (const auto rule = m_rules.find(step); rule != m_rules.end()) {
        if (rule->second.nth == 0 || rule->second.nth == call)
            return rule->second.error;
    }
    if (step == AtomicFile::Step::Write && m_shortWrites > 0)
        bytes = std::min(bytes, m_shortWrites);
    // Only a sync on a real descriptor cuts the file; if ftruncate fails, its errno becomes the
    // step's error.
    if (step == AtomicFile::Step::FileSync && m_keepOnly >= 0 && fd >= 0 && ::ftruncate(fd, m_keepOnly) != 0)
        return errno;
    return 0;
}
