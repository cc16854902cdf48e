#pragma once

#include <QString>

// A folder only this user can enter: where the program keeps what another
// account on the same computer must neither read nor replace (the
// single-instance lock and socket).
namespace PrivateFolder {

// True when path is a real folder (not a symbolic link) owned by this user,
// with no access at all for group or others. Changes nothing.
bool isPrivate(const QString& path);

// Makes path such a folder: creates it with mode 0700 when it is missing
// (its parents as needed) and takes away group and other access when it is
// this user's own folder but too open. False, and nothing changed, when path
// is a symbolic link, not a folder, or another user's, or when the folder
// around it is open to others' writing (so nobody can swap it afterwards).
bool ensure(const QString& path);

} // namespace PrivateFolder
