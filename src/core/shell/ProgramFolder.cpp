#include "ProgramFolder.h"

#include "platform/FileNameBytes.h"

#include <QDir>
#include <QFileInfo>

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
    const QString path = resolve(QStringLiteral("\\Lakri.db3"));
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
