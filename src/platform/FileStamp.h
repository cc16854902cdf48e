#pragma once

#include <QString>

#include <sys/types.h>

// What a file at a path is right now: which file (device and inode) and how
// it last changed (size, modification and change times to the nanosecond).
// Two equal stamps mean nobody replaced or rewrote the file in between; a
// missing file has an invalid stamp.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    // The file a path names now (links followed); invalid when there is none.
    static FileStamp of(const QString& path);
    bool isValid() const { return size >= 0; }
    // Modified less than a second ago (by the real clock) or in the future.
    // File times move in coarse steps, so a second change within the same
    // step can leave an equal stamp: a recent stamp proves nothing yet.
    bool isRecent() const;
    bool operator==(const FileStamp&) const = default;
};
