#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// One range of the school calendar: the days from first to last (both
// included) ring the named timetable, or nothing at all when they are a
// holiday. Names are kept upper-case.
struct CalendarRange
{
    // The regular week: the schedule's own table, rung on any day no range covers.
    static inline const QString kRegular = QStringLiteral("REGULER");
    // Not a timetable: the days ring no scheduled bell.
    static inline const QString kHoliday = QStringLiteral("LIBUR");

    qint64 id = 0; // given by the calendar when stored
    QDate first;
    QDate last;
    QString timetable; // a timetable's name, or kHoliday
    QString note;

    bool isHoliday() const { return timetable == kHoliday; }
    bool covers(QDate date) const { return first <= date && date <= last; }
    friend bool operator==(const CalendarRange&, const CalendarRange&) = default;
};
