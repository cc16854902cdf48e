/*
 * Tests the Timetable statements on the schedule an EngineTestProgram provides. They cover id
 * numbering and the reserved row 0, case handling in lookups versus exact day listing and
 * deletion, sort order, which columns a change touches, ids wider than 32 bits and ids that are
 * not numbers, and awkward texts. Further tests cover QueryResult, opening and error reporting of
 * Database, waiting on another program's lock, the contents of the shipped schedule, TimeText and
 * DayNames. Each fixture test opens the schedule in SetUp and fetches a fresh Timetable from
 * program.connection for every call.
 */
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
    Timetable timetable() { return program.connection.timetable(); }
    // Ids become strings so that lists compare and print readably.
    static QStringList ids(const QList<BellEntry>& entries)
    {
        QStringList out;
        for (const BellEntry& entry : entries)
            out << QString::number(entry.id);
        return out;
    }
    // The entries the regional day name rings at one second, first the one that rings.
    QList<BellEntry> lookup(const QString& regional, const QString& time)
    {
        QList<BellEntry> found;
        // Entries keep the order ringingOn gives, and the time must match exactly, so 07:00:01
        // does not match 07:00:00.
        for (const BellEntry& entry : timetable().ringingOn(regional)) {
            if (entry.time == time)
                found << entry;
        }
        return found;
    }
    void insert(const QString& day, const QString& time, const QString& sound = QStringLiteral("/s.wav"),
                const QString& description = QStringLiteral("X"))
    {
        // The day number comes from DayNames::number, e.g. RABU gives 3. A name whose case differs
        // gives 0.
        timetable().add({day, time, sound, description, DayNames::number(day)});
    }
    QStringList allIds() { return ids(timetable().listAll()); }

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
    QStringList days, numbers, dayNumbers;
    // The regional name % finds entries of every day here, so all three additions come back.
    for (const BellEntry& added : lookup(QStringLiteral("%"), QStringLiteral("23:59:00"))) {
        days << added.day;
        numbers << QString::number(added.id);
        dayNumbers << QString::number(added.dayNumber);
    }
    EXPECT_EQ(days, QStringList({"SENIN", "RABU", "MINGGU"}));
    EXPECT_EQ(numbers,
              QStringList({QString::number(highest + 1), QString::number(highest + 2), QString::number(highest + 3)}));
    EXPECT_EQ(dayNumbers, QStringList({"1", "3", "7"}));

    timetable().remove(highest + 3);
    insert(QStringLiteral("SABTU"), QStringLiteral("23:58:00"));
    // With highest + 3 removed, highest + 2 is the largest id again, so the next insert takes
    // highest + 3 once more.
    const std::optional<BellEntry> reused = timetable().entry(highest + 3);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->day, "SABTU");
}

TEST_F(ScheduleStatementsTest, FullDeleteKeepsTheReservedRowAndTheNextInsertGetsOne)
{
    timetable().removeAll();
    EXPECT_EQ(timetable().listAll().size(), 0);
    // The reserved row is still there, outside the schedule.
    EXPECT_TRUE(program.connection.timetable().entry(0));

    insert(QStringLiteral("SELASA"), QStringLiteral("07:00:00"));
    // Only row 0 is left, so the first insert gets id 1.
    EXPECT_EQ(allIds(), QStringList({"1"}));
}

