#pragma once

#include "FileStamp.h"
#include "WriteResult.h"

#include <QJsonObject>
#include <QString>

// A small JSON object kept in one file. Reads never fail: a missing or
// unreadable file reads as an empty object. Writes replace the file
// atomically (new file, then rename), so a crash never leaves half a file.
// A file that cannot be read (not JSON, truncated, too large) is not simply
// written over: it is first moved aside as "<name>.bad-<yyyyMMdd-HHmmss>", so
// what the user had can be recovered.
//
// Only regular files are opened, and never in a way that can block: a FIFO,
// device, socket or folder at the path reads as empty.
namespace JsonFile {

// Larger files are refused as unreadable. Ours hold a few hundred bytes; the
// limit only stops a runaway file from costing a parse of many seconds. It
// stays well above 50 MB so that a bloated but valid file still reads.
inline constexpr qint64 kLargestFile = 64 * 1024 * 1024;

// Who may read what is written. The per-user files hold the password hash
// (and the switch that asks for it): their folder is 0700 and each file 0600.
// The machine-wide file is there for every user to read.
enum class Access
{
    OwnerOnly,
    Everyone
};

enum class Content
{
    Missing,
    Object,
    NotRegular, // FIFO, device, socket or folder: read as empty, replaced by a write
    Unreadable  // cannot be opened, too large, or not a JSON object: kept aside by a write
};

struct Snapshot
{
    Content content = Content::Missing;
    QJsonObject object;
    FileStamp stamp;
    bool parsed = false; // the file's text went through the JSON parser
};

// Reads and parses the file at path, warning in lcSettings about anything
// that leaves it unreadable.
Snapshot load(const QString& path);
// Replaces the file with object; current is what the file holds now, so that
// an unreadable one is kept aside first. A failure is also warned of in lcSettings.
WriteResult save(const QString& path, const QJsonObject& object, Content current, Access access);
// Takes the rights of group and others away from an owner-only file and its
// folder (0755 and 0644 become 0700 and 0600), when they exist and belong to
// this user: an older version made them open to all. Creates nothing.
void tighten(const QString& path);

QJsonObject read(const QString& path);
WriteResult write(const QString& path, const QJsonObject& object, Access access = Access::OwnerOnly);
// The spelling under which object holds name, matched without regard to
// case; name itself when it holds none.
QString storedKey(const QJsonObject& object, const QString& name);
} // namespace JsonFile
