// The terminal's answers follow the school calendar: `--kalender`, `--next`
// and the calendar's findings of `--check`.
#include "bell/BellCheck.h"
#include "bell/NextBells.h"
#include "bell/PlannedDays.h"
#include "platform/SoundFileProbe.h"
#include "store/DayNames.h"
#include "support/EngineTestProgram.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace {

// Runs BellCheck, PlannedDays and NextBells over the same schedule connection, so each answer is
// checked against the rows and ranges the test adds. SetUp leaves the default timetable empty.
class CalendarAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.openSchedule();
        program.connection.timetable().removeAll();
    }
    // Every row plays /bel.wav. Without a note, the row's note is its timetable's name.
    void bell(const QString& timetable, const QString& day, const QString& time, const QString& note = {})
    {
        program.connection.timetable(timetable).add(
            {day, time, QStringLiteral("/bel.wav"), note.isEmpty() ? timetable : note, DayNames::number(day)});
    }
    void timetable(const QString& name)
    {
        // Creating the timetable must succeed, because later ranges and rows rely on it existing.
        ASSERT_EQ(program.connection.timetableNames().create(name), TimetableNames::Problem::None);
    }
    void range(const QDate& first, const QDate& last, const QString& timetable, const QString& note = {})
    {
        // Both dates are inclusive: range(monday+1, monday+1) covers Tuesday alone.
        program.connection.calendar().add({0, first, last, timetable, note});
    }
    CheckReport check(const QDate& today)
    {
        // EverySoundPlays and FakeSystemFacts keep sound and system findings out of the way.
        // setToday fixes the day from which ranges are judged, so a range already over is not a
        // problem.
        BellCheck bellCheck({program.folder, program.settings, program.locale, facts, sounds});
        bellCheck.setToday(today);
        return bellCheck.run();
    }
    static QStringList findings(const CheckReport& report, CheckFinding::Kind kind)
    {
        QStringList texts;
        for (const CheckFinding& finding : report.findings) {
            // Only texts starting with "Kalender" or "Jadwal " are kept, so other findings of the
            // same kind are dropped.
            const bool calendar = finding.text.startsWith(QStringLiteral("Kalender")) ||
                                  finding.text.startsWith(QStringLiteral("Jadwal "));
            if (finding.kind == kind && calendar)
                texts << finding.text;
        }
        return texts;
    }

    EngineTestProgram program;
    FakeSystemFacts facts;
    EverySoundPlays sounds;
    const QDate monday{2026, 12, 14};
};

TEST_F(CalendarAnswersTest, ThePlanOfTheDaysAheadSaysWhatEachRingsAndHowManyBells)
{
    timetable(QStringLiteral("RAMADAN"));
    for (const char* day : {"SENIN", "SELASA", "RABU", "KAMIS", "JUMAT"}) {
        bell(QStringLiteral("REGULER"), QString::fromLatin1(day), QStringLiteral("07:00:00"));
        bell(QStringLiteral("REGULER"), QString::fromLatin1(day), QStringLiteral("12:00:00"));
        bell(QStringLiteral("RAMADAN"), QString::fromLatin1(day), QStringLiteral("08:00:00"));
    }
    // Monday 07:00:00 added twice still counts as one bell, so Monday shows 2.
    bell(QStringLiteral("REGULER"), QStringLiteral("SENIN"), QStringLiteral("07:00:00")); // the same second: one bell
    range(monday.addDays(1), monday.addDays(1), QStringLiteral("LIBUR"), QStringLiteral("Hari Guru"));
    range(monday.addDays(2), monday.addDays(30), QStringLiteral("RAMADAN"));
    // Thursday lies in both the long RAMADAN range and this one-day UJIAN range. The plan expects
    // UJIAN to decide, and since UJIAN does not exist, Thursday falls back to REGULER rather than
    // RAMADAN, with the reason shown.
    range(monday.addDays(3), monday.addDays(3), QStringLiteral("UJIAN")); // no such timetable

    // In the seven days from Monday, Tuesday is the holiday with its note, and Wednesday and
    // Friday ring RAMADAN's one bell. The weekend follows RAMADAN and has no bells.
    const QString plan = PlannedDays(program.connection, program.locale).report(monday, 7);
    EXPECT_EQ(plan, QStringLiteral("Rencana 7 hari mulai Senin, 14/12/2026:\n"
                                   "  14/12/2026  Senin   Jadwal REGULER (2 bel)\n"
                                   "  15/12/2026  Selasa  LIBUR: Hari Guru (tanpa bel)\n"
                                   "  16/12/2026  Rabu    Jadwal RAMADAN (1 bel)\n"
                                   "  17/12/2026  Kamis   Jadwal REGULER (jadwal UJIAN tidak ada) (2 bel)\n"
                                   "  18/12/2026  Jumat   Jadwal RAMADAN (1 bel)\n"
                                   "  19/12/2026  Sabtu   Jadwal RAMADAN (tanpa bel)\n"
                                   "  20/12/2026  Minggu  Jadwal RAMADAN (tanpa bel)\n"));
}

