#include "StagedCopy.h"

#include "store/DatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStagedCopy, "lakri.settings.stagedcopy")

namespace {
// Marks our staged files, so a clean-up at start can tell them from anything
// a user keeps in the same folder.
const QString kMarker = QStringLiteral(".lakri-tmp-");

[[noreturn]] void throwSystemError(int number)
{
    throw DatabaseError::system(number);
}

// Opens path for syncing; a folder is opened as one.
int openForSync(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
}

// Brings the file's data to the disk.
void syncFile(const QString& path)
{
    const int fd = openForSync(path, 0);
    if (fd < 0)
        throwSystemError(errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0)
        throwSystemError(error);
}

// A rename is only durable once its folder has reached the disk. A file
// system that cannot sync a folder at all (EINVAL: some USB sticks' and
// network ones) writes its folders itself; that is no failure of ours.
void syncFolder(const QString& folder)
{
    const int fd = openForSync(folder, O_DIRECTORY);
    if (fd < 0)
        throwSystemError(errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced == 0)
        return;
    if (error == EINVAL || error == ENOTSUP)
        qCInfo(lcStagedCopy) << "the folder" << folder
                             << "cannot be synced on its file system:" << qt_error_string(error);
    else
        throwSystemError(error);
}
} // namespace

StagedCopy::StagedCopy(const QString& target) : m_target(target)
{
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + kMarker;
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
    syncFile(m_path);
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
        errno = 0;
        if (QFile::copy(file, kept)) {
            syncFile(kept);
            return kept;
        }
        throwSystemError(errno ? errno : EIO);
    }
}

bool StagedCopy::isLeftoverName(const QString& fileName)
{
    static const QRegularExpression leftover(QStringLiteral("^\\..+") + QRegularExpression::escape(kMarker) +
                                             QStringLiteral("[0-9a-z]{1,7}(-journal|-wal|-shm)?$"));
    return leftover.match(fileName).hasMatch();
}
