/*
 * Takes a file's device, inode, type bits, size and modification and change times in nanoseconds;
 * a failed stat gives a default stamp.
 */
#include "FileStamp.h"

#include <QFile>

#include <sys/stat.h>
#include <time.h>

namespace {
qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace

FileStamp FileStamp::of(const QString& path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return of(status);
}

FileStamp FileStamp::of(const struct stat& status)
{
    return {status.st_dev,
            status.st_ino,
            mode_t(status.st_mode & S_IFMT),
            qint64(status.st_size),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

bool FileStamp::isRecent() const
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    constexpr qint64 kSettleNs = 1'000'000'000;
    // True when the modification lies less than one second before the real-time clock's now, or
    // after it.
    return modifiedNs > nanoseconds(now) - kSettleNs;
}
