#pragma once

#include "JsonFile.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <functional>

// One JSON file read through a cache: every read asks the file system whether
// the file is still the one last parsed (device, inode, size, modification and
// change times) and parses it again only when it is not, so a change still acts
// at the next read while an unchanged file costs one stat. Safe to use from
// several threads. An owner-only file and its folder are restricted to their
// owner when the object is made (an older version left them open to others)
// and whenever the file is written.
class CachedJsonFile
{
public:
    CachedJsonFile(QString path, JsonFile::Access access);

    QString path() const { return m_path; }

    // The file's object; empty when the file is missing or unreadable.
    QJsonObject read() const;
    // Applies change to the current object and writes the result, unless
    // change returns false (nothing to store: reported as stored). Both happen
    // under one lock, so two writers of this object never lose each other's change.
    WriteResult update(const std::function<bool(QJsonObject&)>& change);

    // How many times the file's text went through the JSON parser.
    int parseCount() const;

private:
    const JsonFile::Snapshot& current() const;

    QString m_path;
    JsonFile::Access m_access;
    mutable QMutex m_mutex;
    mutable JsonFile::Snapshot m_snapshot;
    // The snapshot may be reused while the stamp is unchanged. Not so while the
    // file was modified within a second of being read: a rewrite in the same
    // tick of the file system's clock would leave every part of the stamp as it was.
    mutable bool m_settled = false;
    mutable int m_parses = 0;
};
