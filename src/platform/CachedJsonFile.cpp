#include "CachedJsonFile.h"

#include <QMutexLocker>

#include <ctime>

namespace {
// How close to the moment of reading a modification time must be to leave
// doubt whether the file changed again within the same tick. File systems
// keep times in steps of a few milliseconds; some in whole seconds.
constexpr qint64 kSameTickNs = 1'000'000'000;

qint64 wallClockNs()
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
} // namespace

CachedJsonFile::CachedJsonFile(QString path, JsonFile::Access access) : m_path(std::move(path)), m_access(access)
{
    if (m_access == JsonFile::Access::OwnerOnly)
        JsonFile::tighten(m_path);
}

const JsonFile::Snapshot& CachedJsonFile::current() const
{
    const std::optional<JsonFile::FileStamp> stamp = JsonFile::stampOf(m_path);
    if (!stamp) {
        m_snapshot = {};
        m_settled = false;
        return m_snapshot;
    }
    if (m_settled && m_snapshot.content != JsonFile::Content::Missing && m_snapshot.stamp == *stamp)
        return m_snapshot;
    m_snapshot = JsonFile::load(m_path);
    if (m_snapshot.parsed)
        ++m_parses;
    // Only the modification time can be set back (a copy that keeps times
    // does); the change time is always "now", so it stays out of this rule.
    m_settled = m_snapshot.stamp.modifiedNs + kSameTickNs < wallClockNs();
    return m_snapshot;
}

QJsonObject CachedJsonFile::read() const
{
    const QMutexLocker lock(&m_mutex);
    return current().object;
}

bool CachedJsonFile::update(const std::function<bool(QJsonObject&)>& change)
{
    const QMutexLocker lock(&m_mutex);
    const JsonFile::Snapshot& now = current();
    QJsonObject object = now.object;
    if (!change(object))
        return false;
    const bool written = JsonFile::save(m_path, object, now.content, m_access);
    m_settled = false; // the next read looks at the new file
    return written;
}

int CachedJsonFile::parseCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_parses;
}
