/*
 * The Kalender settings page: a month view with a colour legend, a list of every calendar range,
 * and commands to add, change and remove a range, make today a holiday, and import or export .ics.
 * read pulls the timetable names and ranges from the connection and passes them to the month view
 * and the legend; fillList rebuilds the list from the same copy and reselects a range by its id.
 * Each change goes through store or a removal and then reads again from the database, so list,
 * legend and month view show what was read last. Dialogs open without blocking and call back into
 * store on Save.
 */
#include "CalendarTab.h"

#include "CalendarIcsTransfer.h"
#include "CalendarMonthView.h"
#include "CalendarRangeDialog.h"
#include "editor/EditorSupport.h"
#include "platform/Clock.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "store/SchoolCalendar.h"
#include "widgets/MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Each list row keeps its range id under this role on column 0; selectedRange and dateClicked read
// it back.
constexpr int kIdRole = Qt::UserRole;

// Each swatch is a bordered cell: REGULER's white would vanish on the white page without it.
QString swatch(const QColor& colour, const QString& name)
{
    // REGULER's invalid colour becomes white; the name is escaped so a timetable name with < or &
    // does not break the table.
    const QString fill = colour.isValid() ? colour.name() : QStringLiteral("#ffffff");
    return QStringLiteral("<tr><td width=\"22\" style=\"background-color:%1; border-width:1px; border-style:solid; "
                          "border-color:%2;\">&nbsp;</td><td>&nbsp;%3</td></tr>")
        .arg(fill, CalendarTab::swatchBorderColour().name(), name.toHtmlEscaped());
}
} // namespace

CalendarTab::CalendarTab(Services& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("TabKalender"));
    setAttribute(Qt::WA_StyledBackground); // the window gives its pages their colour
    build();
    // The selected date is also the start a new range is offered with.
    m_month->setSelectedDate(m_services.clock.now().date()); // opens on this month, today chosen
    // Nothing is selected yet, so the first fill selects no row.
    readAfresh();
}

void CalendarTab::build()
{
    m_month = new CalendarMonthView(this);
    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("lblLegenda"));
    m_legend->setTextFormat(Qt::RichText);
    m_legend->setWordWrap(true);
    m_legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_holidayToday =
        EditorSupport::button(QStringLiteral("Liburkan hari ini"), QStringLiteral("cmdLiburHariIni"), this);
    m_holidayToday->setToolTip(QStringLiteral("Hari ini tanpa bel terjadwal"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvKalender"));
    m_list->setHeaderLabels(
        {QStringLiteral("Mulai"), QStringLiteral("Sampai"), QStringLiteral("Jadwal"), QStringLiteral("Keterangan")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    const QFontMetrics metrics = m_list->fontMetrics();
    // Both date columns fit a sample date plus a margin, the Jadwal column a sample name; the note
    // column stretches.
    m_list->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + 14);
    m_list->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + 14);
    m_list->setColumnWidth(2, metrics.horizontalAdvance(QStringLiteral("RAMADAN")) + 16);
    m_list->header()->setStretchLastSection(true);

    m_add = EditorSupport::button(QStringLiteral("Tambah"), QStringLiteral("cmdTambahRentang"), this);
    m_change = EditorSupport::button(QStringLiteral("Ubah"), QStringLiteral("cmdUbahRentang"), this);
    m_remove = EditorSupport::button(QStringLiteral("Hapus"), QStringLiteral("cmdHapusRentang"), this);
    m_import = EditorSupport::button(QStringLiteral("Impor .ics…"), QStringLiteral("cmdImporIcs"), this);
    m_export = EditorSupport::button(QStringLiteral("Ekspor .ics…"), QStringLiteral("cmdEksporIcs"), this);

    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    side->addWidget(m_legend, 1);
    side->addWidget(m_holidayToday);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_month, 1);
    top->addLayout(side);

    auto* commands = new QHBoxLayout;
    commands->setSpacing(4);
    for (QPushButton* command : {m_add, m_change, m_remove})
        commands->addWidget(command);
    commands->addStretch();
    commands->addWidget(m_import);
    commands->addWidget(m_export);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);
    page->addLayout(top);
    page->addWidget(m_list, 1);
    page->addLayout(commands);

    // A selection change enables or disables Ubah and Hapus; a double click on a row opens the
    // same change dialog.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CalendarTab::updateCommands);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CalendarTab::changeRange);
    connect(m_month, &QCalendarWidget::clicked, this, &CalendarTab::dateClicked);
    connect(m_add, &QPushButton::clicked, this, &CalendarTab::addRange);
    connect(m_change, &QPushButton::clicked, this, &CalendarTab::changeRange);
    connect(m_remove, &QPushButton::clicked, this, &CalendarTab::removeRange);
    connect(m_holidayToday, &QPushButton::clicked, this, &CalendarTab::holidayToday);
    connect(m_import, &QPushButton::clicked, this, &CalendarTab::importIcs);
    connect(m_export, &QPushButton::clicked, this, &CalendarTab::exportIcs);
}