TEST_F(ScheduleStatementsTest, LookupIgnoresCaseOfTheDayWhileListingAndDayDeleteCompareExactly)
{
    timetable().removeAll();
    insert(QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    timetable().add({QStringLiteral("Senin"), QStringLiteral("07:00:00"), {}, {}, 1}); // mixed case row

    // ringingOn ignores case, so all three spellings find both the SENIN row and the Senin row.
    for (const QString& regional : {QStringLiteral("Senin"), QStringLiteral("SENIN"), QStringLiteral("senin")})
        EXPECT_EQ(lookup(regional, QStringLiteral("07:00:00")).size(), 2) << regional.toStdString();
    EXPECT_EQ(lookup(QStringLiteral("Senin"), QStringLiteral("07:00:01")).size(), 0);
    // A day prefix such as Sen matches nothing.
    EXPECT_EQ(lookup(QStringLiteral("Sen"), QStringLiteral("07:00:00")).size(), 0);

    // listDay and removeDay compare exactly, so they touch the SENIN row (id 1) and leave the
    // Senin row (id 2).
    EXPECT_EQ(timetable().listDay(QStringLiteral("SENIN")).size(), 1);
    timetable().removeDay(QStringLiteral("SENIN"));
    EXPECT_EQ(ids(timetable().listAll()), QStringList({"2"})); // only the mixed-case row is left
}

TEST_F(ScheduleStatementsTest, TwoEntriesInOneSecondAreBothStoredAndReturnedInInsertOrder)
{
    timetable().removeAll();
    insert(QStringLiteral("KAMIS"), QStringLiteral("10:00:00"), QStringLiteral("/first.wav"));
    insert(QStringLiteral("KAMIS"), QStringLiteral("10:00:00"), QStringLiteral("/second.wav"));
    // Both rows at the same second come back, the earlier insert first.
    const QList<BellEntry> found = lookup(QStringLiteral("Kamis"), QStringLiteral("10:00:00"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.first().sound, "/first.wav");
    EXPECT_EQ(timetable().listDay(QStringLiteral("KAMIS")).size(), 2);
}

TEST_F(ScheduleStatementsTest, ListingsSortByTimeAndByDayNumberThenTime)
{
    timetable().removeAll();
    insert(QStringLiteral("RABU"), QStringLiteral("12:00:00"));
    insert(QStringLiteral("SENIN"), QStringLiteral("13:00:00"));
    insert(QStringLiteral("RABU"), QStringLiteral("07:00:00"));
    insert(QStringLiteral("SENIN"), QStringLiteral("06:00:00"));
    // Ids run 1 RABU 12:00, 2 SENIN 13:00, 3 RABU 07:00, 4 SENIN 06:00. RABU sorted by time gives
    // 3, 1. All entries by day number, then time, give 4, 2, 3, 1.
    EXPECT_EQ(ids(timetable().listDay(QStringLiteral("RABU"))), QStringList({"3", "1"}));
    EXPECT_EQ(ids(timetable().listAll()), QStringList({"4", "2", "3", "1"}));
}

TEST_F(ScheduleStatementsTest, UpdateChangesTimeSoundAndDescriptionOnly)
{
    timetable().removeAll();
    insert(QStringLiteral("JUMAT"), QStringLiteral("07:00:00"), QStringLiteral("/a.wav"), QStringLiteral("MASUK"));
    // The day and its number stay as stored, whatever the changed entry says.
    timetable().change({QStringLiteral("SENIN"), QStringLiteral("07:30:00"), QStringLiteral("/b.mp3"),
                        QStringLiteral("PULANG"), 1, 1});
    const std::optional<BellEntry> row = timetable().entry(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->day, "JUMAT");
    EXPECT_EQ(row->time, "07:30:00");
    EXPECT_EQ(row->sound, "/b.mp3");
    EXPECT_EQ(row->note, "PULANG");
    // The stored JUMAT and 5 stay, even though the change said SENIN and 1.
    EXPECT_EQ(row->dayNumber, 5);
    EXPECT_EQ(row->id, 1);
}

TEST_F(ScheduleStatementsTest, AnEntryReadsBackAsStoredAndIsChangedAndRemovedByANumberPast32Bits)
{
    timetable().removeAll();
    // Numbered by another program past 2^31; the entry added next follows it.
    Database::openExisting(program.databasePath())
        ->execute(QStringLiteral("INSERT INTO Data VALUES ('RABU', '06:00:00', '', 'LAIN', 3, 3000000000)"));
    const BellEntry typed{QStringLiteral("RABU"), QStringLiteral("07:15:00"), QStringLiteral("/bel/it's \"50%\".mp3"),
                          QStringLiteral("UJIAN \"AKHIR\" KELAS 'A'"), 3};
    timetable().add(typed);
    BellEntry expected = typed;
    // The next id follows the highest one: 3000000001.
    expected.id = 3000000001;
    ASSERT_TRUE(timetable().entry(3000000001));
    EXPECT_EQ(*timetable().entry(3000000001), expected);
    // Every read gives the same value.
    EXPECT_EQ(timetable().listDay(QStringLiteral("RABU")).last(), expected);
    EXPECT_EQ(timetable().listAll().last(), expected);
    // All four read paths must give back the same entry, quotes and percent signs included.
    EXPECT_EQ(timetable().ringingOn(QStringLiteral("Rabu")).last(), expected);

    expected.time = QStringLiteral("07:20:00");
    expected.note = QStringLiteral("\"DIUBAH\"");
    timetable().change(expected);
    EXPECT_EQ(timetable().entry(3000000001), expected);
    timetable().remove(3000000001);
    EXPECT_FALSE(timetable().entry(3000000001));
    // Removing 3000000001 leaves 3000000000, which sits just beside it.
    ASSERT_TRUE(timetable().entry(3000000000)) << "only the numbered entry goes";
    EXPECT_EQ(timetable().entry(3000000000)->note, "LAIN");
}

TEST_F(ScheduleStatementsTest, AnIdThatIsNoNumberIsListedButNeverAddressed)
{
    timetable().removeAll();
    insert(QStringLiteral("KAMIS"), QStringLiteral("07:00:00"));
    Database::openExisting(program.databasePath())
        ->execute(QStringLiteral("INSERT INTO Data VALUES ('KAMIS', '08:00:00', '', 'TEKS', 4, 'x')"));
    const QList<BellEntry> listed = timetable().listDay(QStringLiteral("KAMIS"));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_FALSE(listed[1].isNumbered());
    EXPECT_FALSE(timetable().entry(BellEntry::kUnnumbered));
    // Removing and changing through the unnumbered entry must leave both rows as they were.
    timetable().remove(listed[1].id);
    timetable().change(listed[1]);
    EXPECT_EQ(timetable().listDay(QStringLiteral("KAMIS")), listed) << "nothing changed or removed";
}

TEST_F(ScheduleStatementsTest, AwkwardTextsAreStoredExactlyAsTyped)
{
    // The texts include apostrophes, quotes, percent signs, SQL-like text, non-ASCII characters
    // and edge spaces. Each must be stored unchanged.
    const QStringList texts = {QStringLiteral("JUM'AT PAGI"), QStringLiteral("100% \"siap\"; DROP TABLE Data; --"),
                               QStringLiteral("ÉLÈVE — ujian ✓ 日本"), QStringLiteral("  spasi di tepi  "),
                               QStringLiteral("/home/guru/Bel Sekolah/it's 50%.mp3")};
    timetable().removeAll();
    for (const QString& text : texts)
        insert(QStringLiteral("SABTU"), QStringLiteral("08:00:00"), text, text);
    QStringList sounds, descriptions;
    for (const BellEntry& row : timetable().listDay(QStringLiteral("SABTU"))) {
        sounds << row.sound;
        descriptions << row.note;
    }
    EXPECT_EQ(sounds, texts);
    EXPECT_EQ(descriptions, texts);

    // This changes id 1, which is the first text's row, and gives it the second text as its sound
    // and the first as its note.
    timetable().change({QStringLiteral("SABTU"), QStringLiteral("08:00:00"), texts[1], texts[0], 6, 1});
    ASSERT_TRUE(timetable().entry(1));
    EXPECT_EQ(timetable().entry(1)->note, texts[0]);
    // A day name with an apostrophe is just a name that matches nothing.
    EXPECT_EQ(lookup(QStringLiteral("Jum'at"), QStringLiteral("08:00:00")).size(), 0);
}

TEST(QueryResultTest, ReportsPositionAndReadsColumnsWithoutRegardToCase)
{
    // An empty result is both at start and at end, and reading a value from it throws.
    QueryResult empty({QStringLiteral("id")}, {});
    EXPECT_TRUE(empty.atStart());
    EXPECT_TRUE(empty.atEnd());
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_THROW(empty.value(QStringLiteral("id")), DatabaseError);

    QueryResult two({QStringLiteral("idHr"), QStringLiteral("id")}, {{"1", "7"}, {"2", "8"}});
    // With rows, atStart is false while on the first row. Column names match in any case.
    EXPECT_FALSE(two.atStart());
    EXPECT_EQ(two.value(QStringLiteral("idhr")), "1");
    two.moveNext();
    EXPECT_EQ(two.value(QStringLiteral("ID")), "8");
    two.moveNext();
    EXPECT_TRUE(two.atEnd());
    // Reading past the last row throws, moveFirst returns to row one, and an unknown column
    // throws.
    EXPECT_THROW(two.value(QStringLiteral("id")), DatabaseError);
    two.moveFirst();
    EXPECT_EQ(two.value(QStringLiteral("id")), "7");
    EXPECT_THROW(two.value(QStringLiteral("nope")), DatabaseError);
}

TEST(DatabaseOpenTest, RefusesMissingFoldersAndForeignFilesWithoutTouchingThem)
{
    EngineTestProgram program(false);
    const QString path = program.databasePath();
    // A missing file is refused and is not created.
    EXPECT_THROW(Database::openExisting(path), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(path)) << "opening must never create the file";

    // A folder at the path is refused too, then removed so the loop can write a file there.
    QDir().mkpath(path);
    EXPECT_THROW(Database::openExisting(path), DatabaseError);
    QDir().rmdir(path);

    // An empty file and a plain text file are both refused with a nonzero number and a message,
    // and their bytes stay unchanged.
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
        // Number 1 is SQLITE_ERROR, and the message is SQLite's own text.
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
    // A listing waits for a lock as every read of the windows does.
    const auto lookup = [&] {
        QList<BellEntry> found;
        for (const BellEntry& entry : program.connection.timetable().listDay(QStringLiteral("SENIN"))) {
            if (entry.time == QLatin1String("07:00:00"))
                found << entry;
        }
        return found;
    };

    // The other connection holds an exclusive lock, and a thread commits it after 100 ms. The
    // listing must wait for that commit instead of failing.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(lookup().size(), 1) << "a lock of 100 ms costs no bell";
    release.join();

    // This time the lock is held for good, so the listing must throw SQLITE_BUSY and not wait
    // forever.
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
    // Once the lock is committed and the connection closed, reads work again.
    EXPECT_EQ(lookup().size(), 1);
}

TEST(ShippedScheduleTest, HoldsASchoolWeekWithAReservedRow)
{
    EngineTestProgram program;
    program.openSchedule();
    Timetable timetable = program.connection.timetable();
    for (int day = 1; day <= 6; ++day) {
        const QList<BellEntry> listing = timetable.listDay(DayNames::name(day));
        EXPECT_GE(listing.size(), 8) << day;
        for (const BellEntry& entry : listing) {
            EXPECT_EQ(entry.dayNumber, day);
            const QString description = entry.note;
            EXPECT_EQ(description, description.toUpper());
            // Named inside the program folder, so the week rings wherever the folder lies.
            const QString sound = entry.sound;
            EXPECT_TRUE(sound.startsWith(QStringLiteral("Sound/")) && sound.endsWith(QStringLiteral(".mp3")))
                << sound.toStdString();
            EXPECT_TRUE(
                QFileInfo(
                    ProgramFolder(QFileInfo(EngineTestProgram::shippedSchedule()).absolutePath()).soundPath(sound))
                    .isFile())
                << sound.toStdString();
        }
    }
    // Friday has fewer bells than Tuesday, Sunday has none, and the reserved row 0 exists.
    EXPECT_LT(timetable.listDay(QStringLiteral("JUMAT")).size(), timetable.listDay(QStringLiteral("SELASA")).size());
    EXPECT_EQ(timetable.listDay(QStringLiteral("MINGGU")).size(), 0);
    EXPECT_TRUE(timetable.entry(0));
}

TEST(TimeTextTest, PadsEveryPartToTwoDigits)
{
    // Each part is zero-padded to two digits: 9, 5, 7 give 09:05:07.
    EXPECT_EQ(TimeText::from(9, 5, 7), "09:05:07");
    EXPECT_EQ(TimeText::from(QTime(23, 59, 59)), "23:59:59");
    EXPECT_EQ(TimeText::from(QTime(0, 0, 0)), "00:00:00");
}

TEST(DayNamesTest, NumbersFollowTheWeekFromMonday)
{
    EXPECT_EQ(DayNames::name(1), "SENIN");
    EXPECT_EQ(DayNames::name(7), "MINGGU");
    // Day 0 has no name. number() compares exactly, so Jumat gives 0 while JUMAT gives 5.
    EXPECT_EQ(DayNames::name(0), "");
    EXPECT_EQ(DayNames::number(QStringLiteral("JUMAT")), 5);
    EXPECT_EQ(DayNames::number(QStringLiteral("Jumat")), 0);
}

} // namespace
