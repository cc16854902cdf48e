/*
 * Carries out file changes with plain system calls and returns a WriteResult that pairs an errno
 * with a message. write replaces a file whole: it writes a hidden sibling, syncs it, checks its
 * size, closes it and renames it over the target, then syncs the folder so the new name survives a
 * power cut. append, rename, remove, createLike, sync, link and makeFolder are single steps
 * sharing the same helpers. A process-wide fault hook, set by setFaultHook, is asked before each
 * step and can fail it with a chosen errno or shorten a write.
 */
#include "AtomicFile.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

WriteResult WriteResult::failed(int error, const QString& what)
{
    // The message is `what`, a colon and the system's text for the errno, decoded from the
    // locale's encoding.
    return {error, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))};
}

namespace AtomicFile {

namespace {
std::mutex g_hookMutex;
// Held through a shared_ptr so a hook already fetched by injected stays alive even if setFaultHook
// replaces it meanwhile.
std::shared_ptr<const FaultHook> g_hook;

// Asks the fault hook about a step: 0 lets the step run, any other value is the errno it fails
// with; the hook may also lower `bytes`.
int injected(Step step, int fd, size_t& bytes)
{
    // The hook is copied under the lock and called outside it, so a hook may itself call
    // setFaultHook without deadlocking.
    std::shared_ptr<const FaultHook> hook;
    {
        const std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    return hook ? (*hook)(step, fd, bytes) : 0;
}

int injected(Step step, int fd)
{
    size_t none = 0;
    return injected(step, fd, none);
}

QByteArray nameOf(const QString& path)
{
    return QFile::encodeName(path);
}

// Every byte, or the errno of the call that failed. A short write goes on
// from where it stopped; an interrupted one is tried again.
int writeAll(int fd, const QByteArray& bytes)
{
    size_t done = 0;
    const size_t size = size_t(bytes.size());
    while (done < size) {
        size_t chunk = size - done;
        // A hook can shrink chunk to force short writes: 10 bytes with chunk cut to 1 each pass
        // take ten passes. An EINTR from the hook retries the pass like a real interruption.
        if (const int fault = injected(Step::Write, fd, chunk)) {
            if (fault == EINTR)
                continue;
            return fault;
        }
        // The min keeps a hook that raised chunk from writing past the end of the buffer.
        const ssize_t n = ::write(fd, bytes.constData() + done, std::min(chunk, size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO; // nothing taken and no reason given
        done += size_t(n);
    }
    return 0;
}

int syncFile(int fd)
{
    if (const int fault = injected(Step::FileSync, fd))
        return fault;
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// After a rename or removal the folder's entry must reach the disk too, or a
// power cut can bring the old name back. The change itself is done and seen
// by every reader, so a failure here is only a warning.
void syncFolder(const QString& folder)
{
    const int fd = ::open(nameOf(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The hook is asked only when the folder opened, so an open failure's errno is the one
    // reported.
    int error = fd < 0 ? errno : injected(Step::FolderSync, fd);
    while (error == 0 && ::fsync(fd) != 0) {
        if (errno != EINTR)
            error = errno;
    }
    if (fd >= 0)
        ::close(fd);
    if (error != 0 && error != EINVAL) // EINVAL: a file system that cannot sync folders
        qCWarning(lcPlatform) << "cannot sync the folder" << folder << ":" << std::strerror(error);
}

// The file a path finally names, following symbolic links as a write through
// them would.
QString followLinks(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    // A chain of links stops after 40 hops, and the name reached then is returned.
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

// The new file beside the target: removed when it goes, unless it was renamed into place.
class NewFile
{
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // An empty name means nothing was created or the file was renamed into place, so nothing
        // is unlinked.
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }

    // 0, or the errno of the create.
    int create(const QString& target, mode_t mode)
    {
        const QFileInfo info(target);
        // The new file is named "." + target name + "." + six letters in the target's own folder,
        // e.g. /a/b.txt gives /a/.b.txt.Xy3kQ9, so the final rename stays on one file system.
        const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
        if (const int fault = injected(Step::Create, -1))
            return fault;
        static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        // With O_EXCL a name already taken fails with EEXIST, which only draws another name; after
        // 100 taken names EEXIST is returned.
        for (int attempt = 0; attempt < 100; ++attempt) {
            QString name = stem;
            for (int i = 0; i < 6; ++i)
                name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
            const QByteArray bytes = nameOf(name);
            // O_NOFOLLOW: a symbolic link at the chosen name makes open fail rather than be
            // followed.
            const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd >= 0) {
                m_fd = fd;
                m_name = bytes;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }
    int fd() const { return m_fd; }
    const QByteArray& name() const { return m_name; }
    // Closes the file, reporting what close says (some file systems report a failed write only here).
    int close()
    {
        // The exchange sets m_fd to -1 first, so the destructor never closes it again; EINTR
        // counts as closed.
        const int result = ::close(std::exchange(m_fd, -1));
        return result == 0 || errno == EINTR ? 0 : errno;
    }
    // Called once the rename succeeded, so the destructor does not unlink the target's new file.
    void renamed() { m_name.clear(); }

private:
    int m_fd = -1;
    QByteArray m_name;
};
} // namespace

void setFaultHook(FaultHook hook)
{
    const std::lock_guard lock(g_hookMutex);
    // An empty hook clears it, after which every injected call returns 0.
    g_hook = hook ? std::make_shared<const FaultHook>(std::move(hook)) : nullptr;
}

WriteResult write(const QString& path, const QByteArray& bytes, Permissions permissions)
{
    // Links are resolved so the rename replaces the file they point at, not the link itself.
    const QString target = followLinks(path);
    const QByteArray targetName = nameOf(target);
    struct stat old = {};
    // Only an existing regular file lends its mode; a missing name or a folder counts as a new
    // file.
    const bool replacing = ::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t oldMode = old.st_mode & 07777;
    // AsUmask leaves a new file to the umask; every other mode is set exactly.
    bool setMode = true;
    mode_t mode = 0600;
    // Example: replacing a 0640 file keeps 0640 under ReadableByAll and AsUmask, while OwnerOnly
    // makes it 0600; a new file under AsUmask opens with 0666, so umask 022 leaves 0644.
    switch (permissions) {
    case Permissions::OwnerOnly:
        break;
    case Permissions::ReadableByAll:
        mode = replacing ? oldMode : 0644;
        break;
    case Permissions::AsUmask:
        mode = replacing ? oldMode : 0666;
        setMode = replacing;
        break;
    }

    NewFile file;
    // With setMode the file starts at 0600 and fchmod, which ignores the umask, then sets the
    // exact mode.
    if (const int error = file.create(target, setMode ? 0600 : mode))
        return WriteResult::failed(error, QStringLiteral("cannot create a new file beside %1").arg(target));
    if (setMode && ::fchmod(file.fd(), mode) != 0) {
        const int error = errno;
        return WriteResult::failed(error, QStringLiteral("cannot set the mode of the new %1").arg(target));
    }
    if (const int error = writeAll(file.fd(), bytes))
        return WriteResult::failed(error, QStringLiteral("cannot write %1").arg(target));
    if (const int error = syncFile(file.fd()))
        return WriteResult::failed(error, QStringLiteral("cannot sync %1").arg(target));
    struct stat written = {};
    if (::fstat(file.fd(), &written) != 0) {
        const int error = errno;
        return WriteResult::failed(error, QStringLiteral("cannot check the new %1").arg(target));
    }
    // Checked after the sync: a file system that kept fewer bytes fails with EIO here, before the
    // target is touched.
    if (written.st_size != bytes.size())
        return WriteResult::failed(
            EIO,
            QStringLiteral("the disk kept %1 of %2 bytes of %3").arg(written.st_size).arg(bytes.size()).arg(target));
    // Closed before the rename, so a failed write that only close reports stops the replace.
    if (const int error = file.close())
        return WriteResult::failed(error, QStringLiteral("cannot write %1").arg(target));
    int error = injected(Step::Rename, -1);
    // rename swaps the name in one step: a reader opens either the whole old file or the whole new
    // one.
    if (error == 0 && ::rename(file.name().constData(), targetName.constData()) != 0)
        error = errno;
    // On every early return the NewFile destructor closes and unlinks the new file, leaving the
    // target as it was.
    if (error != 0)
        return WriteResult::failed(error, QStringLiteral("cannot replace %1").arg(target));
    file.renamed();
    syncFolder(QFileInfo(target).absolutePath());
    return WriteResult::ok();
}

WriteResult append(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = nameOf(path);
    int error = injected(Step::Create, -1);
    // O_APPEND: a batch is never interleaved with another writer's. O_NONBLOCK:
    // a FIFO put at the path does not hold the writer up.
    const int fd =
        error != 0 ? -1 : ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = error != 0 ? error : errno;
        return WriteResult::failed(error, QStringLiteral("cannot open %1").arg(path));
    }
    struct stat before = {};
    // The size is taken before writing so a failed write can be cut back to it; only a regular
    // file is cut.
    const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    error = writeAll(fd, bytes);
    // What went in before the failure comes out again: no half line is left.
    if (error != 0 && regular && ::ftruncate(fd, before.st_size) != 0)
        qCWarning(lcPlatform) << "cannot cut" << path << "back after a failed write:" << std::strerror(errno);
    // A close error counts only when the write succeeded, so the first error is the one reported.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0)
        return WriteResult::failed(error, QStringLiteral("cannot write %1").arg(path));
    return WriteResult::ok();
}

WriteResult rename(const QString& from, const QString& to)
{
    int error = injected(Step::Rename, -1);
    if (error == 0 && ::rename(nameOf(from).constData(), nameOf(to).constData()) != 0)
        error = errno;
    if (error != 0)
        return WriteResult::failed(error, QStringLiteral("cannot rename %1 to %2").arg(from, to));
    syncFolder(QFileInfo(to).absolutePath());
    return WriteResult::ok();
}

WriteResult remove(const QString& path)
{
    int error = injected(Step::Remove, -1);
    if (error == 0 && ::unlink(nameOf(path).constData()) != 0)
        error = errno;
    // A name already gone counts as removed, and no folder sync follows.
    if (error == ENOENT)
        return WriteResult::ok();
    if (error != 0)
        return WriteResult::failed(error, QStringLiteral("cannot remove %1").arg(path));
    syncFolder(QFileInfo(path).absolutePath());
    return WriteResult::ok();
}

WriteResult createLike(const QString& path, const QString& like)
{
    const QByteArray name = nameOf(path);
    // O_EXCL: an existing file fails with EEXIST rather than being reused. Without a model file
    // the mode is 0666 less the umask.
    int error = injected(Step::Create, -1);
    const int fd =
        error != 0 ? -1 : ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        error = error != 0 ? error : errno;
        return WriteResult::failed(error, QStringLiteral("cannot create %1").arg(path));
    }
    struct stat model = {};
    // The model file lends its group and its permission bits (0777 drops setuid, setgid and
    // sticky); failures are only warned about, as the file exists by then.
    if (!like.isEmpty() && ::stat(nameOf(like).constData(), &model) == 0) {
        if (::fchown(fd, static_cast<uid_t>(-1), model.st_gid) != 0)
            qCWarning(lcPlatform) << "cannot give" << path << "the group of" << like << ":" << std::strerror(errno);
        if (::fchmod(fd, model.st_mode & 0777) != 0)
            qCWarning(lcPlatform) << "cannot give" << path << "the mode of" << like << ":" << std::strerror(errno);
    }
    ::close(fd);
    return WriteResult::ok();
}

WriteResult sync(const QString& path)
{
    const int fd = ::open(nameOf(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return WriteResult::failed(error, QStringLiteral("cannot open %1 to sync it").arg(path));
    }
    const int error = syncFile(fd);
    ::close(fd);
    if (error != 0)
        return WriteResult::failed(error, QStringLiteral("cannot sync %1").arg(path));
    return WriteResult::ok();
}

WriteResult link(const QString& from, const QString& to)
{
    int error = injected(Step::Link, -1);
    if (error == 0 && ::link(nameOf(from).constData(), nameOf(to).constData()) != 0)
        error = errno;
    if (error != 0)
        return WriteResult::failed(error, QStringLiteral("cannot link %1 as %2").arg(from, to));
    return WriteResult::ok();
}

WriteResult makeFolder(const QString& folder, mode_t mode)
{
    // Made absolute and cleaned, so "a/../b" or a trailing slash reaches mkdir as one plain name.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QByteArray name = nameOf(clean);
    if (::mkdir(name.constData(), mode) == 0)
        return WriteResult::ok();
    int error = errno;
    // ENOENT means a parent is missing: parents are made from the top down by recursion, then this
    // folder is tried again. At the root the parent equals the path, which ends the recursion.
    if (error == ENOENT) {
        const QString parent = QFileInfo(clean).absolutePath();
        if (parent == clean)
            return WriteResult::failed(error, QStringLiteral("cannot create the folder %1").arg(clean));
        if (const WriteResult above = makeFolder(parent); !above)
            return above;
        if (::mkdir(name.constData(), mode) == 0)
            return WriteResult::ok();
        error = errno;
    }
    // EEXIST is success only when the name is a folder, which also covers another process making
    // it meanwhile; anything else there gives ENOTDIR.
    if (error == EEXIST) {
        struct stat status = {};
        if (::stat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            return WriteResult::ok();
        error = ENOTDIR;
    }
    return WriteResult::failed(error, QStringLiteral("cannot create the folder %1").arg(clean));
}

} // namespace AtomicFile
