/*
 * Turns iCalendar bytes into school-calendar ranges, and ranges back into iCalendar bytes, with
 * libical doing the parsing, repeat expansion and writing. read parses the text once and gathers
 * every event of every calendar in it. It collects the days that RECURRENCE-ID events replace,
 * then lets IcsEventDays turn each remaining all-day event into start days within a two-year
 * window and appends one range per start. Skip counts and problem lines go into IcsImport for its
 * summary. write builds one VCALENDAR with an all-day VEVENT per valid range, keyed by a UID that
 * stays the same between exports, and carries the timetable in kTimetableProperty so read restores
 * it.
 */
#include "IcsCalendar.h"

#include "IcalHandles.h"
#include "IcsEventDays.h"
#include "platform/Logging.h"
#include "Version.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

// A null pointer from libical becomes a null QString, so an absent text reads as empty.
QString textOf(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A note is one line: a summary's line breaks and runs of spaces become one space.
QString summaryOf(icalcomponent* event)
{
    return textOf(icalcomponent_get_summary(event)).simplified();
}

// Returns the trimmed value of the first X- property whose name matches, ignoring case. present,
// when given, tells an absent property from one present with an empty value; read uses that to
// recognise an event written by write.
QString xValue(icalcomponent* component, const char* name, bool* present = nullptr)
{
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        const char* xName = icalproperty_get_x_name(p);
        if (xName && qstricmp(xName, name) == 0) {
            if (present) {
                *present = true;
            }
            return textOf(icalproperty_get_x(p)).trimmed();
        }
    }
    if (present) {
        *present = false;
    }
    return {};
}

// Every VEVENT of every VCALENDAR: a file may hold several calendars one after
// another (libical then puts them under one root of its own).
QList<icalcomponent*> eventsOf(icalcomponent* root, int* calendars)
{
    QList<icalcomponent*> found;
    QList<icalcomponent*> calendarList;
    // A root that is neither a VCALENDAR nor libical's XROOT yields zero calendars, which read
    // reports as not a calendar file.
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendarList.append(root);
    } else if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
            calendarList.append(c);
        }
    }
    for (icalcomponent* calendar : calendarList) {
        for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            found.append(e);
        }
    }
    *calendars = int(calendarList.size());
    return found;
}

// An event with RECURRENCE-ID is one changed occurrence, not a series, so read gives it only its
// own days.
bool hasRecurrenceId(icalcomponent* event)
{
    return icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

// The days other events of the same UID stand in for (a changed or cancelled
// occurrence of a repeating event, as calendar programs export it).
QHash<QString, QSet<QDate>> replacedDays(const QList<icalcomponent*>& events)
{
    QHash<QString, QSet<QDate>> replaced;
    for (icalcomponent* event : events) {
        // Events without RECURRENCE-ID add nothing here. Several overrides of one UID gather into
        // one set, which read later looks up by the series' own UID.
        if (icalproperty* id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            replaced[textOf(icalcomponent_get_uid(event))].insert(
                IcsEventDays::dayOf(icalproperty_get_recurrenceid(id)));
        }
    }
    return replaced;
}

// libical keeps a line it could not read as an X-LIC-ERROR in its place.
bool hasUnreadableLines(icalcomponent* event, const QString& name)
{
    // Every error line is logged rather than stopping at the first, while the caller adds only one
    // problem line per event.
    bool any = false;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
        qCWarning(lcIcs) << "event" << name << "has a line libical could not read:" << icalproperty_get_xlicerror(p);
        any = true;
    }
    return any;
}

QString eventName(const QString& summary)
{
    // An event with no summary still gets a fixed title, so the problem lines always quote
    // something.
    return summary.isEmpty() ? QStringLiteral("(tanpa judul)") : summary;
}

// Text holding the VCALENDAR begin line in all upper or all lower case is reported as damaged or
// cut short, and anything else as not an iCalendar file. Mixed case such as Begin:VCalendar gets
// the second message.
QString notCalendarProblem(const QByteArray& text)
{
    if (text.contains("BEGIN:VCALENDAR") || text.contains("begin:vcalendar")) {
        return QStringLiteral("Berkas kalender ini rusak atau terpotong, sehingga tidak dapat dibaca.");
    }
    return QStringLiteral("Berkas ini bukan berkas kalender iCalendar (.ics).");
}

// Starts from libical's null date so the value is written as a date without a time of day, then
// sets the day's fields.
icaltimetype dateValue(QDate day)
{
    icaltimetype value = icaltime_null_date();
    value.year = day.year();
    value.month = day.month();
    value.day = day.day();
    return value;
}

