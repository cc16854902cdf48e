/*
 * Imports and exports the school calendar as .ics files through the message-box service: choose a
 * file, read or write it inside runOffThread, then report. An import is refused when the read is
 * refused or holds no ranges; otherwise it is confirmed against a summary that takes in the known
 * timetable names and then stored through IcsTransfer::store. An export first lists the calendar
 * on this thread and writes only if that succeeds. A DatabaseError ends either path in an error
 * box.
 */
#include "CalendarIcsTransfer.h"

#include "calendar/IcsTransfer.h"
#include "OffThread.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "store/SchoolCalendar.h"
#include "store/TimetableNames.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

namespace {
FileRequest icsDialog(FileRequest::Mode mode, const QString& title)
{
    // Both dialogs open in the home folder and show only .ics files.
    return {mode, title, QDir::homePath(), QStringLiteral("Kalender iCalendar (*.ics)")};
}
} // namespace

QString CalendarIcsTransfer::importQuestion(const IcsImport& read)
{
    return IcsTransfer::summary(read, m_services.connection.timetableNames().list()) +
           QStringLiteral("\n\nSimpan ke kalender?");
}

bool CalendarIcsTransfer::importFile()
{
    const QString path =
        m_services.boxes.chooseFile(icsDialog(FileRequest::Mode::Open, QStringLiteral("Impor Kalender")));
    if (path.isEmpty())
        return false;
    // A long repeat takes up to a second to expand: the clock's thread goes on ringing meanwhile.
    const QDate today = m_services.clock.now().date();
    IcsFileRead read;
    // The lambda fills read by reference; read is looked at only after runOffThread has returned.
    runOffThread([&] { read = IcsTransfer::readFile(path, today); });
    // A refusal gets an exclamation box, while a readable file without ranges gets only an
    // information box; both return false so the tab does not reread.
    if (read.refusal != IcsFileRead::Refusal::None) {
        m_services.boxes.show({BoxIcon::Exclamation, BoxButtons::Ok, {}, read.refusalText(path)});
        return false;
    }
    if (!read.hasRanges()) {
        m_services.boxes.information(read.refusalText(path));
        return false;
    }
    // The confirm sits inside the try because importQuestion reads the timetable names from the
    // database.
    try {
        if (!m_services.boxes.confirm(importQuestion(read.import)))
            return false;
        IcsTransfer::store(m_services.connection, read.import); // every range or none
    } catch (const DatabaseError& error) {
        qCWarning(lcUi) << "calendar import from" << path << "not stored:" << error.number() << error.description();
        m_services.boxes.errorBox(error);
        return false;
    }
    return true;
}

void CalendarIcsTransfer::exportFile()
{
    QString path = m_services.boxes.chooseFile(icsDialog(FileRequest::Mode::Save, QStringLiteral("Ekspor Kalender")));
    if (path.isEmpty())
        return;
    // A name without an extension gets ".ics": "kalender" becomes "kalender.ics", while
    // "kalender.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ics");
    QList<CalendarRange> ranges;
    try {
        ranges = m_services.connection.calendar().list();
    } catch (const DatabaseError& error) {
        m_services.boxes.errorBox(error);
        return;
    }
    WriteResult written;
    runOffThread([&] { written = IcsTransfer::writeFile(path, ranges); });
    // A failed write shows the path's not-exported text with the error the write gave back.
    if (!written) {
        m_services.boxes.notStored(IcsTransfer::notExportedText(path), written.error);
        return;
    }
    m_services.boxes.show({BoxIcon::Information, BoxButtons::Ok, {}, IcsTransfer::exportedText(path, ranges.size())});
}
