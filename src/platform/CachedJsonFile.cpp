/*
 * Wraps JsonFile::load and save behind one mutex, reusing the last snapshot while the file's stamp
 * is unchanged and settled; update reads through the same cache, so its change starts from the
 * newest content.
 */
#include "CachedJsonFile.h"

#include <QMutexLocker>

CachedJsonFile::CachedJsonFile(QString path, JsonFile::Access access) : m_path(std::move(path)), m_access(access)
{
    if (m_access == JsonFile::Access::OwnerOnly)
        JsonFile::tighten(m_path);
}

const JsonFile::Snapshot& CachedJsonFile::current() const
{
    const FileStamp stamp = FileStamp::of(m_path);
    // A missing file drops the cache, so a file that reappears is always parsed anew.
    if (!stamp.isValid()) {
        m_snapshot = {};
        m_settled = false;
        return m_snapshot;
    }
    if (m_settled && m_snapshot.content != JsonFile::Content::Missing && m_snapshot.stamp == stamp)
        return m_snapshot;
    m_snapshot = JsonFile::load(m_path);
    if (m_snapshot.parsed)
        ++m_parses;
    // A file modified under a second ago stays unsettled, so the next call parses again even when
    // the stamp is equal.
    m_settled = !m_snapshot.stamp.isRecent();
    return m_snapshot;
}

QJsonObject CachedJsonFile::read() const
{
    const QMutexLocker lock(&m_mutex);
    return current().object;
}

WriteResult CachedJsonFile::update(const std::function<bool(QJsonObject&)>& change)
{
    const QMutexLocker lock(&m_mutex);
    const JsonFile::Snapshot& now = current();
    QJsonObject object = now.object;
    if (!change(object))
        return WriteResult::ok();
    WriteResult written = JsonFile::save(m_path, object, now.content, m_access);
    m_settled = false; // the next read looks at the new file
    return written;
}

int CachedJsonFile::parseCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_parses;
}