QString CalendarTab::dateText(QDate date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString CalendarTab::removeQuestion(const CalendarRange& range)
{
    // Example: a one-day range reads "Hapus 17/08/2024 (LIBUR) dari kalender?"; a longer one shows
    // "first - last".
    const QString days = range.first == range.last
                             ? dateText(range.first)
                             : dateText(range.first) + QStringLiteral(" - ") + dateText(range.last);
    return QStringLiteral("Hapus %1 (%2) dari kalender?").arg(days, range.timetable);
}

QString CalendarTab::holidayTodayQuestion(QDate today)
{
    // The day's name comes from the Indonesian locale, so it does not follow the desktop's
    // language.
    const QString day = QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(today, QStringLiteral("dddd"));
    return QStringLiteral("Liburkan hari ini, %1 %2?\r\nBel terjadwal hari ini tidak akan berbunyi.")
        .arg(day, dateText(today));
}

void CalendarTab::readAfresh()
{
    // Taken before read replaces m_ranges, since selectedRange looks its id up there; the row is
    // then reselected by that id if it is still listed.
    const std::optional<CalendarRange> selected = selectedRange();
    read();
    fillList(selected ? selected->id : 0);
}

void CalendarTab::read()
{
    // A throw from the first call leaves both lists as they were; a throw from the second leaves
    // only the names newer.
    try {
        m_timetables = m_services.connection.timetableNames().list();
        m_ranges = m_services.connection.calendar().list();
    } catch (const DatabaseError& error) {
        // What was read before stays shown; the box says why nothing newer is.
        EditorSupport::reportDatabaseError(m_services.boxes, error);
    }
    // The month view and legend are redone even after a failure, from the lists now held.
    m_month->setPlan(m_ranges, m_timetables);
    fillLegend();
}

void CalendarTab::fillLegend()
{
    // LIBUR comes first with its fixed colour, then every timetable in the order read, REGULER as
    // a white cell.
    QStringList entries{swatch(CalendarMonthView::holidayColour(), CalendarRange::kHoliday)};
    for (const QString& name : m_timetables)
        entries << swatch(m_month->colourOf(name), name);
    m_legend->setText(
        QStringLiteral("<table cellspacing=\"2\" cellpadding=\"0\">%1</table>").arg(entries.join(QString())));
}

void CalendarTab::fillList(qint64 selectId)
{
    // By start date; ranges starting on one day in the order they were added.
    QList<CalendarRange> shown = m_ranges;
    // Example: ranges starting 01/07 and 15/06 list 15/06 first; the stable sort keeps the order
    // of m_ranges for equal starts.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const CalendarRange& a, const CalendarRange& b) { return a.first < b.first; });
    // Clearing drops the selection too, which is why the range is reselected by id below.
    m_list->clear();
    for (const CalendarRange& range : shown) {
        auto* item =
            new QTreeWidgetItem(m_list, {dateText(range.first), dateText(range.last), range.timetable, range.note});
        item->setData(0, kIdRole, range.id);
        const QColor colour = m_month->colourOf(range.timetable);
        // Only the Jadwal column is tinted; REGULER rows and rows naming a timetable not in the
        // list stay plain.
        if (colour.isValid())
            item->setBackground(2, colour);
        if (range.id == selectId)
            m_list->setCurrentItem(item);
    }
    // Called here as well so the commands match even when no row gets selected.
    updateCommands();
}

void CalendarTab::updateCommands()
{
    const bool chosen = selectedRange().has_value();
    m_change->setEnabled(chosen);
    m_remove->setEnabled(chosen);
}

std::optional<CalendarRange> CalendarTab::selectedRange() const
{
    // The list allows a single selection, so the first item is the only one.
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    const qint64 id = items.constFirst()->data(0, kIdRole).toLongLong();
    // The range comes from m_ranges rather than from the row's text, so the dialog gets dates and
    // note as read.
    for (const CalendarRange& range : m_ranges) {
        if (range.id == id)
            return range;
    }
    return std::nullopt;
}

void CalendarTab::dateClicked(QDate date)
{
    // The range that decides the date is the one to change.
    const qint64 id = m_month->choiceFor(date).rangeId;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (id != 0 && item->data(0, kIdRole).toLongLong() == id) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
            return;
        }
    }
    m_list->clearSelection();
}

