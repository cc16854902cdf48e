#include "store/DatabaseError.h"
#include "store/DayNames.h"
#include "store/TimeText.h"
#include "support/EngineTestProgram.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

class ScheduleStatementsTest : public ::testing::Test
{
protected:
    void SetUp() override { program.openSchedule(); }
    ScheduleStatements statements() { return program.connection.statements(); }
    QStringList ids(QueryResult result)
    {
        QStringList out;
        for (; !result.atEnd(); result.moveNext())
            out << result.value(QStringLiteral("id"));
        return out;
    }
    void insert(const QString& day, const QString& time, const QString& sound = QStringLiteral("/s.wav"),
                const QString& description = QStringLiteral("X"))
    {
        statements().entryInsert({day, time, sound, description, DayNames::number(day)});
    }
    QStringList allIds() { return ids(statements().fullListing()); }

    EngineTestProgram program;
};

TEST_F(ScheduleStatementsTest, InsertsNumberConsecutivelyAndReuseTheHighestDeletedNumber)
{
    int highest = 0;
    for (const QString& id : allIds())
        highest = std::max(highest, id.toInt());
    ASSERT_GT(highest, 0);

    for (const QString& day : {QStringLiteral("SENIN"), QStringLiteral("RABU"), QStringLiteral("MINGGU")})
        insert(day, QStringLiteral("23:59:00"));
    QueryResult added = statements().dayAndTimeLookup(QStringLiteral("%"), QStringLiteral("23:59:00"));
    QStringList days, numbers, dayNumbers;
    for (; !added.atEnd(); added.moveNext()) {
        days << added.value(QStringLiteral("Hari"));
        numbers << added.value(QStringLiteral("id"));
        dayNumbers << added.value(QStringLiteral("IDHR"));
    }
    EXPECT_EQ(days, QStringList({"SENIN", "RABU", "MINGGU"}));
    EXPECT_EQ(numbers,
              QStringList({QString::number(highest + 1), QString::number(highest + 2), QString::number(highest + 3)}));
    EXPECT_EQ(dayNumbers, QStringList({"1", "3", "7"}));

    statements().entryDelete(QString::number(highest + 3));
    insert(QStringLiteral("SABTU"), QStringLiteral("23:58:00"));
    QueryResult reused = statements().entryFetch(QString::number(highest + 3));
    ASSERT_FALSE(reused.atEnd());
    EXPECT_EQ(reused.value(QStringLiteral("Hari")), "SABTU");
}

TEST_F(ScheduleStatementsTest, FullDeleteKeepsTheReservedRowAndTheNextInsertGetsOne)
{
    statements().fullDelete();
    EXPECT_EQ(statements().fullListing().rowCount(), 0);
    // The reserved row is still there, outside the schedule.
    EXPECT_EQ(program.connection.statements().entryFetch(QStringLiteral("0")).rowCount(), 1);

    insert(QStringLiteral("SELASA"), QStringLiteral("07:00:00"));
    EXPECT_EQ(allIds(), QStringList({"1"}));
}

