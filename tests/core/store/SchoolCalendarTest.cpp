#include "store/SchoolCalendar.h"

#include "store/DatabaseError.h"
#include "support/EngineTestProgram.h"

#include <gtest/gtest.h>

namespace {

QDate day(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

CalendarRange range(qint64 id, const char* first, const char* last, const char* timetable, const char* note = "")
{
    return {id, day(first), day(last), QString::fromUtf8(timetable), QString::fromUtf8(note)};
}

// Overlapping ranges: the shortest covering a date wins, then the one added last.
TEST(SchoolCalendarChoiceTest, ShortestRangeWinsThenTheOneAddedLast)
{
    const QList<CalendarRange> plan{
        range(1, "2027-02-08", "2027-03-09", "RAMADAN"),
        range(2, "2027-02-20", "2027-02-20", "LIBUR", "Hari Guru"),
        range(3, "2027-03-01", "2027-03-05", "UJIAN"),
        range(4, "2027-03-03", "2027-03-07", "LIBUR", "Cuti bersama"), // as long as 3, added later
        range(5, "2026-12-28", "2027-01-02", "LIBUR", "Libur semester"),
        range(6, "2028-02-29", "2028-02-29", "UPACARA"),
        range(7, "2028-02-01", "2028-03-31", "UJIAN"),
    };
    struct Case
    {
        const char* date;
        const char* timetable;
        qint64 rangeId;
        const char* note;
    };
    const Case cases[] = {
        {"2027-02-07", "REGULER", 0, ""},             // the day before a range
        {"2027-02-08", "RAMADAN", 1, ""},             // its first day
        {"2027-02-20", "LIBUR", 2, "Hari Guru"},      // one day inside a month: the shorter wins
        {"2027-03-02", "UJIAN", 3, ""},               // shorter than Ramadan
        {"2027-03-04", "LIBUR", 4, "Cuti bersama"},   // as long as the exam week, added after it
        {"2027-03-07", "LIBUR", 4, "Cuti bersama"},   // the last day of a range still counts
        {"2027-03-09", "RAMADAN", 1, ""},             // a range that ends today
        {"2027-03-10", "REGULER", 0, ""},             // and the day after
        {"2026-12-31", "LIBUR", 5, "Libur semester"}, // across the new year
        {"2027-01-01", "LIBUR", 5, "Libur semester"},
        {"2027-01-03", "REGULER", 0, ""},
        {"2028-02-29", "UPACARA", 6, ""}, // a leap day inside a longer range
        {"2028-02-28", "UJIAN", 7, ""},
        {"2028-03-01", "UJIAN", 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const DayChoice choice = SchoolCalendar::choose(plan, day(c.date));
        EXPECT_EQ(choice.timetable, QString::fromLatin1(c.timetable));
        EXPECT_EQ(choice.rangeId, c.rangeId);
        EXPECT_EQ(choice.note, QString::fromUtf8(c.note));
        EXPECT_EQ(choice.isHoliday(), choice.timetable == CalendarRange::kHoliday);
    }
    // The list's order is the order added, whatever the ids.
    QList<CalendarRange> reversed{range(9, "2027-03-01", "2027-03-05", "B"), range(8, "2027-03-01", "2027-03-05", "A")};
    EXPECT_EQ(SchoolCalendar::choose(reversed, day("2027-03-03")).timetable, "A");
}

class SchoolCalendarStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { program.openSchedule(); }
    SchoolCalendar calendar() { return program.connection.calendar(); }
    EngineTestProgram program;
};

TEST_F(SchoolCalendarStoreTest, KeepsRangesInTheOrderAddedAndChangesAndRemovesThem)
{
    const qint64 first = calendar().add(range(0, "2027-02-08", "2027-03-09", " ramadan ", " Puasa "));
    const qint64 second = calendar().add(range(0, "2027-03-03", "2027-03-03", "libur", "Nyepi"));
    EXPECT_LT(first, second);
    QList<CalendarRange> stored = calendar().list();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0], range(first, "2027-02-08", "2027-03-09", "RAMADAN", "Puasa"));
    EXPECT_EQ(stored[1], range(second, "2027-03-03", "2027-03-03", "LIBUR", "Nyepi"));
    EXPECT_TRUE(stored[1].isHoliday());

