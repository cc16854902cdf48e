/*
 * Deletes stale leftover files from one folder. It lists regular files, hidden ones included and
 * symlinks skipped. It keeps only names StagedCopy reports as leftovers, skips any modified within
 * kStaleAfter of now, and logs each removal or failure.
 */
#include "LeftoverSweep.h"

#include "platform/Logging.h"
#include "StagedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

int LeftoverSweep::sweep(const QString& folder, const QDateTime& now)
{
    if (folder.isEmpty())
        return 0; // QDir would list the working folder
    // With now at 10:00 and 30 minutes, a file last written at 09:29 goes, while one written at
    // 09:30 exactly stays.
    const QDateTime staleBefore = now.addSecs(-std::chrono::seconds(kStaleAfter).count());
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (!StagedCopy::isLeftoverName(file.fileName()))
            continue;
        if (file.fileTime(QFileDevice::FileModificationTime) >= staleBefore)
            continue;
        if (QFile::remove(file.absoluteFilePath())) {
            ++removed;
            qCInfo(lcSettings) << "removed" << file.absoluteFilePath()
                               << "left by a backup or restore that was cut off";
        } else {
            qCWarning(lcSettings) << "cannot remove the leftover" << file.absoluteFilePath();
        }
    }
    return removed;
}
