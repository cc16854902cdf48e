#pragma once

#include "WriteResult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// Every file the program writes goes through here, so none is ever left
// half-written. A whole file is written to a new file in the same folder,
// every write checked, synced to the disk, its size checked, and only then
// renamed over the old one; on any failure the new file is removed and the
// old file stays as it was, byte for byte. A disk that reports success for
// bytes it did not keep (seen on a full disk) is caught by the size check.
// A path that is a symbolic link has the file it points to replaced.
namespace AtomicFile {

// The mode of a file written.
enum class Permissions
{
    OwnerOnly,     // 0600, whatever the old file had
    ReadableByAll, // the old file's mode; a new file 0644
    AsUmask        // the old file's mode; a new file 0666 less the umask, as any new file
};

// Replaces the file at path with bytes.
WriteResult write(const QString& path, const QByteArray& bytes, Permissions permissions);
// Adds bytes to the end of the file (made 0644 when missing), all of them or
// none: after a failure the file is cut back to what it held before.
WriteResult append(const QString& path, const QByteArray& bytes);
// Renames from to to, replacing what is there, and syncs the folder.
WriteResult rename(const QString& from, const QString& to);
// Removes the file and syncs its folder; a missing file counts as removed.
WriteResult remove(const QString& path);
// Makes path as a new, empty file, failing with EEXIST when something is
// there: made as any new file (umask, the folder's group and default ACL).
// When like names a file, the new one takes its mode and group, so a file
// that replaces another stays open to the same people; not getting them is
// only a warning.
WriteResult createLike(const QString& path, const QString& like);
// Brings the file's data to the disk.
WriteResult sync(const QString& path);
// Gives the file a second name (a hard link); fails with EEXIST when to exists.
WriteResult link(const QString& from, const QString& to);
// Makes the folder and the missing ones above it; the folder itself gets
// mode (less the umask), the others 0777 less the umask.
WriteResult makeFolder(const QString& folder, mode_t mode = 0777);

// The steps a fault can be put into.
enum class Step
{
    Create,     // the new file (append: the file opened)
    Write,      // each write(2) call
    FileSync,   // fsync of the new file
    Rename,     // the new file over the old one (and rename())
    FolderSync, // fsync of the folder
    Remove,     // remove()
    Link        // link()
};

// For tests, a stand-in for a failing disk: called before each step of every
// write in this process, with the open file (-1 before Create and for the
// folder steps). Returns the errno the step fails with, or 0 to let it run;
// for Write, bytes is what the call is about to write and may be lowered
// (a short write). An empty hook takes the seam away.
using FaultHook = std::function<int(Step step, int fd, size_t& bytes)>;
void setFaultHook(FaultHook hook);

} // namespace AtomicFile