TEST_F(ScheduleStatementsTest, LookupIgnoresCaseOfTheDayWhileListingAndDayDeleteCompareExactly)
{
    statements().fullDelete();
    insert(QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    statements().entryInsert({QStringLiteral("Senin"), QStringLiteral("07:00:00"), {}, {}, 1}); // mixed case row

    for (const QString& regional : {QStringLiteral("Senin"), QStringLiteral("SENIN"), QStringLiteral("senin")})
        EXPECT_EQ(statements().dayAndTimeLookup(regional, QStringLiteral("07:00:00")).rowCount(), 2)
            << regional.toStdString();
    EXPECT_EQ(statements().dayAndTimeLookup(QStringLiteral("Senin"), QStringLiteral("07:00:01")).rowCount(), 0);
    EXPECT_EQ(statements().dayAndTimeLookup(QStringLiteral("Sen"), QStringLiteral("07:00:00")).rowCount(), 0);

    EXPECT_EQ(statements().dayListing(QStringLiteral("SENIN")).rowCount(), 1);
    statements().dayDelete(QStringLiteral("SENIN"));
    EXPECT_EQ(ids(statements().fullListing()), QStringList({"2"})); // only the mixed-case row is left
}

TEST_F(ScheduleStatementsTest, TwoEntriesInOneSecondAreBothStoredAndReturnedInInsertOrder)
{
    statements().fullDelete();
    insert(QStringLiteral("KAMIS"), QStringLiteral("10:00:00"), QStringLiteral("/first.wav"));
    insert(QStringLiteral("KAMIS"), QStringLiteral("10:00:00"), QStringLiteral("/second.wav"));
    QueryResult found = statements().dayAndTimeLookup(QStringLiteral("Kamis"), QStringLiteral("10:00:00"));
    ASSERT_EQ(found.rowCount(), 2);
    EXPECT_EQ(found.value(QStringLiteral("data")), "/first.wav");
    EXPECT_EQ(statements().dayListing(QStringLiteral("KAMIS")).rowCount(), 2);
}

TEST_F(ScheduleStatementsTest, ListingsSortByTimeAndByDayNumberThenTime)
{
    statements().fullDelete();
    insert(QStringLiteral("RABU"), QStringLiteral("12:00:00"));
    insert(QStringLiteral("SENIN"), QStringLiteral("13:00:00"));
    insert(QStringLiteral("RABU"), QStringLiteral("07:00:00"));
    insert(QStringLiteral("SENIN"), QStringLiteral("06:00:00"));
    EXPECT_EQ(ids(statements().dayListing(QStringLiteral("RABU"))), QStringList({"3", "1"}));
    EXPECT_EQ(ids(statements().fullListing()), QStringList({"4", "2", "3", "1"}));
}

TEST_F(ScheduleStatementsTest, UpdateChangesTimeSoundAndDescriptionOnly)
{
    statements().fullDelete();
    insert(QStringLiteral("JUMAT"), QStringLiteral("07:00:00"), QStringLiteral("/a.wav"), QStringLiteral("MASUK"));
    statements().entryUpdate(QStringLiteral("1"), QStringLiteral("07:30:00"), QStringLiteral("/b.mp3"),
                             QStringLiteral("PULANG"));
    QueryResult row = statements().entryFetch(QStringLiteral("1"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(QStringLiteral("Hari")), "JUMAT");
    EXPECT_EQ(row.value(QStringLiteral("Jam")), "07:30:00");
    EXPECT_EQ(row.value(QStringLiteral("Data")), "/b.mp3");
    EXPECT_EQ(row.value(QStringLiteral("Ket")), "PULANG");
    EXPECT_EQ(row.value(QStringLiteral("idHr")), "5");
    EXPECT_EQ(row.value(QStringLiteral("id")), "1");
}

TEST_F(ScheduleStatementsTest, AwkwardTextsAreStoredExactlyAsTyped)
{
    const QStringList texts = {QStringLiteral("JUM'AT PAGI"), QStringLiteral("100% \"siap\"; DROP TABLE Data; --"),
                               QStringLiteral("ÉLÈVE — ujian ✓ 日本"), QStringLiteral("  spasi di tepi  "),
                               QStringLiteral("/home/guru/Bel Sekolah/it's 50%.mp3")};
    statements().fullDelete();
    for (const QString& text : texts)
        insert(QStringLiteral("SABTU"), QStringLiteral("08:00:00"), text, text);
    QueryResult rows = statements().dayListing(QStringLiteral("SABTU"));
    QStringList sounds, descriptions;
    for (; !rows.atEnd(); rows.moveNext()) {
        sounds << rows.value(QStringLiteral("Data"));
        descriptions << rows.value(QStringLiteral("Ket"));
    }
    EXPECT_EQ(sounds, texts);
    EXPECT_EQ(descriptions, texts);

    statements().entryUpdate(QStringLiteral("1"), QStringLiteral("08:00:00"), texts[1], texts[0]);
    EXPECT_EQ(statements().entryFetch(QStringLiteral("1")).value(QStringLiteral("Ket")), texts[0]);
    // A day name with an apostrophe is just a name that matches nothing.
    EXPECT_EQ(statements().dayAndTimeLookup(QStringLiteral("Jum'at"), QStringLiteral("08:00:00")).rowCount(), 0);
}

TEST(QueryResultTest, ReportsPositionAndReadsColumnsWithoutRegardToCase)
{
    QueryResult empty({QStringLiteral("id")}, {});
    EXPECT_TRUE(empty.atStart());
    EXPECT_TRUE(empty.atEnd());
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_THROW(empty.value(QStringLiteral("id")), DatabaseError);

    QueryResult two({QStringLiteral("idHr"), QStringLiteral("id")}, {{"1", "7"}, {"2", "8"}});
    EXPECT_FALSE(two.atStart());
    EXPECT_EQ(two.value(QStringLiteral("idhr")), "1");
    two.moveNext();
    EXPECT_EQ(two.value(QStringLiteral("ID")), "8");
    two.moveNext();
    EXPECT_TRUE(two.atEnd());
    EXPECT_THROW(two.value(QStringLiteral("id")), DatabaseError);
    two.moveFirst();
    EXPECT_EQ(two.value(QStringLiteral("id")), "7");
    EXPECT_THROW(two.value(QStringLiteral("nope")), DatabaseError);
}

TEST(DatabaseOpenTest, RefusesMissingFoldersAndForeignFilesWithoutTouchingThem)
{
    EngineTestProgram program(false);
    const QString path = program.databasePath();
    EXPECT_THROW(Database::openExisting(path), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(path)) << "opening must never create the file";

    QDir().mkpath(path);
    EXPECT_THROW(Database::openExisting(path), DatabaseError);
    QDir().rmdir(path);

    for (const QByteArray& content : {QByteArray(), QByteArray("Jadwal bel, bukan database\n")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        try {
            Database::openExisting(path);
            ADD_FAILURE() << "opened a file that is no schedule";
        } catch (const DatabaseError& error) {
            EXPECT_NE(error.number(), 0);
            EXPECT_FALSE(error.description().isEmpty());
        }
        QFile check(path);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), content) << "the file must be left untouched";
    }
}

TEST(DatabaseTest, RejectedStatementRaisesSqliteNumberAndMessage)
{
    EngineTestProgram program;
    auto database = Database::openExisting(program.databasePath());
    try {
        database->query(QStringLiteral("SELECT * FROM Tidak"));
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.number(), 1);
        EXPECT_EQ(error.description(), "no such table: Tidak");
    }
}

