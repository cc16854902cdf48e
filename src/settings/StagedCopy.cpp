#include "StagedCopy.h"

#include "store/DatabaseError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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
    QByteArray name =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throwSystemError(errno);
    ::close(fd);
    m_path = QFile::decodeName(name);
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
