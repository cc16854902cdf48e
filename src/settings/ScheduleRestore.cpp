/*
 * Restores the schedule from a backup file the user chooses. The file is verified and confirmed,
 * copied to a staged file beside the live database and verified again. The connection is then
 * released, the current file is kept under a timestamped name, and the staged copy is renamed over
 * it. Afterwards the connection is reopened, the user is told, and the program ends. A
 * DatabaseError at any step shows a box and returns with the database file unchanged. The
 * connection is reopened whenever it had already been released.
 */
#include "ScheduleRestore.h"

#include "OffThread.h"
#include "platform/Clock.h"
#include "ScheduleBackup.h"
#include "shell/MessageBoxes.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "StagedCopy.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "store/ScheduleFile.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRestore, "lakri.settings.restore")

QString ScheduleRestore::refusedText(const QString& fileName)
{
    return QStringLiteral("File '") + fileName +
           QStringLiteral("' bukan file data jadwal Lakri atau file tersebut rusak.\r\n"
                          "Jadwal yang sekarang tidak diubah.");
}

void ScheduleRestore::run()
{
    const QString chosen = m_services.boxes.chooseFile(ScheduleBackup::dialog(m_services, false));
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    // A file that is not a schedule would leave the clock with nothing to ring.
    try {
        runOffThread([&] { ScheduleFile::verify(chosen); });
    } catch (const DatabaseError& error) {
        qCWarning(lcRestore) << chosen << "refused:" << error.number() << error.description();
        m_services.boxes.information(refusedText(QFileInfo(chosen).fileName()));
        // Nothing has been touched yet, so the refusal needs no cleanup.
        return;
    }
    if (!m_services.boxes.confirm(QStringLiteral("Jadwal yang sekarang akan diganti dengan jadwal dari file '") +
                                  QFileInfo(chosen).fileName() + QStringLiteral("'.\r\nLanjutkan?")))
        return;

    const QString database = m_services.folder.databasePath();
    try {
        // The staged file sits in the database's own folder, so the later rename stays on one file
        // system. Its destructor deletes it on any throw before commit.
        StagedCopy staged(database);
        runOffThread([&] {
            ScheduleFile::copy(chosen, staged.path());
            // The copy itself is verified, so the file renamed into place is the one that passed,
            // not only its source.
            ScheduleFile::verify(staged.path());
        });
        // The connection lets go of the file before that file is linked and replaced.
        m_services.connection.release();
        try {
            const QFileInfo info(database);
            // For /x/jadwal.db the stem is /x/jadwal-sebelum-restore- followed by the clock's time
            // as yyyyMMdd-HHmmss. The suffix is then .db. completeBaseName keeps inner dots, so
            // a.b.db gives a.b.
            const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                                 QStringLiteral("-sebelum-restore-") +
                                 m_services.clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            // keepAs adds -2, -3 and so on when the name is taken, so two restores in the same
            // second both stay.
            const QString kept = StagedCopy::keepAs(database, stem, QLatin1Char('.') + info.suffix());
            qCInfo(lcRestore) << "the replaced schedule is kept as" << kept;
            // Commit comes last: until the rename succeeds, the file at the database path is still
            // the old schedule.
            staged.commit();
        } catch (const DatabaseError&) {
            // The connection was released above, so the old file is opened again before the error
            // goes on to the outer handler's box.
            reopen();
            throw;
        }
    } catch (const DatabaseError& error) {
        qCWarning(lcRestore) << "restore of" << chosen << "failed:" << error.number() << error.description();
        m_services.boxes.errorBox(error.number(), error.description());
        return;
    }
    // The bells ring from the restored schedule until the message is closed.
    reopen();
    m_services.boxes.show({BoxIcon::Information, BoxButtons::Ok, {}, doneText()});
    m_services.end.endNow();
}

void ScheduleRestore::reopen()
{
    try {
        // A failure here is only logged, and the connection stays closed.
        m_services.connection.open(m_services.folder.databasePath());
    } catch (const DatabaseError& error) {
        qCWarning(lcRestore) << "cannot open the schedule again:" << error.number() << error.description();
    }
}
