#pragma once

#include <libical/ical.h>

#include <QDate>
#include <QList>
#include <QSet>

// The days of one all-day event: its first day, how many days it lasts and
// the days its occurrences start on. libical reads the values and walks the
// repeat rules; this only turns them into whole days.
class IcsEventDays
{
public:
    // The first day of an all-day event (a DTSTART date, or midnight of an
    // event its maker marked all-day); invalid when the event has none.
    static QDate firstDay(icalcomponent* event);
    // The day of any date or date-time value, as written (no time zone applied:
    // a whole day is the school's day wherever it is).
    static QDate dayOf(const icaltimetype& time);

    IcsEventDays(icalcomponent* event, QDate first);

    // Days from DTEND (exclusive) or DURATION; one day without either.
    int length() const { return length_; }

    struct Starts
    {
        QList<QDate> days; // ascending
        bool cut = false;  // a rule gave more occurrences than are walked
    };
    // The occurrences with a day from windowFirst to windowLast: the first day,
    // RRULE and RDATE, less EXDATE and the days other events replace.
    Starts startsWithin(QDate windowFirst, QDate windowLast, const QSet<QDate>& replaced) const;

private:
    int lengthOf() const;

    icalcomponent* event_;
    QDate first_;
    int length_;
};
