#include "ProgramFolder.h"

#include "platform/FileNameBytes.h"
#include "Skins.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kSchedule = QStringLiteral("\\Lakri.db3");
const QString kSkins = QStringLiteral("\\Skins");
const QString kSoundName = QStringLiteral("Sound");
const QString kSound = QLatin1Char('\\') + kSoundName;
const QString kBackup = QStringLiteral("\\Backup");
} // namespace

ProgramFolder::ProgramFolder(QString dir) : m_dir(QDir::cleanPath(std::move(dir))) {}

QString ProgramFolder::resolve(const QString& relative) const
{
    // Split by hand: a regular expression matches nothing in a name that holds
    // bytes which are not UTF-8 (see FileNameBytes).
    const QStringList parts =
        QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = m_dir;
    for (const QString& part : parts) {
        QString match = part;
        // Listed byte for byte: a name that is not UTF-8 (a sound from an old
        // Windows disk) is found too, and kept as its bytes.
        if (!FileNameBytes::exists(current + QLatin1Char('/') + part)) {
            for (const QString& entry : FileNameBytes::entryNames(current)) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    match = entry;
                    break;
                }
            }
        }
        current += QLatin1Char('/') + match;
    }
    return current;
}

QString ProgramFolder::databasePath() const
{
    const QString path = resolve(kSchedule);
    // An installed program links its schedule in from the school's writable
    // folder: backups, restores and the file kept beside a restore work there.
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

QString ProgramFolder::soundPath(const QString& stored) const
{
    if (stored.isEmpty() || QDir::isAbsolutePath(stored) || stored.contains(QLatin1Char(':')))
        return stored; // absolute here, or a drive path of another system: left as stored
    return resolve(stored);
}

QString ProgramFolder::skinsFolder() const
{
    return resolve(kSkins);
}

QString ProgramFolder::soundFolderName()
{
    return kSoundName;
}

QString ProgramFolder::soundFolder() const
{
    return resolve(kSound);
}

QString ProgramFolder::backupFolder() const
{
    return resolve(kBackup);
}

QString ProgramFolder::picture(Picture picture) const
{
    const char* name = "lakri.png";
    switch (picture) {
    case Picture::ProgramIcon:
        break;
    case Picture::SettingsPicture:
        name = "image2.png";
        break;
    case Picture::ScheduleTabIcon:
        name = "jadwal.ico";
        break;
    case Picture::OptionsTabIcon:
        name = "atur.ico";
        break;
    case Picture::HelpTabIcon:
        name = "cara.ico";
        break;
    }
    return resolve(kSkins + QLatin1Char('\\') + QLatin1String(name));
}

QString ProgramFolder::skinPicture(const QString& skinName) const
{
    const QString skin = Skins::known(skinName);
    const char* name = "aqua.ico";
    if (skin == QLatin1String("Matrix"))
        name = "matrix.ico";
    else if (skin == QLatin1String("Digital"))
        name = "DCClock.bmp";
    return resolve(kSkins + QLatin1Char('\\') + QLatin1String(name));
}

QString ProgramFolder::openingBell() const
{
    return resolve(kSound + QStringLiteral("\\Pembuka.mp3"));
}

QString ProgramFolder::closingBell() const
{
    return resolve(kSound + QStringLiteral("\\Penutup.mp3"));
}
