#pragma once

#include <QString>

// The folder the program runs from, holding the schedule file, skins, sounds
// and backups. Stored paths are written Windows-style ("\Sound\Pembuka.mp3")
// and name folders in any letter case; they are resolved here. The folder's
// layout (which file is where) is known here and nowhere else.
class ProgramFolder
{
public:
    explicit ProgramFolder(QString dir);

    QString path() const { return m_dir; }
    // "\Skins\aqua.ico" -> <folder>/Skins/aqua.ico, each part matched without
    // regard to case against what exists; parts that do not exist are kept as written.
    QString resolve(const QString& relative) const;
    // The schedule file (Lakri.db3); where it is a link, the file the link names.
    QString databasePath() const;
    // "Sound", as an entry's relative sound path starts.
    static QString soundFolderName();
    // Skins, Sound and Backup.
    QString skinsFolder() const;
    QString soundFolder() const;
    QString backupFolder() const;

    // The pictures in Skins besides the clock's faces.
    enum class Picture
    {
        ProgramIcon,     // the clock's, the menu's and the tray's icon
        SettingsPicture, // the settings window's picture by its banner
        ScheduleTabIcon,
        OptionsTabIcon,
        HelpTabIcon
    };
    QString picture(Picture picture) const;
    // The face of a skin (any name: Skins::known).
    QString skinPicture(const QString& skinName) const;
    // The two bells of the menu, "Bel 1" and "Bel 2".
    QString openingBell() const;
    QString closingBell() const;
    // A sound path as an entry stores it: an absolute path as it is; a relative
    // one ("Sound/Pembuka.mp3", "\Sound\pembuka.mp3") inside this folder, so
    // a schedule keeps ringing when the folder is copied, installed or restored elsewhere.
    QString soundPath(const QString& stored) const;

private:
    QString m_dir;
};
