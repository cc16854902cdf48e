#pragma once

#include "CalendarRange.h"
#include "Database.h"

#include <QList>
#include <QString>

// What one date is: the timetable it rings, or a holiday, and which range
// said so (0: no range covers it, the regular week).
struct DayChoice
{
    QString timetable = CalendarRange::kRegular; // REGULER, a timetable's name or LIBUR
    QString note;
    qint64 rangeId = 0;
    // The timetable the covering range names when no timetable has that name
    // (the regular week rings instead); empty otherwise.
    QString missingTimetable;
    // The deciding range's days (invalid when no range covers the date).
    QDate first;
    QDate last;

    bool isHoliday() const { return timetable == CalendarRange::kHoliday; }
    bool isRegular() const { return timetable == CalendarRange::kRegular; }
    friend bool operator==(const DayChoice&, const DayChoice&) = default;
};

// The school calendar: date ranges that ring another timetable or nothing.
// Lives in the schedule file (table Kalender), so backups carry it; a file
// without the table has an empty calendar and is only written to when a
// range is stored. Every read or write throws DatabaseError.
class SchoolCalendar
{
public:
    explicit SchoolCalendar(Database& database) : m_db(database) {}

    // What a date is by these ranges: of those covering it the shortest wins,
    // of equally long ones the one later in the list (added last); none: the
    // regular week. Names no timetable; see chooseFor for that.
    static DayChoice choose(const QList<CalendarRange>& ranges, QDate date);
    // Why a range cannot be stored, in Indonesian; empty when it can.
    static QString problemWith(const CalendarRange& range);
    // The range as stored: the timetable's name trimmed and upper-case.
    static CalendarRange normalized(CalendarRange range);

    // The notes "Liburkan hari ini" writes: pressed in the program, or on the web page.
    static inline const QString kDayOffNote = QStringLiteral("Diliburkan");
    static inline const QString kDayOffNoteWeb = QStringLiteral("Diliburkan lewat jaringan");
    // "Liburkan hari ini": date alone as a holiday, with the note of where it was pressed.
    static CalendarRange dayOff(QDate date, const QString& note);
    // Whether range is such a day off of date: one day, LIBUR, one of those notes.
    // Only these are undone by "Batalkan libur hari ini"; a holiday a school typed
    // (its own note, or longer than a day) is changed in the program alone.
    static bool isDayOff(const CalendarRange& range, QDate date);
    static bool isDayOff(const DayChoice& choice, QDate date);

    // Every range in the order added; a row whose dates cannot be read is left
    // out (and logged). The bell's reads wait for nobody (Wait::Never).
    QList<CalendarRange> list(Database::Wait wait = Database::Wait::Briefly);
    // What a date rings: choose() on the stored ranges, and a range naming a
    // timetable that does not exist falls back to the regular week.
    DayChoice chooseFor(QDate date, Database::Wait wait = Database::Wait::Briefly);
    // chooseFor of each date on one read of the ranges (the bell reads a day and the next together).
    QList<DayChoice> chooseFor(const QList<QDate>& dates, Database::Wait wait = Database::Wait::Briefly);

    // Stores the range and returns its id; one that problemWith refuses throws.
    qint64 add(const CalendarRange& range);
    // Stores every range or none of them; returns their ids in order.
    QList<qint64> addEach(const QList<CalendarRange>& ranges);
    // Changes the range numbered range.id.
    void change(const CalendarRange& range);
    void remove(qint64 id);

private:
    qint64 insert(const CalendarRange& range);

    Database& m_db;
};