    calendar().change(range(first, "2027-02-09", "2027-03-10", "Ujian", "Ganti"));
    calendar().remove(second);
    stored = calendar().list();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0], range(first, "2027-02-09", "2027-03-10", "UJIAN", "Ganti"));

    // A range added after a removal still comes last.
    const qint64 third = calendar().add(range(0, "2027-01-01", "2027-01-01", "LIBUR", "Tahun Baru"));
    EXPECT_GT(third, first);
    EXPECT_EQ(calendar().list().last().id, third);
}

TEST_F(SchoolCalendarStoreTest, AddEachStoresAllOrNothing)
{
    calendar().add(range(0, "2027-01-01", "2027-01-01", "LIBUR", "Tahun Baru"));
    const QList<CalendarRange> withABadOne{range(0, "2027-05-01", "2027-05-01", "LIBUR", "Hari Buruh"),
                                           range(0, "2027-06-10", "2027-06-01", "LIBUR", "terbalik")};
    EXPECT_THROW(calendar().addEach(withABadOne), DatabaseError);
    EXPECT_EQ(calendar().list().size(), 1);

    const QList<qint64> ids = calendar().addEach({withABadOne[0], range(0, "2027-06-01", "2027-06-10", "LIBUR")});
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(calendar().list().size(), 3);
    EXPECT_EQ(calendar().list().at(2).id, ids[1]);
}

TEST_F(SchoolCalendarStoreTest, RefusesRangesThatSayNothingClear)
{
    const CalendarRange refused[] = {
        range(0, "2027-06-10", "2027-06-01", "LIBUR"), // ends before it starts
        {0, QDate(), day("2027-06-01"), QStringLiteral("LIBUR"), QString()},
        range(0, "2027-06-01", "2027-06-01", "  "), // what the days are is missing
    };
    for (const CalendarRange& bad : refused) {
        EXPECT_FALSE(SchoolCalendar::problemWith(bad).isEmpty());
        EXPECT_THROW(calendar().add(bad), DatabaseError);
    }
    EXPECT_TRUE(calendar().list().isEmpty());
}

// A range naming a timetable that does not exist (deleted, or from another
// computer) rings the regular week and says which name was missing.
TEST_F(SchoolCalendarStoreTest, ARangeNamingNoTimetableRingsTheRegularWeek)
{
    ASSERT_EQ(program.connection.timetableNames().create(QStringLiteral("UJIAN")), TimetableNames::Problem::None);
    calendar().add(range(0, "2027-03-01", "2027-03-31", "UJIAN"));
    calendar().add(range(0, "2027-03-10", "2027-03-12", "RAMADAN"));
    calendar().add(range(0, "2027-03-20", "2027-03-20", "LIBUR", "Nyepi"));

    const DayChoice exam = calendar().chooseFor(day("2027-03-02"));
    EXPECT_EQ(exam.timetable, "UJIAN");
    EXPECT_TRUE(exam.missingTimetable.isEmpty());
    const DayChoice missing = calendar().chooseFor(day("2027-03-11"));
    EXPECT_EQ(missing.timetable, CalendarRange::kRegular);
    EXPECT_EQ(missing.missingTimetable, "RAMADAN");
    EXPECT_NE(missing.rangeId, 0);
    EXPECT_TRUE(calendar().chooseFor(day("2027-03-20")).isHoliday());
    // Several dates on one read of the ranges decide each as alone (the bell reads a day and the next).
    const QList<QDate> dates{day("2027-02-28"), day("2027-03-01"), day("2027-03-02"), day("2027-03-11"),
                             day("2027-03-12"), day("2027-03-13"), day("2027-03-20"), day("2027-03-21")};
    const QList<DayChoice> together = calendar().chooseFor(dates);
    ASSERT_EQ(together.size(), dates.size());
    for (qsizetype i = 0; i < dates.size(); ++i)
        EXPECT_EQ(together[i], calendar().chooseFor(dates[i])) << dates[i].toString(Qt::ISODate).toStdString();

    ASSERT_EQ(program.connection.timetableNames().remove(QStringLiteral("UJIAN")), TimetableNames::Problem::None);
    EXPECT_EQ(calendar().chooseFor(day("2027-03-02")).missingTimetable, "UJIAN");
    EXPECT_EQ(calendar().list().size(), 3); // the ranges stay
}

} // namespace
