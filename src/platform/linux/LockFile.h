#pragma once

#include "FileDescriptor.h"

#include <QString>

#include <sys/types.h>

// A lock that is a flock on a file: the kernel drops it when its holder dies,
// so neither a killed holder nor what the file says can fool it. The holder
// writes its process id and user into the file for people and "--check" to
// read; the lock itself never depends on that text. Serves the per-user
// single-instance lock and the machine-wide bell lock.
namespace LockFile {

// Opens path for locking, never following a link nor blocking on a pipe:
// read-write when allowed, else read-only (a flock needs no write access).
// Created with `mode` when missing and `create` is true; the mode is set
// exactly, whatever the umask, so the group it is meant for can open it.
// Invalid (errno set) when it cannot be opened or is not a regular file.
FileDescriptor open(const QString& path, mode_t mode, bool create);

enum class Try
{
    Taken,
    Busy,
    Failed // the file system cannot lock (errno set)
};
// One try without waiting.
Try tryLock(int fd);

// Writes "pid\nuser\n" of this process over the file's content (when it was
// opened for writing): written over, then cut, so a reader never sees it empty.
bool writeHolder(int fd);

struct Holder
{
    qint64 pid = 0; // 0: not known
    QString user;
};
// What the holder of a lock on fd wrote, checked against the running
// processes: a process id that no longer runs (a holder that could not write
// left its predecessor's) is not named. The user is the one the system says
// runs the process, when it can tell.
Holder readHolder(int fd);

// Whether someone holds the lock on the file at path, without taking it:
// false when nobody does or the file cannot be opened.
bool isHeld(const QString& path, FileDescriptor* opened = nullptr);

// The file fd has open is still the one at path (not removed or replaced since).
bool stillAt(int fd, const QString& path);

// The name of the user this process runs as.
QString thisUser();

} // namespace LockFile