TEST_F(CalendarAnswersTest, NextSkipsHolidaysAndNamesTheTimetable)
{
    timetable(QStringLiteral("RAMADAN"));
    bell(QStringLiteral("REGULER"), QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("MASUK"));
    bell(QStringLiteral("REGULER"), QStringLiteral("SELASA"), QStringLiteral("07:00:00"), QStringLiteral("MASUK"));
    bell(QStringLiteral("RAMADAN"), QStringLiteral("RABU"), QStringLiteral("08:00:00"), QStringLiteral("MASUK PUASA"));
    range(monday, monday.addDays(1), QStringLiteral("LIBUR"), QStringLiteral("Libur semester"));
    range(monday.addDays(2), monday.addDays(2), QStringLiteral("RAMADAN"));

    NextBells next(program.connection, program.locale);
    const QDateTime now(monday, QTime(6, 0, 0));
    // At Monday 06:00 both holiday days leave nothing for today or tomorrow, so the report must
    // skip ahead to Wednesday's RAMADAN bell with its note.
    EXPECT_TRUE(next.remainingToday(now).isEmpty());
    EXPECT_FALSE(next.firstTomorrow(now));
    const QString report = next.report(now);
    for (const char* expected : {"Hari ini: LIBUR: Libur semester\n", "Tidak ada bel terjadwal hari ini.",
                                 "Besok (Selasa) libur (Libur semester): tidak ada bel.",
                                 "Bel pertama sesudahnya (Rabu, 16/12/2026, Jadwal RAMADAN):\n  08:00:00  MASUK PUASA"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(expected))) << expected << "\n" << report.toStdString();

    // The Sunday before lies outside every range, so it reports REGULER. From Tuesday midnight,
    // Wednesday counts as tomorrow.
    const QString dayBefore = next.report(QDateTime(monday.addDays(-1), QTime(6, 0, 0)));
    EXPECT_TRUE(dayBefore.contains(QStringLiteral("Hari ini: Jadwal REGULER"))) << dayBefore.toStdString();
    const QString tuesday =
        NextBells(program.connection, program.locale).report(QDateTime(monday.addDays(1), QTime(0, 0)));
    EXPECT_TRUE(tuesday.contains(QStringLiteral("Bel pertama besok (Rabu, Jadwal RAMADAN):\n  08:00:00")))
        << tuesday.toStdString();
}

