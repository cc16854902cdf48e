#include "ScheduleRestore.h"

#include "OffThread.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "ScheduleBackup.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "store/ScheduleFile.h"
#include "widgets/MessageBoxes.h"

#include <QFile>
#include <QFileInfo>

QString ScheduleRestore::refusedText(const QString& fileName)
{
    return QStringLiteral("File '") + fileName +
           QStringLiteral("' bukan file data jadwal Lakri atau file tersebut rusak.\r\n"
                          "Jadwal yang sekarang tidak diubah.");
}

void ScheduleRestore::run()
{
    const QString chosen = m_services.boxes.chooseFile(ScheduleBackup::dialog(m_services, false));
    if (chosen.isEmpty())
        return;
    // A file that is not a schedule would leave the clock with nothing to ring.
    try {
        runOffThread([&] { ScheduleFile::verify(chosen); });
    } catch (const DatabaseError& error) {
        qCWarning(lcRestore) << chosen << "refused:" << error.number() << error.description();
        m_services.boxes.information(refusedText(QFileInfo(chosen).fileName()));
        return;
    }
    if (!m_services.boxes.confirm(QStringLiteral("Jadwal yang sekarang akan diganti dengan jadwal dari file '") +
                                  QFileInfo(chosen).fileName() + QStringLiteral("'.\r\nLanjutkan?")))
        return;

    try {
        replaceSchedule(chosen);
    } catch (const DatabaseError& error) {
        qCWarning(lcRestore) << "restore of" << chosen << "failed:" << error.number() << error.description();
        m_services.boxes.errorBox(error);
        return;
    }
    // The bells ring from the restored schedule until the message is closed:
    // the connection follows the new file at the next second.
    m_services.boxes.show({BoxIcon::Information, BoxButtons::Ok, {}, doneText()});
    m_services.end.endNow();
}

void ScheduleRestore::replaceSchedule(const QString& chosen)
{
    const QString database = m_services.folder.databasePath();
    const QFileInfo info(database);
    const QString keptStem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                             QStringLiteral("-sebelum-restore-") +
                             m_services.clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The bells' connection stays open on the schedule throughout, so they
    // ring from it while the disk works on a thread of its own; once the new
    // file is in place the connection follows it as it follows any file put
    // there, trying again every second should it not open.
    runOffThread([&] {
        StagedCopy staged(database);
        ScheduleFile::copy(chosen, staged.path());
        ScheduleFile::verify(staged.path());
        const QString kept = StagedCopy::keepAs(database, keptStem, QLatin1Char('.') + info.suffix());
        try {
            m_commit(staged);
        } catch (const DatabaseError&) {
            // Until the rename the kept name is only a second name of the
            // schedule; after it, the one name of the replaced schedule.
            if (!staged.isCommitted())
                QFile::remove(kept);
            throw;
        }
        qCInfo(lcRestore) << "the schedule is restored from" << chosen << "; the replaced one is kept as" << kept;
    });
}
