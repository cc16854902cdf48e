// The school calendar as the web page changes it, on a connection of its own:
// "Liburkan hari ini" and its cancel, which undoes only a day off one of the
// buttons made, and the administrator's ranges with the calendar's own rules.
#include "web/WebCalendar.h"
#include "store/ScheduleConnection.h"
#include "support/EngineTestProgram.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// A fixed "today" keeps the dates in the expected texts exact.
const QDate kToday(2026, 12, 14);

// A day in December 2026, the month of kToday.
QDate day(int d)
{
    return QDate(2026, 12, d);
}

class WebCalendarTest : public ::testing::Test
{
public:
    void SetUp() override { program.openSchedule(); }
    // Writes a range directly through the program's connection, bypassing the web code, and
    // returns its id.
    qint64 range(int first, int last, const QString& timetable, const QString& note = {})
    {
        return program.connection.calendar().add({0, day(first), day(last), timetable, note});
    }
    QList<CalendarRange> stored() { return program.connection.calendar().list(); }
    static QUrlQuery form(const QString& text) { return QUrlQuery(text); }

    EngineTestProgram program;
    // Declared after program, so the database path is known when it is built; it uses its own
    // connection, so each side sees what the other writes.
    WebCalendar calendar{program.databasePath()};
};

} // namespace

TEST_F(WebCalendarTest, ADayOffIsOneDayOfLiburWithTheWebsNoteAndOnlyOnce)
{
    // The change is reported as "libur-hari-ini" with the stored range, so it can go to the
    // journal.
    const WebCalendar::Outcome made = calendar.dayOff(kToday);
    ASSERT_EQ(made.status, 200u) << made.body[QStringLiteral("kesalahan")].toString().toStdString();
    ASSERT_EQ(stored().size(), 1);
    const CalendarRange range = stored().first();
    EXPECT_EQ(range,
              (CalendarRange{range.id, kToday, kToday, CalendarRange::kHoliday, SchoolCalendar::kDayOffNoteWeb}));
    ASSERT_EQ(made.changes.size(), 1);
    EXPECT_EQ(made.changes.first(), std::pair(QStringLiteral("libur-hari-ini"), range));

    // Today is already a holiday, so a second press is refused with 409 and adds nothing.
    const WebCalendar::Outcome again = calendar.dayOff(kToday);
    EXPECT_EQ(again.status, 409u);
    EXPECT_EQ(again.body[QStringLiteral("kesalahan")].toString(), WebCalendar::alreadyHolidayText());
    EXPECT_TRUE(again.changes.isEmpty());
    EXPECT_EQ(stored().size(), 1);
}

// What "Batalkan libur hari ini" removes, and what it leaves for the program.
TEST_F(WebCalendarTest, ACancelRemovesOnlyADayOffAButtonMade)
{
    struct Case
    {
        const char* what;
        std::function<void(WebCalendarTest&)> plan;
        unsigned status;
        qsizetype removed;
        const char* says; // the start of the answer's text
    };
    // Only a one-day range on today carrying either day-off note is removed. Inside a longer
    // school holiday it is still removed, but the text says today stays a holiday by the enclosing
    // range. A note the school typed, a longer range, or another day is left alone with 409 and a
    // reason.
    const Case cases[] = {
        {"a day off from the page",
         [](WebCalendarTest& t) { t.range(14, 14, "LIBUR", SchoolCalendar::kDayOffNoteWeb); }, 200, 1,
         "Libur hari ini dibatalkan."},
        {"a day off from the program",
         [](WebCalendarTest& t) { t.range(14, 14, "LIBUR", SchoolCalendar::kDayOffNote); }, 200, 1,
         "Libur hari ini dibatalkan."},
        {"a day off inside a school's holiday",
         [](WebCalendarTest& t) {
             t.range(10, 20, "LIBUR", "Libur semester");
             t.range(14, 14, "LIBUR", SchoolCalendar::kDayOffNote);
         },
         200, 1, "Hari ini libur menurut kalender (10/12/2026 - 20/12/2026, Libur semester)."},
        {"a one-day holiday the school typed", [](WebCalendarTest& t) { t.range(14, 14, "LIBUR", "Hari Guru"); }, 409,
         0, "Hari ini libur menurut kalender (14/12/2026, Hari Guru)."},
        {"a school's longer holiday", [](WebCalendarTest& t) { t.range(13, 15, "LIBUR", SchoolCalendar::kDayOffNote); },
         409, 0, "Hari ini libur menurut kalender (13/12/2026 - 15/12/2026, Diliburkan)."},
        {"yesterday's day off", [](WebCalendarTest& t) { t.range(13, 13, "LIBUR", SchoolCalendar::kDayOffNote); }, 409,
         0, "Hari ini bukan hari libur."},
        {"no holiday", [](WebCalendarTest&) {}, 409, 0, "Hari ini bukan hari libur."},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty calendar.
        for (const CalendarRange& old : stored())
            program.connection.calendar().remove(old.id);
        c.plan(*this);
        const qsizetype before = stored().size();
        const WebCalendar::Outcome outcome = calendar.cancelDayOff(kToday);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        // A success puts its text under "pesan", a refusal under "kesalahan".
        const QString text =
            outcome.body[outcome.status == 200 ? QStringLiteral("pesan") : QStringLiteral("kesalahan")].toString();
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.says))) << c.what << ": " << text.toStdString();
        EXPECT_EQ(stored().size(), before - c.removed) << c.what;
        EXPECT_EQ(outcome.changes.size(), c.removed) << c.what;
        // This holds in refusal cases too: the 13 to 15 range with the day-off note is not counted
        // as a day off for today.
        for (const CalendarRange& left : stored())
            EXPECT_FALSE(SchoolCalendar::isDayOff(left, kToday)) << c.what << ": a day off was left";
    }
}

