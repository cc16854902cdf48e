#include "CalendarIcsTransfer.h"

#include "calendar/IcsCalendar.h"
#include "OffThread.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
// A calendar of a few years is some kilobytes; a file far past that is no calendar to read into memory.
constexpr qint64 kLargestFile = 16 * 1024 * 1024;

FileRequest icsDialog(FileRequest::Mode mode, const QString& title)
{
    return {mode, title, QDir::homePath(), QStringLiteral("Kalender iCalendar (*.ics)")};
}
} // namespace

QString CalendarIcsTransfer::importQuestion(const IcsImport& read)
{
    QString text = read.summary();
    // Ranges naming a timetable this schedule lacks ring the regular week until one is made under that name.
    QSet<QString> missing;
    const QStringList names = m_services.connection.timetableNames().list();
    for (const CalendarRange& range : read.ranges) {
        if (!range.isHoliday() && !names.contains(range.timetable))
            missing.insert(range.timetable);
    }
    if (!missing.isEmpty()) {
        QStringList sorted(missing.begin(), missing.end());
        sorted.sort();
        text += QStringLiteral("\nJadwal %1 belum ada di sini: hari-hari itu berbunyi REGULER sampai jadwal "
                               "itu dibuat.")
                    .arg(sorted.join(QStringLiteral(", ")));
    }
    return text + QStringLiteral("\n\nSimpan ke kalender?");
}

bool CalendarIcsTransfer::importFile()
{
    const QString path =
        m_services.boxes.chooseFile(icsDialog(FileRequest::Mode::Open, QStringLiteral("Impor Kalender")));
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile) {
        qCWarning(lcUi) << "calendar file" << path << "not read:" << file.errorString() << file.size();
        m_services.boxes.show({BoxIcon::Exclamation, BoxButtons::Ok, {}, unreadableText(path)});
        return false;
    }
    const IcsImport read = IcsCalendar::read(file.readAll(), m_services.clock.now().date());
    if (!read.readable || read.ranges.isEmpty()) {
        m_services.boxes.information(read.summary());
        return false;
    }
    try {
        if (!m_services.boxes.confirm(importQuestion(read)))
            return false;
        m_services.connection.calendar().addEach(read.ranges); // every range or none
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
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ics");
    QList<CalendarRange> ranges;
    try {
        ranges = m_services.connection.calendar().list();
    } catch (const DatabaseError& error) {
        m_services.boxes.errorBox(error);
        return;
    }
    const QByteArray bytes = IcsCalendar::write(ranges);
    // Whole or not at all, and off the clock's thread: the sync waits on the disk (a USB stick may take seconds).
    WriteResult written;
    runOffThread([&] { written = AtomicFile::write(path, bytes, AtomicFile::Permissions::AsUmask); });
    if (!written) {
        qCWarning(lcUi).noquote() << "calendar export to" << path << "failed:" << written.failure;
        m_services.boxes.notStored(notExportedText(path), written.error);
        return;
    }
    m_services.boxes.show({BoxIcon::Information, BoxButtons::Ok, {}, exportedText(path, ranges.size())});
}