TEST(DatabaseTest, AMomentaryLockByAnotherProgramIsWaitedForALongOneReported)
{
    EngineTestProgram program;
    program.openSchedule();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(program.databasePath().toUtf8().constData(), &other), SQLITE_OK);
    const auto lookup = [&] {
        return program.connection.statements().dayAndTimeLookup(QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    };

    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(lookup().rowCount(), 1) << "a lock of 100 ms costs no bell";
    release.join();

    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        lookup();
        ADD_FAILURE() << "a lock held on must be reported";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.number(), SQLITE_BUSY);
        EXPECT_EQ(error.description(), "database is locked");
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(lookup().rowCount(), 1);
}

TEST(ShippedScheduleTest, HoldsASchoolWeekWithAReservedRow)
{
    EngineTestProgram program;
    program.openSchedule();
    ScheduleStatements statements = program.connection.statements();
    for (int day = 1; day <= 6; ++day) {
        QueryResult listing = statements.dayListing(DayNames::name(day));
        EXPECT_GE(listing.rowCount(), 8) << day;
        for (; !listing.atEnd(); listing.moveNext()) {
            EXPECT_EQ(listing.value(QStringLiteral("idHr")), QString::number(day));
            const QString description = listing.value(QStringLiteral("Ket"));
            EXPECT_EQ(description, description.toUpper());
            // Named inside the program folder, so the week rings wherever the folder lies.
            const QString sound = listing.value(QStringLiteral("Data"));
            EXPECT_TRUE(sound.startsWith(QStringLiteral("Sound/")) && sound.endsWith(QStringLiteral(".mp3")))
                << sound.toStdString();
            EXPECT_TRUE(
                QFileInfo(
                    ProgramFolder(QFileInfo(EngineTestProgram::shippedSchedule()).absolutePath()).soundPath(sound))
                    .isFile())
                << sound.toStdString();
        }
    }
    EXPECT_LT(statements.dayListing(QStringLiteral("JUMAT")).rowCount(),
              statements.dayListing(QStringLiteral("SELASA")).rowCount());
    EXPECT_EQ(statements.dayListing(QStringLiteral("MINGGU")).rowCount(), 0);
    EXPECT_EQ(statements.entryFetch(QStringLiteral("0")).rowCount(), 1);
}

TEST(TimeTextTest, PadsEveryPartToTwoDigits)
{
    EXPECT_EQ(TimeText::from(9, 5, 7), "09:05:07");
    EXPECT_EQ(TimeText::from(QTime(23, 59, 59)), "23:59:59");
    EXPECT_EQ(TimeText::from(QTime(0, 0, 0)), "00:00:00");
}

TEST(DayNamesTest, NumbersFollowTheWeekFromMonday)
{
    EXPECT_EQ(DayNames::name(1), "SENIN");
    EXPECT_EQ(DayNames::name(7), "MINGGU");
    EXPECT_EQ(DayNames::name(0), "");
    EXPECT_EQ(DayNames::number(QStringLiteral("JUMAT")), 5);
    EXPECT_EQ(DayNames::number(QStringLiteral("Jumat")), 0);
}

} // namespace
