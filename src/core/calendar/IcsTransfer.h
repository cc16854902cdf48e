#pragma once

#include "IcsCalendar.h"
#include "platform/WriteResult.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class ScheduleConnection;

// A school calendar file as the Kalender tab and `lakri --kalender-impor`
// read it: whole, checked, parsed, and what it would add said in Indonesian.
struct IcsFileRead
{
    enum class Refusal
    {
        None,       // read; import says whether it is a calendar
        Missing,    // no file at that path
        Unreadable, // not a regular file, or it cannot be opened or read
        TooLarge    // past IcsTransfer::kLargestFile
    };
    Refusal refusal = Refusal::None;
    IcsImport import;

    // Something to store: read, a calendar, and at least one range.
    bool hasRanges() const { return refusal == Refusal::None && import.readable && !import.ranges.isEmpty(); }
    // Why nothing can be stored, in Indonesian (empty when something can).
    QString refusalText(const QString& path) const;
};

// The school calendar to and from .ics files, for the settings window and the
// terminal alike: reading (capped), the summary, storing all or nothing,
// writing through AtomicFile.
namespace IcsTransfer {

// A calendar of a few years is some kilobytes; a file far past that is no calendar to read into memory.
inline constexpr qint64 kLargestFile = 16 * 1024 * 1024;

// Reads and parses the file, repeats expanded from today. Touches no
// schedule, so it may run on any thread (a pathological repeat takes a second).
IcsFileRead readFile(const QString& path, QDate today);

// The reader's summary and the timetables named that are not among
// timetables (those days ring REGULER until one is made), a line each.
QString summary(const IcsImport& read, const QStringList& timetables);

// Stores every range of the import or none; throws DatabaseError.
void store(ScheduleConnection& connection, const IcsImport& read);

// The ranges to path as one calendar (adding ".ics" is the caller's), whole or
// not at all: a failure keeps the old file. Touches no schedule, so it may run
// on any thread (the sync waits on the disk; a USB stick may take seconds).
WriteResult writeFile(const QString& path, const QList<CalendarRange>& ranges);

QString notExportedText(const QString& path);
QString exportedText(const QString& path, qsizetype ranges);

} // namespace IcsTransfer
