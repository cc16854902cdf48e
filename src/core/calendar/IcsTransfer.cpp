/*
 * Puts .ics files in front of IcsCalendar. readFile checks existence, file type and size before
 * handing the bytes to IcsCalendar::read, and records any refusal in IcsFileRead. summary adds a
 * line for named timetables the schedule lacks. store passes every range to the school calendar in
 * one call, and writeFile passes write's bytes to AtomicFile. hasRanges tells whether a read left
 * anything to store.
 */
#include "IcsTransfer.h"

#include "platform/AtomicFile.h"
#include "platform/Logging.h"
#include "store/ScheduleConnection.h"
#include "store/SchoolCalendar.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

// A refusal gives a fixed message naming the path. Otherwise the import's summary explains an
// unreadable or empty import, and an import with ranges gives an empty text. The size limit is
// shown in MiB: 16 for kLargestFile.
QString IcsFileRead::refusalText(const QString& path) const
{
    switch (refusal) {
    case Refusal::Missing:
        return QStringLiteral("Berkas kalender \"%1\" tidak ditemukan.").arg(path);
    case Refusal::Unreadable:
        return QStringLiteral("Berkas kalender \"%1\" tidak dapat dibuka.").arg(path);
    case Refusal::TooLarge:
        return QStringLiteral("Berkas kalender \"%1\" terlalu besar (lebih dari %2 MiB) untuk sebuah kalender.")
            .arg(path)
            .arg(IcsTransfer::kLargestFile / (1024 * 1024));
    case Refusal::None:
        break;
    }
    return hasRanges() ? QString() : import.summary();
}

namespace IcsTransfer {

IcsFileRead readFile(const QString& path, QDate today)
{
    IcsFileRead result;
    const QFileInfo info(path);
    // A missing path is told apart from an unopenable one, so the message can say which.
    if (!info.exists()) {
        result.refusal = IcsFileRead::Refusal::Missing;
        return result;
    }
    // Only a regular file: a FIFO or a device would hold the open or the read forever.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcIcs) << "calendar file" << path << "not opened:" << file.errorString();
        result.refusal = IcsFileRead::Refusal::Unreadable;
        return result;
    }
    // One byte past the cap tells a file that grew since it was looked at.
    const QByteArray bytes = file.read(kLargestFile + 1);
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcIcs) << "calendar file" << path << "not read:" << file.errorString();
        result.refusal = IcsFileRead::Refusal::Unreadable;
        return result;
    }
    // At most kLargestFile + 1 bytes are read, so a larger file is refused without reading it
    // whole; a file of exactly kLargestFile bytes passes.
    if (bytes.size() > kLargestFile) {
        qCWarning(lcIcs) << "calendar file" << path << "refused: larger than" << kLargestFile << "bytes";
        result.refusal = IcsFileRead::Refusal::TooLarge;
        return result;
    }
    result.import = IcsCalendar::read(bytes, today);
    return result;
}

QString summary(const IcsImport& read, const QStringList& timetables)
{
    QString text = read.summary();
    // Ranges naming a timetable this schedule lacks ring the regular week until one is made under that name.
    QSet<QString> missing;
    // Holidays need no timetable. The set names each missing timetable once, and sorting keeps the
    // line independent of hash order.
    for (const CalendarRange& range : read.ranges) {
        if (!range.isHoliday() && !timetables.contains(range.timetable))
            missing.insert(range.timetable);
    }
    if (!missing.isEmpty()) {
        QStringList sorted(missing.begin(), missing.end());
        sorted.sort();
        text += QStringLiteral("\nJadwal %1 belum ada di sini: hari-hari itu berbunyi REGULER sampai jadwal "
                               "itu dibuat.")
                    .arg(sorted.join(QStringLiteral(", ")));
    }
    return text;
}

void store(ScheduleConnection& connection, const IcsImport& read)
{
    // The ranges go over in a single call, in the file's order.
    connection.calendar().addEach(read.ranges);
}

WriteResult writeFile(const QString& path, const QList<CalendarRange>& ranges)
{
    // AsUmask leaves the new file's permissions to the process umask. A failure is logged here and
    // also returned for the caller to show.
    WriteResult written = AtomicFile::write(path, IcsCalendar::write(ranges), AtomicFile::Permissions::AsUmask);
    if (!written)
        qCWarning(lcIcs).noquote() << "calendar export to" << path << "failed:" << written.failure;
    return written;
}

QString notExportedText(const QString& path)
{
    return QStringLiteral("Kalender belum diekspor ke \"%1\".").arg(path);
}

QString exportedText(const QString& path, qsizetype ranges)
{
    return QStringLiteral("Kalender (%1 rentang tanggal) sudah diekspor ke \"%2\".").arg(ranges).arg(path);
}

} // namespace IcsTransfer
