#include "StagedCopy.h"

#include "platform/AtomicFile.h"
#include "store/DatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

namespace {
// Marks our staged files, so a clean-up at start can tell them from anything
// a user keeps in the same folder.
const QString kMarker = QStringLiteral(".lakri-tmp-");

// A step that failed ends the copy with the system's error number.
void check(const WriteResult& result)
{
    if (!result)
        throw DatabaseError::system(result.error);
}
} // namespace

StagedCopy::StagedCopy(const QString& target) : m_target(target)
{
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + kMarker;
    // Made like any new file, not private as a temporary file would be, and
    // with the replaced file's mode and group: a shared schedule folder stays
    // shared, and every member of the group can still change the schedule
    // after a restore.
    for (;;) {
        m_path = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        const WriteResult created = AtomicFile::createLike(m_path, target);
        if (created || created.error != EEXIST) {
            check(created);
            break;
        }
    }
}

StagedCopy::~StagedCopy()
{
    if (!m_committed)
        QFile::remove(m_path);
}

void StagedCopy::commit()
{
    check(AtomicFile::sync(m_path));
    // Renamed and the folder synced; a folder that cannot be synced is only a warning, as for every file written.
    check(AtomicFile::rename(m_path, m_target));
    m_committed = true;
}

QString StagedCopy::keepAs(const QString& file, const QString& stem, const QString& suffix)
{
    for (int n = 1;; ++n) {
        const QString kept = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + suffix;
        const WriteResult linked = AtomicFile::link(file, kept);
        if (linked)
            return kept;
        if (linked.error == EEXIST)
            continue;
        // Some file systems have no hard links: a copy keeps the contents all the same.
        if (QFileInfo::exists(kept))
            continue;
        errno = 0;
        if (QFile::copy(file, kept)) {
            check(AtomicFile::sync(kept));
            return kept;
        }
        throw DatabaseError::system(errno ? errno : EIO);
    }
}

bool StagedCopy::isLeftoverName(const QString& fileName)
{
    static const QRegularExpression leftover(QStringLiteral("^\\..+") + QRegularExpression::escape(kMarker) +
                                             QStringLiteral("[0-9a-z]{1,7}(-journal|-wal|-shm)?$"));
    return leftover.match(fileName).hasMatch();
}
