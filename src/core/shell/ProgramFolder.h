#pragma once

#include <QString>

// The folder the program runs from, holding the schedule file, skins, sounds
// and backups. Stored paths are written Windows-style ("\Skins\aqua.ico") and
// name folders in any letter case; they are resolved here.
class ProgramFolder
{
public:
    explicit ProgramFolder(QString dir);

    QString path() const { return m_dir; }
    // "\Skins\aqua.ico" -> <folder>/Skins/aqua.ico, each part matched without
    // regard to case against what exists; parts that do not exist are kept as written.
    QString resolve(const QString& relative) const;
    // The schedule file; where it is a link, the file the link names.
    QString databasePath() const;
    // A sound path as an entry stores it: an absolute path as it is; a relative
    // one ("Sound/Pembuka.mp3", "\Sound\pembuka.mp3") inside this folder, so
    // a schedule keeps ringing when the folder is copied, installed or restored elsewhere.
    QString soundPath(const QString& stored) const;

private:
    QString m_dir;
};
