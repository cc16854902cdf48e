/*
 * Carries out the web page's calendar requests, each on a fresh ScheduleConnection opened by
 * onSchedule, which turns any DatabaseError into a 503 answer carrying the error's meaning. Every
 * request returns an Outcome whose body holds either pesan or kesalahan, and whose changes list
 * each range added, changed or removed under a short label. Checks on a range's own fields belong
 * to SchoolCalendar. This code adds the checks that need stored data, such as whether a range or
 * timetable still exists.
 */
#include "WebCalendar.h"

#include "platform/Logging.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"

#include <QJsonArray>

#include <algorithm>
#include <functional>
#include <optional>

namespace {
const QString kDateForm = QStringLiteral("yyyy-MM-dd");

QJsonObject rangeJson(const CalendarRange& range)
{
    // Dates go out as yyyy-MM-dd, the same form that store parses back from the form.
    return {{QStringLiteral("id"), QString::number(range.id)},
            {QStringLiteral("mulai"), range.first.toString(kDateForm)},
            {QStringLiteral("sampai"), range.last.toString(kDateForm)},
            {QStringLiteral("jadwal"), range.timetable},
            {QStringLiteral("ket"), range.note},
            {QStringLiteral("hari"), WebCalendar::daysText(range)}};
}

WebCalendar::Outcome refused(unsigned status, const QString& text)
{
    // A refusal carries no changes, so nothing is journaled for it.
    return {status, {{QStringLiteral("kesalahan"), text}}, {}};
}

WebCalendar::Outcome done(const QString& text, QList<std::pair<QString, CalendarRange>> changes = {})
{
    return {200, {{QStringLiteral("pesan"), text}}, std::move(changes)};
}

// Runs work on a connection of its own; a file that cannot be read or written is said as the program says it.
WebCalendar::Outcome onSchedule(const QString& path,
                                const std::function<WebCalendar::Outcome(ScheduleConnection&)>& work)
{
    try {
        ScheduleConnection connection;
        connection.open(path);
        return work(connection);
    } catch (const DatabaseError& error) {
        // The error number and description go only to the log; the page gets only the error's
        // meaning.
        qCWarning(lcWeb).noquote() << "the calendar could not be read or changed from the web page:" << error.number()
                                   << error.description();
        return refused(503, error.meaning());
    }
}

qint64 idFrom(const QUrlQuery& form)
{
    // A missing or non-numeric id converts to 0, which store treats as a new range.
    return form.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded).toLongLong();
}

// Scans the stored list in order and returns the first range with the id, or nullopt when none has
// it.
std::optional<CalendarRange> rangeOf(SchoolCalendar calendar, qint64 id)
{
    for (const CalendarRange& range : calendar.list()) {
        if (range.id == id)
            return range;
    }
    return std::nullopt;
}
} // namespace

QString WebCalendar::daysText(const CalendarRange& range)
{
    const QString first = range.first.toString(QStringLiteral("dd/MM/yyyy"));
    // A one-day range is shown as a single date.
    return range.first == range.last
               ? first
               : first + QStringLiteral(" - ") + range.last.toString(QStringLiteral("dd/MM/yyyy"));
}

QString WebCalendar::heldByRangeText(const CalendarRange& range)
{
    return QStringLiteral("Hari ini libur menurut kalender (%1%2). Libur ini hanya dapat diubah di program Lakri.")
        .arg(daysText(range), range.note.isEmpty() ? QString() : QStringLiteral(", ") + range.note);
}

WebCalendar::Outcome WebCalendar::dayOff(QDate today) const
{
    return onSchedule(m_path, [&](ScheduleConnection& connection) {
        SchoolCalendar calendar = connection.calendar();
        // Any holiday stops a second one with 409, whether the school typed it or the page made it
        // earlier.
        if (calendar.chooseFor(today).isHoliday())
            return refused(409, alreadyHolidayText());
        CalendarRange range = SchoolCalendar::dayOff(today, SchoolCalendar::kDayOffNoteWeb);
        // The id returned by add is written into the range, so the journal entry names the stored
        // row.
        range.id = calendar.add(range);
        return done(QStringLiteral("Hari ini diliburkan. Bel terjadwal hari ini tidak berbunyi."),
                    {{QStringLiteral("libur-hari-ini"), range}});
    });
}