// A range's UID stays the same each time the calendar is exported, so a
// calendar program reading the file again updates its events instead of
// doubling them: the range's number, or for a range not stored its content.
QByteArray uidOf(const CalendarRange& range)
{
    // A stored range (id above zero) keys on its id, so editing its dates or note keeps the same
    // UID. An unstored range uses the first 16 hex digits of a SHA-256 over its dates, timetable
    // and note, so two identical ranges get identical UIDs and write must add a suffix.
    if (range.id > 0) {
        return "lakri-kalender-" + QByteArray::number(range.id);
    }
    const QString content = range.first.toString(Qt::ISODate) + u'|' + range.last.toString(Qt::ISODate) + u'|' +
                            range.timetable + u'|' + range.note;
    return "lakri-kalender-" + QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
}

} // namespace

// Built a line at a time. When readable, one count line is chosen by whether there are no ranges,
// only holidays, or a mix: for example, 3 ranges with 2 holidays gives the mixed line with 3, 2
// and 1. Skip counts follow only when non-zero. The problems are appended whether or not the file
// was readable.
QString IcsImport::summary() const
{
    QStringList lines;
    if (readable) {
        const auto holidays = std::count_if(ranges.begin(), ranges.end(), [](const auto& r) { return r.isHoliday(); });
        const auto others = ranges.size() - holidays;
        if (ranges.isEmpty()) {
            lines << QStringLiteral("Tidak ada hari yang akan ditambahkan ke kalender.");
        } else if (others == 0) {
            lines << QStringLiteral("%1 rentang tanggal libur akan ditambahkan ke kalender.").arg(ranges.size());
        } else {
            lines << QStringLiteral("%1 rentang tanggal akan ditambahkan ke kalender: %2 libur, %3 dengan jadwal lain.")
                         .arg(ranges.size())
                         .arg(holidays)
                         .arg(others);
        }
        if (timedSkipped > 0) {
            lines << QStringLiteral("%1 acara berjam dilewati (hanya acara sehari penuh yang dipakai).")
                         .arg(timedSkipped);
        }
        if (outsideWindow > 0) {
            lines << QStringLiteral("%1 acara di luar dua tahun ke depan dilewati.").arg(outsideWindow);
        }
    }
    lines << problems;
    return lines.join(u'\n');
}

IcsImport IcsCalendar::read(const QByteArray& ics, QDate today)
{
    IcsImport result;
    // Some programs start the file with a byte order mark, which libical
    // would take for part of the first line.
    const QByteArray text = ics.startsWith(kUtf8Bom) ? ics.mid(int(std::strlen(kUtf8Bom))) : ics;
    // The root owns every event pointer gathered below, so it must outlive the loop; IcalComponent
    // frees the whole tree when read returns.
    const IcalComponent root(icalparser_parse_string(text.constData()));
    int calendars = 0;
    const QList<icalcomponent*> events = root ? eventsOf(root.get(), &calendars) : QList<icalcomponent*>();
    // A failed parse and a root without any VCALENDAR both leave calendars at 0. Either way there
    // is one problem line and readable stays false.
    if (calendars == 0) {
        qCWarning(lcIcs) << "not an iCalendar file:" << text.left(64);
        result.problems << notCalendarProblem(text);
        return result;
    }
    result.readable = true;

    // Today plus two years, less one day, so exactly two years of days count, starting with today.
    const QDate windowLast = today.addYears(2).addDays(-1);
    // Replaced days are gathered over all events first, because an override may come before or
    // after its series in the file.
    const QHash<QString, QSet<QDate>> replaced = replacedDays(events);
    for (icalcomponent* event : events) {
        // Cancelled events are dropped before any counting, so they show in neither skip count.
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
            continue;
        }
        const QString summary = summaryOf(event);
        // Without DTSTART, firstDay would return an invalid day and the event would be counted as
        // timed. This check reports it as a problem instead.
        if (!icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY)) {
            qCWarning(lcIcs) << "an event without a start:" << summary;
            result.problems << QStringLiteral("Acara \"%1\" tidak punya tanggal mulai; acara itu dilewati.")
                                   .arg(eventName(summary));
            continue;
        }
        const QDate first = IcsEventDays::firstDay(event);
        // An invalid first day means a timed event, because firstDay accepts only a date or a
        // marked midnight.
        if (!first.isValid()) {
            ++result.timedSkipped;
            continue;
        }
        // Unreadable lines do not skip the event. It is still imported, with a warning line.
        if (hasUnreadableLines(event, summary)) {
            result.problems << QStringLiteral("Sebagian isi acara \"%1\" tidak terbaca; periksa tanggalnya setelah "
                                              "impor.")
                                   .arg(eventName(summary));
        }

        const IcsEventDays days(event, first);
        QList<QDate> starts;
        // An override is kept when any of its days falls in the window. For example, a 3-day
        // override starting the day before today still counts, since first plus 2 reaches today.
        if (hasRecurrenceId(event)) {
            // One changed occurrence: its own days, never a repeat of its own.
            if (first <= windowLast && first.addDays(days.length() - 1) >= today) {
                starts << first;
            }
        } else {
            // A series gets its starts from IcsEventDays, less the days that overrides of its own
            // UID replace. cut means a rule walk stopped at its step limit, and it gives one
            // problem line per event.
            const IcsEventDays::Starts found =
                days.startsWithin(today, windowLast, replaced.value(textOf(icalcomponent_get_uid(event))));
            starts = found.days;
            if (found.cut) {
                result.problems << QStringLiteral("Acara \"%1\" berulang terlalu sering; hanya sebagian tanggalnya "
                                                  "yang diambil.")
                                       .arg(eventName(summary));
            }
        }
        // An all-day event with no start left in the window counts as outside it, including one
        // whose every occurrence was excluded or replaced.
        if (starts.isEmpty()) {
            ++result.outsideWindow;
            continue;
        }

        // ours records whether kTimetableProperty is present at all, even when empty. An empty or
        // missing value falls back to the holiday timetable.
        bool ours = false;
        // Trimmed and upper-case, as the calendar keeps names.
        QString timetable = xValue(event, IcsCalendar::kTimetableProperty, &ours).toUpper();
        if (timetable.isEmpty()) {
            timetable = CalendarRange::kHoliday;
        }
        // Our own export names a range without a note by its timetable, so
        // calendar programs show something; that name is not a note.
        const QString note = ours && summary == timetable ? QString() : summary;
        // Each start becomes its own range of the event's length, with the same timetable and
        // note; id 0 is what uidOf treats as not stored.
        for (const QDate& start : starts) {
            result.ranges.append({0, start, start.addDays(days.length() - 1), timetable, note});
        }
    }
    qCInfo(lcIcs) << "read" << events.size() << "events:" << result.ranges.size() << "ranges," << result.timedSkipped
                  << "timed," << result.outsideWindow << "outside the window";
    return result;
}

