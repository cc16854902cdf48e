#pragma once

#include "store/CalendarRange.h"

#include <QCalendarWidget>
#include <QColor>
#include <QList>
#include <QStringList>

struct DayChoice;

// The month view of the Kalender tab: every shown date coloured by what it
// will be (a holiday, another timetable than the regular week), chosen by
// the calendar's own rule for overlapping ranges. A range naming a timetable
// that no longer exists shows as the regular week, as it rings.
class CalendarMonthView : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit CalendarMonthView(QWidget* parent = nullptr);

    // The ranges and the timetables there are; colours the shown month afresh.
    void setPlan(const QList<CalendarRange>& ranges, const QStringList& timetables);
    // What the date will be by the plan given.
    DayChoice choiceFor(QDate date) const;

    // The colour a timetable (or LIBUR) has in the view and its legend; none for the regular week.
    QColor colourOf(const QString& timetable) const;
    static QColor holidayColour() { return QColor(255, 160, 160); }

private:
    void colourShownMonth();

    QList<CalendarRange> m_ranges;
    QStringList m_timetables;
};
