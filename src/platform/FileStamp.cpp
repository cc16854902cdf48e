/*
 * Builds stamps from stat and judges how recent a modification is against the real-time clock.
 */
#include "FileStamp.h"

#include <QFile>

#include <sys/stat.h>
#include <time.h>

namespace {
qint64 nanoseconds(const timespec& time)
{
    // Folds seconds and nanoseconds into one count; for example, 2 s and 5 ns give 2000000005.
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
    return {status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

bool FileStamp::isRecent() const
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    constexpr qint64 kSettleNs = 1'000'000'000;
    return modifiedNs > nanoseconds(now) - kSettleNs;
}