// The whole calendar is built in memory and written out once. The header gives version 2.0, a
// PRODID carrying the program version, the Gregorian scale and PUBLISH.
QByteArray IcsCalendar::write(const QList<CalendarRange>& ranges)
{
    const QByteArray prodId = QByteArray("-//Lakri//Lakri ") + LakriVersion::kText + "//ID";
    IcalComponent calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(prodId.constData()));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));

    // One DTSTAMP in UTC, taken once per export, serves every event.
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    QSet<QByteArray> uids;
    for (const CalendarRange& range : ranges) {
        // Ranges with an invalid or reversed pair of dates are left out with a warning, so every
        // exported event covers at least one whole day.
        if (!range.first.isValid() || !range.last.isValid() || range.last < range.first) {
            qCWarning(lcIcs) << "a range with no valid days left out of the export:" << range.id << range.first
                             << range.last;
            continue;
        }
        // A repeated UID gets -2, -3 and so on after the base. For example, two unstored ranges
        // with the same content give the hash, then the hash with -2.
        QByteArray uid = uidOf(range);
        for (int n = 2; uids.contains(uid); ++n) {
            uid = uidOf(range) + '-' + QByteArray::number(n);
        }
        uids.insert(uid);

        // Once added below, the event belongs to the calendar and is freed with it.
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(dateValue(range.first)));
        // A date DTEND is the first day after the event, so last plus one is written; a one-day
        // range ends one day after it starts.
        icalcomponent_add_property(event, icalproperty_new_dtend(dateValue(range.last.addDays(1))));
        // A range without a note shows its timetable as summary. read spots this through ours and
        // restores the empty note.
        const QString summary = range.note.isEmpty() ? range.timetable : range.note;
        icalcomponent_add_property(event, icalproperty_new_summary(summary.toUtf8().constData()));
        // TRANSPARENT, so calendar programs do not count these days as busy time.
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        // The timetable is written even for holidays, so read takes back exactly what was stored.
        icalproperty* timetable = icalproperty_new_x(range.timetable.toUtf8().constData());
        icalproperty_set_x_name(timetable, IcsCalendar::kTimetableProperty);
        icalcomponent_add_property(event, timetable);
        icalcomponent_add_component(calendar.get(), event);
    }
    // The _r variant returns a string the caller owns; IcalText frees it after it is copied into
    // the QByteArray.
    const IcalText text(icalcomponent_as_ical_string_r(calendar.get()));
    return QByteArray(text.get());
}
