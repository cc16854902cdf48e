#pragma once

#include "store/CalendarRange.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What an iCalendar file brings to the school calendar, before anything is
// saved: the ranges to add and what was left out, for the summary staff see.
struct IcsImport
{
    bool readable = false;       // false: not an iCalendar file at all (problems says so)
    QList<CalendarRange> ranges; // in the file's order, which decides overlaps as if typed in that order
    int timedSkipped = 0;        // events with a time of day: a bell day is whole days
    int outsideWindow = 0;       // all-day events with no day from today to two years ahead
    QStringList problems;        // in Indonesian, one line each

    // What the import will do, in Indonesian, a line each: the counts above
    // and the problems. The same text for the settings window and the terminal.
    QString summary() const;
};

// The school calendar as an iCalendar (.ics) file, read and written with
// libical: the library unfolds and escapes the text and expands the repeats.
namespace IcsCalendar {

// Our own property: the timetable a range rings ("RAMADAN", or LIBUR).
inline constexpr const char* kTimetableProperty = "X-LAKRI-JADWAL";

// Each all-day event becomes a range: LIBUR with its summary as the note, or
// the timetable its X-LAKRI-JADWAL names. Repeats are expanded from today
// to two years ahead; cancelled events are left out. Reading the file is
// the caller's.
IcsImport read(const QByteArray& ics, QDate today);

// One all-day event per range, carrying its timetable, so that reading the
// bytes back on another computer gives the same plan. The caller writes
// them through AtomicFile.
QByteArray write(const QList<CalendarRange>& ranges);

} // namespace IcsCalendar
