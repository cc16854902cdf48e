#include "StagedCopy.h"

#include "store/DatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStagedCopy, "lakri.settings.stagedcopy")

namespace {
[[noreturn]] void throwSystemError(int number)
{
    throw DatabaseError(number, qt_error_string(number));
}

// A rename is only durable once its folder has reached the disk.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

StagedCopy::StagedCopy(const QString& target) : m_target(target)
{
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
    // Made like any new file (umask, the folder's group and default ACL), not
    // private as a temporary file would be: a shared schedule folder stays shared.
    int fd = -1;
    while (fd < 0) {
        m_path = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            throwSystemError(errno);
    }
    // A file that replaces another keeps its mode and group, so every member
    // of the group can still change the schedule after a restore.
    struct stat replaced;
    if (::stat(QFile::encodeName(target).constData(), &replaced) == 0) {
        if (::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0)
            qCWarning(lcStagedCopy) << "cannot give" << m_path << "the group of" << target << qt_error_string(errno);
        ::fchmod(fd, replaced.st_mode & 0777);
    }
    ::close(fd);
}

StagedCopy::~StagedCopy()
{
    if (!m_committed)
        QFile::remove(m_path);
}

void StagedCopy::commit()
{
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0)
        throwSystemError(errno);
    m_committed = true;
    syncFolder(QFileInfo(m_target).absolutePath());
}

QString StagedCopy::keepAs(const QString& file, const QString& stem, const QString& suffix)
{
    for (int n = 1;; ++n) {
        const QString kept = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + suffix;
        if (::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        // Some file systems have no hard links: a copy keeps the contents all the same.
        if (QFileInfo::exists(kept))
            continue;
        if (QFile::copy(file, kept))
            return kept;
        throwSystemError(errno ? errno : EIO);
    }
}
