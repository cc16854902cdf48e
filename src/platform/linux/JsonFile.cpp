#include "JsonFile.h"

#include "AtomicFile.h"
#include "FileDescriptor.h"
#include "Logging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace JsonFile {

namespace {
QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A FIFO, device, socket or folder: checked before any open, as opening some
// of them blocks (a FIFO without a writer) or has effects of its own.
Snapshot notRegular(const QString& path, const FileStamp& stamp)
{
    qCWarning(lcSettings) << path << "is not a regular file; read as empty";
    return {Content::NotRegular, {}, stamp, false};
}

Snapshot tooLarge(const QString& path, const FileStamp& stamp)
{
    qCWarning(lcSettings) << path << "is larger than" << kLargestFile << "bytes; read as empty";
    return {Content::Unreadable, {}, stamp, false};
}
} // namespace

Snapshot load(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        qCWarning(lcSettings) << "cannot read" << path << ":" << errorText(errno);
        return {Content::Unreadable, {}, {}, false};
    }
    if (!S_ISREG(status.st_mode))
        return notRegular(path, FileStamp::of(status));
    if (status.st_size > kLargestFile)
        return tooLarge(path, FileStamp::of(status));

    // Never blocks, even when the path was swapped for a FIFO since the stat.
    const FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isValid()) {
        if (errno == ENOENT)
            return {};
        qCWarning(lcSettings) << "cannot read" << path << ":" << errorText(errno);
        return {Content::Unreadable, {}, FileStamp::of(status), false};
    }
    if (::fstat(file.get(), &status) != 0) {
        qCWarning(lcSettings) << "cannot read" << path << ":" << errorText(errno);
        return {Content::Unreadable, {}, {}, false};
    }
    const FileStamp stamp = FileStamp::of(status);
    if (!S_ISREG(status.st_mode))
        return notRegular(path, stamp);
    if (status.st_size > kLargestFile)
        return tooLarge(path, stamp);

    // Read to the end, even when the file grew since the fstat, but never past the limit.
    QByteArray text(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > kLargestFile)
                return tooLarge(path, stamp);
            text.resize(qMin<qsizetype>(text.size() * 2, kLargestFile + 1));
        }
        const ssize_t got = ::read(file.get(), text.data() + filled, size_t(text.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            qCWarning(lcSettings) << "cannot read" << path << ":" << errorText(errno);
            return {Content::Unreadable, {}, stamp, false};
        }
        if (got == 0)
            break;
        filled += got;
    }
    text.truncate(filled);
    if (filled > kLargestFile)
        return tooLarge(path, stamp);

    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject()) {
        qCWarning(lcSettings) << path << "does not hold a JSON object; read as empty";
        return {Content::Unreadable, {}, stamp, true};
    }
    return {Content::Object, document.object(), stamp, true};
}

namespace {
// Moves an unreadable file aside under a name of its own, so what the user
// had can be recovered; a rename, so even a file past the size limit costs
// nothing.
WriteResult keepAside(const QString& path)
{
    const QString base =
        path + QStringLiteral(".bad-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString kept = attempt == 0 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(kept).constData(), RENAME_NOREPLACE) ==
            0) {
            qCWarning(lcSettings) << "unreadable file" << path << "kept as" << kept << "before it is written anew";
            return WriteResult::ok();
        }
        error = errno;
        if (error == ENOENT)
            return WriteResult::ok(); // gone meanwhile: nothing left to keep
        if (error != EEXIST)
            break;
    }
    return WriteResult::failed(error,
                               QStringLiteral("unreadable file %1 could not be kept aside; left unchanged").arg(path));
}

constexpr mode_t kPrivateFolder = S_IRWXU;

// Takes the rights of group and others away from what is at path, when it is
// of the given type and belongs to this user.
void restrictToOwner(const QString& path, mode_t type)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || (status.st_mode & S_IFMT) != type || (status.st_mode & 077) == 0)
        return;
    if (status.st_uid != ::geteuid()) {
        qCWarning(lcSettings) << path << "belongs to another user; left open to others";
        return;
    }
    if (::chmod(name.constData(), status.st_mode & 07700) != 0)
        qCWarning(lcSettings) << "cannot restrict" << path << "to its owner:" << errorText(errno);
}

// The file's folder, made when missing; 0700 for owner-only files.
WriteResult makeFolder(const QString& path, Access access)
{
    const QString folder = QFileInfo(path).absolutePath();
    const WriteResult made = AtomicFile::makeFolder(folder, access == Access::OwnerOnly ? kPrivateFolder : 0777);
    if (made && access == Access::OwnerOnly)
        restrictToOwner(folder, S_IFDIR);
    return made;
}
} // namespace

void tighten(const QString& path)
{
    restrictToOwner(QFileInfo(path).absolutePath(), S_IFDIR);
    restrictToOwner(path, S_IFREG);
}

WriteResult save(const QString& path, const QJsonObject& object, Content current, Access access)
{
    WriteResult result = makeFolder(path, access);
    if (result && current == Content::Unreadable)
        result = keepAside(path);
    if (result) {
        if (current == Content::NotRegular)
            qCWarning(lcSettings) << path << "is not a regular file; a new file takes its place";
        // An owner-only file is 0600 even over an older 0644 one.
        result = AtomicFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Indented),
                                   access == Access::OwnerOnly ? AtomicFile::Permissions::OwnerOnly
                                                               : AtomicFile::Permissions::ReadableByAll);
    }
    if (!result)
        qCWarning(lcSettings).noquote() << result.failure;
    return result;
}

QJsonObject read(const QString& path)
{
    return load(path).object;
}

WriteResult write(const QString& path, const QJsonObject& object, Access access)
{
    return save(path, object, load(path).content, access);
}

QString storedKey(const QJsonObject& object, const QString& name)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return name;
}

} // namespace JsonFile
