/*
 * A QCalendarWidget that holds a copy of the calendar ranges and timetable names and colours the
 * page it shows from them. setPlan and each page turn run colourShownMonth, which first clears
 * every date format and then gives each shown day other than the regular week a tooltip, and a
 * background when its timetable exists. choiceFor wraps SchoolCalendar::choose, and colourOf hands
 * out palette colours by a timetable's place in the name list, which is what lets the tab's legend
 * and list use the same colours.
 */
#include "CalendarMonthView.h"

#include "store/SchoolCalendar.h"

#include <QLocale>
#include <QTextCharFormat>

#include <iterator>

namespace {
// Light enough to read the day's number on; told apart from each other and from the holiday's red.
const QColor kTimetableColours[] = {QColor(255, 214, 120), QColor(150, 205, 255), QColor(170, 230, 150),
                                    QColor(215, 180, 255), QColor(255, 190, 225), QColor(150, 230, 220)};
} // namespace

CalendarMonthView::CalendarMonthView(QWidget* parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("calKalender"));
    // Month and day names in Indonesian, whatever the desktop's language.
    setLocale(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    setFirstDayOfWeek(Qt::Monday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(true);
    // Formats are set only for the days around the shown month, so turning the page has to colour
    // it afresh.
    connect(this, &QCalendarWidget::currentPageChanged, this, &CalendarMonthView::colourShownMonth);
}

void CalendarMonthView::setPlan(const QList<CalendarRange>& ranges, const QStringList& timetables)
{
    m_ranges = ranges;
    m_timetables = timetables;
    colourShownMonth();
}

DayChoice CalendarMonthView::choiceFor(QDate date) const
{
    DayChoice choice = SchoolCalendar::choose(m_ranges, date);
    // Example: a range naming "UJIAN" when the names lack it gives missingTimetable "UJIAN" and
    // timetable REGULER; holidays and the regular week are never rewritten.
    if (!choice.isHoliday() && !choice.isRegular() && !m_timetables.contains(choice.timetable)) {
        choice.missingTimetable = choice.timetable;
        choice.timetable = CalendarRange::kRegular;
    }
    return choice;
}

QColor CalendarMonthView::colourOf(const QString& timetable) const
{
    if (timetable == CalendarRange::kHoliday)
        return holidayColour();
    // place counts only the names other than REGULER: with REGULER, A, B, A gets the first colour
    // and B the second; a seventh such name starts over at the first through the modulo.
    int place = 0;
    for (const QString& name : m_timetables) {
        if (name == CalendarRange::kRegular)
            continue;
        if (name == timetable)
            return kTimetableColours[size_t(place) % std::size(kTimetableColours)];
        ++place;
    }
    // An invalid QColor for REGULER or a name not in the list; callers test isValid before
    // painting.
    return {};
}

void CalendarMonthView::colourShownMonth()
{
    // A null QDate clears the format of every date at once.
    setDateTextFormat(QDate(), QTextCharFormat()); // every earlier colour goes
    const QDate first(yearShown(), monthShown(), 1);
    // The page shows up to six weeks: the days of the months on either side too.
    for (QDate date = first.addDays(-7); date <= first.addMonths(1).addDays(14); date = date.addDays(1)) {
        const DayChoice choice = choiceFor(date);
        QTextCharFormat format;
        // A missing timetable gets a tooltip only, with no background, since the day rings as the
        // regular week.
        if (!choice.missingTimetable.isEmpty()) {
            format.setToolTip(QStringLiteral("Jadwal %1 tidak ada: berbunyi REGULER").arg(choice.missingTimetable));
        } else if (!choice.isRegular()) {
            format.setBackground(colourOf(choice.timetable));
            format.setToolTip(choice.note.isEmpty() ? choice.timetable
                                                    : choice.timetable + QStringLiteral(": ") + choice.note);
        } else {
            // Regular days keep the cleared default format.
            continue;
        }
        setDateTextFormat(date, format);
    }
}