bool CalendarTab::store(const CalendarRange& typed)
{
    // A problem is shown and false goes back to the dialog, which stays open with what was typed.
    const CalendarRange range = SchoolCalendar::normalized(typed);
    if (const QString problem = SchoolCalendar::problemWith(range); !problem.isEmpty()) {
        m_services.boxes.information(problem);
        return false;
    }
    qint64 id = range.id;
    try {
        SchoolCalendar calendar = m_services.connection.calendar();
        // An id of 0 means a new range: add gives the id that fillList then selects; change keeps
        // the id it has.
        if (id == 0)
            id = calendar.add(range);
        else
            calendar.change(range);
    } catch (const DatabaseError& error) {
        EditorSupport::reportDatabaseError(m_services.boxes, error);
        return false;
    }
    // read and fillList rather than readAfresh, so the stored range is selected instead of the
    // earlier selection.
    read();
    fillList(id);
    m_month->setSelectedDate(range.first); // the month where the range starts, to see it coloured
    return true;
}

void CalendarTab::addRange()
{
    const QDate start = m_month->selectedDate();
    // A new range is offered as the selected day alone, as LIBUR, with no note; its id of 0 makes
    // store add it.
    auto* dialog = new CalendarRangeDialog(
        QStringLiteral("Tambah Kalender"), {0, start, start, CalendarRange::kHoliday, {}}, m_timetables,
        [this](const CalendarRange& range) { return store(range); }, this);
    // open returns at once; the dialog lives on by itself and calls store on each Save.
    dialog->open();
}

void CalendarTab::changeRange()
{
    const std::optional<CalendarRange> range = selectedRange();
    if (!range)
        return;
    auto* dialog = new CalendarRangeDialog(
        QStringLiteral("Ubah Kalender"), *range, m_timetables,
        [this](const CalendarRange& changed) { return store(changed); }, this);
    dialog->open();
}

void CalendarTab::removeRange()
{
    const std::optional<CalendarRange> range = selectedRange();
    // Without a selection nothing happens; the question defaults to No.
    if (!range || !m_services.boxes.confirm(removeQuestion(*range), BoxAnswer::No))
        return;
    try {
        // Removal is by id alone; the confirmed text is not checked against the database again.
        m_services.connection.calendar().remove(range->id);
    } catch (const DatabaseError& error) {
        EditorSupport::reportDatabaseError(m_services.boxes, error);
    }
    readAfresh(); // shows what the file holds, removed or not
}

void CalendarTab::holidayToday()
{
    const QDate today = m_services.clock.now().date();
    // A day already a holiday, by whichever range decides it, gets a note instead of a second
    // range.
    if (m_month->choiceFor(today).isHoliday()) {
        m_services.boxes.information(alreadyHolidayText());
        return;
    }
    // A slip would silence the day's bells: No is the default.
    if (!m_services.boxes.confirm(holidayTodayQuestion(today), BoxAnswer::No))
        return;
    // dayOff makes a one-day range for today; store's answer is not needed, since no dialog is
    // left to keep open.
    store(SchoolCalendar::dayOff(today, holidayTodayNote()));
}

void CalendarTab::importIcs()
{
    // The page is read again only after a stored import; a cancelled or refused one leaves it as
    // it is.
    if (CalendarIcsTransfer(m_services).importFile())
        readAfresh();
}

void CalendarTab::exportIcs()
{
    // An export changes nothing in the database, so the page is not read again.
    CalendarIcsTransfer(m_services).exportFile();
}
