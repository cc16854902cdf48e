#pragma once

#include <QString>

#include <sys/types.h>

struct stat;

// What a file at a path is right now: which file (device and inode), what
// kind, and how it last changed (size, modification and change times to the
// nanosecond). Two equal stamps mean nobody replaced or rewrote the file in
// between, unless the stamp is recent; a missing file has an invalid stamp.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    // The file a path names now (links followed); invalid when there is none.
    static FileStamp of(const QString& path);
    static FileStamp of(const struct stat& status);
    bool isValid() const { return size >= 0; }
    // Modified less than a second ago (by the real clock) or in the future.
    // File times move in steps (of a few milliseconds, on some file systems
    // whole seconds), so a second change within the same step can leave an
    // equal stamp: a recent stamp proves nothing yet. Only the modification
    // time counts: the change time is always "now", never set back.
    bool isRecent() const;
    bool operator==(const FileStamp&) const = default;
};
