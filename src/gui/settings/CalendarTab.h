#pragma once

#include "shell/Services.h"
#include "store/CalendarRange.h"
#include "store/SchoolCalendar.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class CalendarMonthView;
class QLabel;
class QPushButton;
class QTreeWidget;

// Tab "Kalender": the school calendar. A month view coloured by what each
// date will ring (with its legend), the ranges of dates with add, change and
// delete, a holiday for today in one step, and the calendar to and from
// .ics files. Every change is written through the program's one connection,
// so the bells choose the day afresh from the next second.
class CalendarTab : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarTab(Services& services, QWidget* parent = nullptr);

    // Reads the ranges and the timetables' names anew (they change in the schedule tab too).
    void readAfresh();

    CalendarMonthView* monthView() const { return m_month; }
    QTreeWidget* rangeList() const { return m_list; }
    QLabel* legend() const { return m_legend; }

    // The edge of each colour in the legend (REGULER's is white, as the page).
    static QColor swatchBorderColour() { return QColor(0x5f, 0x6b, 0x7a); }
    // Dates as the list and the questions write them.
    static QString dateText(QDate date);
    static QString removeQuestion(const CalendarRange& range);
    static QString holidayTodayQuestion(QDate today);
    static QString alreadyHolidayText() { return QStringLiteral("Hari ini sudah libur."); }
    // The note of a day made a holiday by "Liburkan hari ini".
    static QString holidayTodayNote() { return SchoolCalendar::kDayOffNote; }

private:
    void build();
    // The ranges and names from the file, into the month view and the legend.
    void read();
    void fillList(qint64 selectId);
    void fillLegend();
    void updateCommands();
    std::optional<CalendarRange> selectedRange() const;
    void dateClicked(QDate date);

    void addRange();
    void changeRange();
    void removeRange();
    void holidayToday();
    void importIcs();
    void exportIcs();
    // Checks and stores a range (a new one when its id is 0); false when refused or failed (said in a box).
    bool store(const CalendarRange& range);

    Services& m_services;
    QList<CalendarRange> m_ranges;
    QStringList m_timetables;

    CalendarMonthView* m_month;
    QLabel* m_legend;
    QTreeWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_change;
    QPushButton* m_remove;
    QPushButton* m_holidayToday;
    QPushButton* m_import;
    QPushButton* m_export;
};