// The administrator's ranges: the calendar's rules and texts, a timetable that
// exists (or LIBUR), a range gone meanwhile said so; each change told for the journal.
TEST_F(WebCalendarTest, TheAdministratorsRangesFollowTheCalendarsRules)
{
    // UJIAN must exist so that the add below names a real timetable.
    ASSERT_EQ(program.connection.timetableNames().create(QStringLiteral("UJIAN")), TimetableNames::Problem::None);
    struct Case
    {
        const char* what;
        QString form;
        unsigned status;
        QString says;
    };
    // Dates are checked before the timetable, and an id that is no longer stored gives 404 rather
    // than 400.
    const Case refusals[] = {
        {"no start", "mulai=&sampai=2026-12-20&jadwal=LIBUR", 400, "Tanggal belum diisi dengan benar."},
        {"not a date", "mulai=2026-13-01&sampai=2026-12-20&jadwal=LIBUR", 400, "Tanggal belum diisi dengan benar."},
        {"an end before its start", "mulai=2026-12-20&sampai=2026-12-19&jadwal=LIBUR", 400,
         "Tanggal akhir tidak boleh sebelum tanggal mulai."},
        {"no timetable", "mulai=2026-12-20&sampai=2026-12-20&jadwal=", 400,
         "Pilih jadwal atau LIBUR untuk tanggal itu."},
        {"a timetable there is not", "mulai=2026-12-20&sampai=2026-12-20&jadwal=RAMADAN", 400,
         "Jadwal RAMADAN tidak ada."},
        {"a range gone meanwhile", "id=99&mulai=2026-12-20&sampai=2026-12-20&jadwal=LIBUR", 404,
         "Rentang itu sudah tidak ada di kalender."},
    };
    // No refusal stores anything or reports a change.
    for (const Case& c : refusals) {
        const WebCalendar::Outcome outcome = calendar.store(form(c.form));
        EXPECT_EQ(outcome.status, c.status) << c.what;
        EXPECT_EQ(outcome.body[QStringLiteral("kesalahan")].toString(), c.says) << c.what;
        EXPECT_TRUE(outcome.changes.isEmpty()) << c.what;
    }
    EXPECT_TRUE(stored().isEmpty());

    // Added (the name as typed, kept upper-case and trimmed), changed, listed, removed.
    const WebCalendar::Outcome added =
        calendar.store(form("id=0&mulai=2026-12-21&sampai=2026-12-23&jadwal=%20ujian&ket=%20Ujian%20akhir"));
    // id=0 adds a new range; the padded " ujian" is stored as UJIAN and the note is trimmed.
    ASSERT_EQ(added.status, 200u) << added.body[QStringLiteral("kesalahan")].toString().toStdString();
    ASSERT_EQ(stored().size(), 1);
    const CalendarRange exam = stored().first();
    EXPECT_EQ(exam, (CalendarRange{exam.id, day(21), day(23), QStringLiteral("UJIAN"), QStringLiteral("Ujian akhir")}));
    EXPECT_EQ(added.changes, (QList{std::pair(QStringLiteral("tambah"), exam)}));

    // The same id changes the range in place, here to LIBUR, and the change is reported as "ubah".
    const WebCalendar::Outcome changed = calendar.store(
        form(QStringLiteral("id=%1&mulai=2026-12-21&sampai=2026-12-24&jadwal=LIBUR&ket=Rapat").arg(exam.id)));
    ASSERT_EQ(changed.status, 200u);
    EXPECT_EQ(stored().first(), (CalendarRange{exam.id, day(21), day(24), CalendarRange::kHoliday, "Rapat"}));
    EXPECT_EQ(changed.changes.first().first, QStringLiteral("ubah"));

    // The choices are LIBUR followed by the timetables; each range is shown as dd/MM/yyyy dates
    // under "hari" and given as an ISO date under "mulai" for the form.
    const WebCalendar::Outcome listed = calendar.list();
    ASSERT_EQ(listed.status, 200u);
    EXPECT_EQ(listed.body[QStringLiteral("jadwal")].toArray(),
              (QJsonArray{QStringLiteral("LIBUR"), QStringLiteral("REGULER"), QStringLiteral("UJIAN")}));
    const QJsonArray ranges = listed.body[QStringLiteral("rentang")].toArray();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0][QStringLiteral("hari")].toString(), QStringLiteral("21/12/2026 - 24/12/2026"));
    EXPECT_EQ(ranges[0][QStringLiteral("mulai")].toString(), QStringLiteral("2026-12-21"));

    // A second remove with the same id finds nothing and gives 404.
    const WebCalendar::Outcome removed = calendar.remove(form(QStringLiteral("id=%1").arg(exam.id)));
    ASSERT_EQ(removed.status, 200u);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(removed.changes.first().first, QStringLiteral("hapus"));
    EXPECT_EQ(calendar.remove(form(QStringLiteral("id=%1").arg(exam.id))).status, 404u);
}
