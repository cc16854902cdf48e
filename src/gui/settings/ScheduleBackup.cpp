#include "ScheduleBackup.h"

#include "OffThread.h"
#include "platform/Logging.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "StagedCopy.h"
#include "store/DatabaseError.h"
#include "store/ScheduleFile.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

FileRequest ScheduleBackup::dialog(Services& services, bool save)
{
    const QString folder = services.folder.backupFolder();
    QDir().mkpath(folder); // so the dialog starts there even on a folder that lost it
    return {save ? FileRequest::Mode::Save : FileRequest::Mode::Open,
            save ? QStringLiteral("Backup Data") : QStringLiteral("Ambil Data"), folder, QStringLiteral("db3 (*.db3)")};
}

void ScheduleBackup::run()
{
    const QString target = m_services.boxes.chooseFile(dialog(m_services, true));
    if (target.isEmpty())
        return;
    const QString database = m_services.folder.databasePath();
    const QFileInfo info(target);
    // Renaming a copy over the open file would leave the connection writing to
    // a file that is no longer there.
    if (info.exists() && info.canonicalFilePath() == QFileInfo(database).canonicalFilePath()) {
        m_services.boxes.information(
            QStringLiteral("File backup tidak boleh sama dengan file data jadwal yang sedang dipakai."));
        return;
    }
    if (info.exists() && !info.isDir() &&
        !m_services.boxes.confirm(QStringLiteral("File '") + info.fileName() +
                                  QStringLiteral("' sudah ada.\r\nGanti dengan jadwal yang sekarang?")))
        return;
    try {
        // Every step waits on the disk (a USB stick may take seconds): all off the clock's thread.
        runOffThread([&] {
            StagedCopy staged(target);
            ScheduleFile::copy(database, staged.path());
            staged.commit();
        });
    } catch (const DatabaseError& error) {
        qCWarning(lcBackup) << "backup to" << target << "failed:" << error.number() << error.description();
        m_services.boxes.errorBox(error);
        return;
    }
    m_services.boxes.show({BoxIcon::Information, BoxButtons::Ok, {}, doneText()});
}
