/*
 * Opens, locks and inspects the files that serve as flock locks. A caller opens the file, takes an
 * exclusive flock with tryLock without waiting, then records its process id and user with
 * writeHolder. Another process can see whether the lock is taken with isHeld, which probes with a
 * shared flock, and read the record back with readHolder, which checks it against the running
 * processes. stillAt tells a holder whether the path still names the file it has locked.
 */
#include "LockFile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockFile {

namespace {
// O_NOFOLLOW refuses a symbolic link as the last path component, O_NONBLOCK keeps open from
// waiting on a FIFO, and O_CLOEXEC keeps the descriptor, and with it the lock, out of programs
// started by exec.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

bool isRegular(int fd)
{
    struct stat info = {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

QString userName(uid_t uid)
{
    const struct passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}
} // namespace

FileDescriptor open(const QString& path, mode_t mode, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    if (create) {
        // O_EXCL makes creation fail with EEXIST when the file is already there; only that error
        // falls through to opening the existing file.
        FileDescriptor made(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, mode));
        if (made.isValid()) {
            ::fchmod(made.get(), mode); // the umask takes bits away; the group needs them
            return made;
        }
        if (errno != EEXIST)
            return FileDescriptor();
    }
    FileDescriptor file(::open(name.constData(), O_RDWR | kOpenFlags));
    // A read-only descriptor still takes a flock, so a file this user may not write, or one on a
    // read-only file system, can still be locked.
    if (!file.isValid() && (errno == EACCES || errno == EROFS))
        file = FileDescriptor(::open(name.constData(), O_RDONLY | kOpenFlags));
    if (file.isValid() && !isRegular(file.get())) {
        errno = EINVAL;
        return FileDescriptor();
    }
    return file;
}

Try tryLock(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Try::Taken;
    // EWOULDBLOCK means another open file holds the lock; any other error is reported as Failed
    // with errno kept.
    return errno == EWOULDBLOCK ? Try::Busy : Try::Failed;
}

bool writeHolder(int fd)
{
    const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' + thisUser().toLocal8Bit() + '\n';
    // Written from offset 0, then cut to the new length: an old "12345\nalice\n" of 12 bytes
    // overwritten by "77\nbob\n" keeps 7 bytes, with no stale tail.
    return ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size() && ::ftruncate(fd, text.size()) == 0;
}

Holder readHolder(int fd)
{
    // One byte stays zero, so at most 255 bytes are read.
    char text[256] = {};
    const ssize_t size = ::pread(fd, text, sizeof(text) - 1, 0);
    if (size <= 0)
        return {};
    const QList<QByteArray> lines = QByteArray(text, size).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    // Signal 0 asks only whether the process is there (EPERM: it is, another user's).
    if (!ok || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return {};
    Holder holder{pid, QString::fromLocal8Bit(lines.value(1))};
    struct stat process = {};
    // The owner of /proc/<pid> replaces the written name whenever the stat succeeds.
    if (::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &process) == 0)
        holder.user = userName(process.st_uid);
    return holder;
}

bool isHeld(const QString& path, FileDescriptor* opened)
{
    FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | kOpenFlags));
    if (!file.isValid() || !isRegular(file.get()))
        return false;
    // A lock we can share is a lock nobody holds.
    const bool held = ::flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // When the shared probe succeeded, that shared lock stays on this descriptor, and so with the
    // caller when it is handed out.
    if (opened)
        *opened = std::move(file);
    return held;
}

bool stillAt(int fd, const QString& path)
{
    struct stat open = {};
    struct stat named = {};
    // Same device and inode; stat follows a link at path, so a link to the locked file also
    // counts.
    return ::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

QString thisUser()
{
    return userName(::geteuid());
}

} // namespace LockFile