// Ranges naming a missing timetable, or one that rings nothing on their days,
// are problems; a weekday REGULER rings and another timetable does not is a note.
TEST_F(CalendarAnswersTest, CheckReportsRangesThatRingNothingTheyShould)
{
    timetable(QStringLiteral("UJIAN"));
    timetable(QStringLiteral("KOSONG"));
    for (const char* day : {"SENIN", "SELASA", "RABU", "KAMIS", "JUMAT"})
        bell(QStringLiteral("REGULER"), QString::fromLatin1(day), QStringLiteral("07:00:00"));
    bell(QStringLiteral("UJIAN"), QStringLiteral("SENIN"), QStringLiteral("07:30:00"));
    bell(QStringLiteral("UJIAN"), QStringLiteral("SELASA"), QStringLiteral("07:30:00"));
    range(monday, monday.addDays(4), QStringLiteral("UJIAN"));                       // rings on Monday and Tuesday
    range(monday.addDays(7), monday.addDays(7), QStringLiteral("KOSONG"));           // rings nothing
    range(monday.addDays(8), monday.addDays(9), QStringLiteral("PAS"));              // no such timetable
    range(monday.addDays(-30), monday.addDays(-20), QStringLiteral("LAMA"));         // gone by: not a problem now
    range(monday.addDays(12), monday.addDays(12), QStringLiteral("UJIAN"));          // a Saturday: UJIAN is silent
    range(monday.addDays(14), monday.addDays(14), QStringLiteral("LIBUR"), "Natal"); // a holiday rings nothing, rightly

    // Three problems are expected: KOSONG empty on Monday the 21st, the missing PAS on the 22nd
    // and 23rd, and UJIAN silent on Saturday the 26th. The UJIAN range of the 14th to the 18th is
    // not a problem because it rings on two of its days.
    const CheckReport report = check(monday);
    EXPECT_EQ(findings(report, CheckFinding::Kind::Problem),
              QStringList({"Kalender 21/12/2026: jadwal KOSONG tidak berisi bel untuk hari-hari itu, jadi tidak ada "
                           "bel yang berbunyi. Isi jadwalnya, atau jadikan LIBUR.",
                           "Kalender 22/12/2026 sampai 23/12/2026: jadwal \"PAS\" tidak ada, jadi pada hari itu jadwal "
                           "REGULER yang berbunyi.",
                           "Kalender 26/12/2026: jadwal UJIAN tidak berisi bel untuk hari-hari itu, jadi tidak ada bel "
                           "yang berbunyi. Isi jadwalnya, atau jadikan LIBUR."}));
    // Notes name the weekdays each timetable leaves silent while REGULER rings them.
    EXPECT_EQ(findings(report, CheckFinding::Kind::Note),
              QStringList({"Jadwal KOSONG tidak berisi bel untuk hari SENIN, SELASA, RABU, KAMIS, JUMAT, sedangkan "
                           "jadwal REGULER berisi bel pada hari itu.",
                           "Jadwal UJIAN tidak berisi bel untuk hari RABU, KAMIS, JUMAT, sedangkan jadwal REGULER "
                           "berisi bel pada hari itu."}));
    // Any problem finding makes the exit status 1.
    EXPECT_EQ(report.exitStatus(), 1);

    // The deleted timetable's range is said by --check, and the week rings meanwhile.
    ASSERT_EQ(program.connection.timetableNames().remove(QStringLiteral("UJIAN")), TimetableNames::Problem::None);
    // Once UJIAN is removed, its range of the 14th to the 18th names a missing timetable and must
    // be reported, with REGULER ringing instead.
    EXPECT_TRUE(findings(check(monday), CheckFinding::Kind::Problem)
                    .contains("Kalender 14/12/2026 sampai 18/12/2026: jadwal \"UJIAN\" tidak ada, jadi pada hari itu "
                              "jadwal REGULER yang berbunyi."));
}

TEST_F(CalendarAnswersTest, ACalendarThatNamesWhatIsThereIsWell)
{
    timetable(QStringLiteral("UJIAN"));
    bell(QStringLiteral("REGULER"), QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    bell(QStringLiteral("UJIAN"), QStringLiteral("SENIN"), QStringLiteral("07:30:00"));
    range(monday, monday, QStringLiteral("UJIAN"));
    range(monday.addDays(1), monday.addDays(1), QStringLiteral("LIBUR"));
    // One range uses a timetable that exists and rings that Monday, and the other is a LIBUR day.
    // No calendar problem or note is expected, and the Ok finding counts both ranges.
    const CheckReport report = check(monday);
    EXPECT_TRUE(findings(report, CheckFinding::Kind::Problem).isEmpty());
    EXPECT_TRUE(findings(report, CheckFinding::Kind::Note).isEmpty());
    EXPECT_TRUE(findings(report, CheckFinding::Kind::Ok)
                    .contains("Kalender berisi 2 rentang tanggal; jadwal yang dipakainya ada dan berisi bel."));
}

} // namespace
