#include "PrivateFolder.h"

#include "FileDescriptor.h"
#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool ownedFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// Nobody else may rename the folder away and put their own in its place: the
// folder around it is this user's or the system's, writable by neither group
// nor others (which also rules out the shared temporary folder).
bool safeParent(const QByteArray& parent)
{
    struct stat info = {};
    return ::stat(parent.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           (info.st_uid == geteuid() || info.st_uid == 0) && (info.st_mode & 022) == 0;
}
} // namespace

namespace PrivateFolder {

bool isPrivate(const QString& path)
{
    struct stat info = {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return ownedFolder(info) && (info.st_mode & 077) == 0;
}

bool ensure(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const QString parent = QFileInfo(path).absolutePath();
    QDir().mkpath(parent);
    if (!safeParent(QFile::encodeName(parent))) {
        qCWarning(lcPlatform) << "not using" << path << "as a private folder: others can write to" << parent;
        return false;
    }
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcPlatform) << "cannot create the private folder" << path << std::strerror(errno);
        return false;
    }
    // Opened without following a link, so the folder checked is the folder tightened.
    const FileDescriptor folder(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info = {};
    if (!folder.isValid() || ::fstat(folder.get(), &info) != 0 || !ownedFolder(info)) {
        qCWarning(lcPlatform) << "not using" << path << "as a private folder: not a folder of this user";
        return false;
    }
    if ((info.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0) {
        qCWarning(lcPlatform) << "cannot close the folder" << path << "to other users:" << std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace PrivateFolder