WebCalendar::Outcome WebCalendar::cancelDayOff(QDate today) const
{
    return onSchedule(m_path, [&](ScheduleConnection& connection) {
        SchoolCalendar calendar = connection.calendar();
        const QList<CalendarRange> ranges = calendar.list();
        QList<CalendarRange> daysOff;
        QList<CalendarRange> kept;
        for (const CalendarRange& range : ranges)
            (SchoolCalendar::isDayOff(range, today) ? daysOff : kept).append(range);
        const DayChoice left = SchoolCalendar::choose(kept, today);
        // With nothing to remove, the 409 either says today is not a holiday or explains which
        // typed range holds it.
        if (daysOff.isEmpty()) {
            if (!left.isHoliday())
                return refused(409, notHolidayText());
            return refused(409, heldByRangeText({left.rangeId, left.first, left.last, left.timetable, left.note}));
        }
        Outcome outcome;
        // Every matching day off is removed, not only the first, and each removal is journaled.
        for (const CalendarRange& range : daysOff) {
            calendar.remove(range.id);
            outcome.changes.append({QStringLiteral("batal-libur"), range});
        }
        // Even after a removal, a holiday still held by another range is reported with
        // heldByRangeText rather than a message saying the bells ring again. The status stays at
        // the default 200.
        outcome.body.insert(QStringLiteral("pesan"),
                            left.isHoliday()
                                ? heldByRangeText({left.rangeId, left.first, left.last, left.timetable, left.note})
                                : QStringLiteral("Libur hari ini dibatalkan. Bel terjadwal hari ini berbunyi lagi."));
        return outcome;
    });
}

WebCalendar::Outcome WebCalendar::list() const
{
    return onSchedule(m_path, [&](ScheduleConnection& connection) {
        QJsonArray ranges;
        QList<CalendarRange> stored = connection.calendar().list();
        // By start date, as the settings window lists them.
        std::stable_sort(stored.begin(), stored.end(),
                         [](const CalendarRange& a, const CalendarRange& b) { return a.first < b.first; });
        for (const CalendarRange& range : stored)
            ranges.append(rangeJson(range));
        // LIBUR leads the names a range may take, followed by the timetable list with the regular
        // name first.
        QJsonArray names{CalendarRange::kHoliday};
        for (const QString& name : connection.timetableNames().list())
            names.append(name);
        return Outcome{200, {{QStringLiteral("rentang"), ranges}, {QStringLiteral("jadwal"), names}}, {}};
    });
}

WebCalendar::Outcome WebCalendar::store(const QUrlQuery& form) const
{
    const auto field = [&](const char* name) {
        return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    // The form is normalized and checked before the file is opened, so a form rejected by
    // problemWith never opens a connection.
    const CalendarRange range =
        SchoolCalendar::normalized({idFrom(form), QDate::fromString(field("mulai"), kDateForm),
                                    QDate::fromString(field("sampai"), kDateForm), field("jadwal"), field("ket")});
    if (const QString problem = SchoolCalendar::problemWith(range); !problem.isEmpty())
        return refused(400, problem);
    return onSchedule(m_path, [&](ScheduleConnection& connection) {
        SchoolCalendar calendar = connection.calendar();
        std::optional<CalendarRange> before;
        // For a change, the stored range is fetched first, and a vanished id answers 404. For a
        // new range, before stays empty.
        if (range.id != 0 && !(before = rangeOf(calendar, range.id)))
            return refused(404, QStringLiteral("Rentang itu sudah tidak ada di kalender."));
        // A range names LIBUR or a timetable there is (one since removed may stay as it was).
        if (!range.isHoliday() && range.timetable != CalendarRange::kRegular &&
            !connection.timetableNames().exists(range.timetable) && !(before && before->timetable == range.timetable))
            return refused(400, QStringLiteral("Jadwal %1 tidak ada.").arg(range.timetable));
        // stored receives the id assigned by add, so the journal entry describes the row as it was
        // saved.
        CalendarRange stored = range;
        if (range.id == 0) {
            stored.id = calendar.add(range);
            return done(QStringLiteral("Rentang ditambahkan."), {{QStringLiteral("tambah"), stored}});
        }
        // A change keeps the form's id, and the journal entry carries the new values.
        calendar.change(range);
        return done(QStringLiteral("Rentang diubah."), {{QStringLiteral("ubah"), stored}});
    });
}

WebCalendar::Outcome WebCalendar::remove(const QUrlQuery& form) const
{
    const qint64 id = idFrom(form);
    return onSchedule(m_path, [&](ScheduleConnection& connection) {
        SchoolCalendar calendar = connection.calendar();
        const std::optional<CalendarRange> range = rangeOf(calendar, id);
        if (!range)
            return refused(404, QStringLiteral("Rentang itu sudah tidak ada di kalender."));
        // The range is read before removal, so the journal still gets its dates and timetable.
        calendar.remove(id);
        return done(QStringLiteral("Rentang dihapus."), {{QStringLiteral("hapus"), *range}});
    });
}
