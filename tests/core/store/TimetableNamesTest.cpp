/*
 * Tests the named timetables of a schedule: names are checked, trimmed and kept upper-case; each
 * timetable keeps its own bell entries; whole timetables are copied, renamed and removed, and the
 * calendar follows a rename. The fixture opens a schedule through EngineTestProgram and asks the
 * connection for a TimetableNames or Timetable handle on each use. The compatibility tests open a
 * file with no timetables or calendar, read-write and read-only, and compare its bytes before and
 * after. They also check that a file with plans still verifies, gives the same regular Monday when
 * table Data is read directly through sqlite, and keeps its plans through a whole-file copy.
 */
#include "store/TimetableNames.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/ScheduleFile.h"
#include "support/EngineTestProgram.h"
#include "support/TestFiles.h"

#include <QDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using Problem = TimetableNames::Problem;

class TimetableNamesTest : public ::testing::Test
{
protected:
    // Each test starts on an opened schedule; the helpers below take a new handle from the
    // connection on each call, so every step reads what is stored now.
    void SetUp() override { program.openSchedule(); }
    TimetableNames names() { return program.connection.timetableNames(); }
    Timetable timetable(const QString& name) { return program.connection.timetable(name); }
    // The day number comes from DayNames, so a day name it does not know gives whatever number
    // DayNames returns; the sound path is the same for every entry.
    static BellEntry bell(const char* day, const char* time, const char* note = "X")
    {
        const QString dayName = QString::fromLatin1(day);
        return {dayName, QString::fromLatin1(time), QStringLiteral("Sound/Pembuka.mp3"), QString::fromUtf8(note),
                DayNames::number(dayName)};
    }
    // Turns entries into "DAY time note" strings, so lists compare by content and order while ids
    // and sounds are ignored.
    static QStringList times(const QList<BellEntry>& entries)
    {
        QStringList out;
        for (const BellEntry& entry : entries)
            out << entry.day + u' ' + entry.time + u' ' + entry.note;
        return out;
    }
    EngineTestProgram program;
};

TEST_F(TimetableNamesTest, NamesAreCheckedAndKeptUpperCase)
{
    // Created first, from a padded lower-case name, so that "Ramadan" below is refused as taken.
    ASSERT_EQ(names().create(QStringLiteral("  ramadan ")), Problem::None);
    struct Case
    {
        QString name;
        Problem problem;
    };
    const Case cases[] = {
        {QStringLiteral(" "), Problem::Empty},
        {QString(TimetableNames::kMaxLength + 1, u'A'), Problem::TooLong},
        {QStringLiteral("reguler"), Problem::Reserved},
        {QStringLiteral("Libur"), Problem::Reserved},
        {QStringLiteral("Ramadan"), Problem::Taken},
        {QStringLiteral("UJIAN  AKHIR"), Problem::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(names().problemWith(c.name), c.problem);
        // create must report the same problem as problemWith, and it writes the name only when
        // that problem is None.
        EXPECT_EQ(names().create(c.name), c.problem);
        if (c.problem != Problem::None) {
            // Every refusal has a text to show.
            EXPECT_FALSE(TimetableNames::text(c.problem).isEmpty());
        }
    }
    // REGULER comes first, then the names in the order they were created.
    EXPECT_EQ(names().list(), QStringList({"REGULER", "RAMADAN", "UJIAN AKHIR"}));
    EXPECT_TRUE(names().exists(QStringLiteral("ujian akhir")));
    // The regular week can be neither renamed nor removed, whatever the case of its name; an
    // unknown name is Unknown, and renaming onto a name already used, in any case, is Taken.
    EXPECT_EQ(names().rename(QStringLiteral("REGULER"), QStringLiteral("BIASA")), Problem::Regular);
    EXPECT_EQ(names().remove(QStringLiteral("reguler")), Problem::Regular);
    EXPECT_EQ(names().remove(QStringLiteral("PAS")), Problem::Unknown);
    EXPECT_EQ(names().rename(QStringLiteral("RAMADAN"), QStringLiteral("Ujian Akhir")), Problem::Taken);
}

// Each timetable has its own entries: the same number in two of them, or in
// the regular week, never reaches the other.
TEST_F(TimetableNamesTest, EachTimetableKeepsItsOwnEntries)
{
    // The test program's schedule must have regular entries, otherwise the check at the end proves
    // nothing.
    const QList<BellEntry> regular = timetable(QStringLiteral("REGULER")).listAll();
    ASSERT_FALSE(regular.isEmpty());
    ASSERT_EQ(names().create(QStringLiteral("RAMADAN")), Problem::None);
    ASSERT_EQ(names().create(QStringLiteral("UJIAN")), Problem::None);
    // A lower-case lookup still gives the stored upper-case name.
    Timetable ramadan = timetable(QStringLiteral("ramadan"));
    EXPECT_EQ(ramadan.name(), "RAMADAN");
    EXPECT_TRUE(ramadan.listAll().isEmpty());
    ramadan.add(bell("SENIN", "07:30:00", "MASUK"));
    ramadan.add(bell("SENIN", "07:00:00", "PERSIAPAN"));
    ramadan.add(bell("SELASA", "07:30:00"));
    timetable(QStringLiteral("UJIAN")).add(bell("SENIN", "08:00:00"));

    // listDay sorts by time, while ringingOn keeps the stored order and matches the day name in
    // any case.
    EXPECT_EQ(times(ramadan.listDay(QStringLiteral("SENIN"))),
              QStringList({"SENIN 07:00:00 PERSIAPAN", "SENIN 07:30:00 MASUK"}));
    EXPECT_EQ(times(ramadan.ringingOn(QStringLiteral("senin"))),
              QStringList({"SENIN 07:30:00 MASUK", "SENIN 07:00:00 PERSIAPAN"})); // stored order
    EXPECT_EQ(names().entryCount(QStringLiteral("RAMADAN")), 3);
    EXPECT_EQ(names().entryCount(QStringLiteral("REGULER")), regular.size());

    // Its id is used below to show that other timetables cannot reach this entry.
    const BellEntry first = ramadan.listAll().first();
    ASSERT_TRUE(ramadan.entry(first.id));
    BellEntry changed = first;
    changed.time = QStringLiteral("06:59:00");
    ramadan.change(changed);
    // UJIAN has no entry with this id, so nothing is removed and the RAMADAN entry keeps its new
    // time.
    timetable(QStringLiteral("UJIAN")).remove(first.id); // not UJIAN's entry
    EXPECT_EQ(ramadan.entry(first.id)->time, "06:59:00");
    ramadan.remove(regular.first().id); // the regular week's number, perhaps another RAMADAN entry
    ramadan.removeDay(QStringLiteral("SELASA"));
    ramadan.removeAll();
    EXPECT_EQ(names().entryCount(QStringLiteral("RAMADAN")), 0);
    EXPECT_EQ(names().entryCount(QStringLiteral("UJIAN")), 1);
    EXPECT_EQ(timetable(QStringLiteral("REGULER")).listAll(), regular);
}

TEST_F(TimetableNamesTest, CopiesRenamesAndRemovesWholeTimetables)
{
    // timetable() without a name is the regular week, the same one the copy below takes from
    // "reguler".
    const QList<BellEntry> regular = program.connection.timetable().listStored();
    // Creating from a source copies its entries; an unknown source is refused and creates no
    // timetable.
    ASSERT_EQ(names().create(QStringLiteral("RAMADAN"), QStringLiteral("reguler")), Problem::None);
    EXPECT_EQ(names().create(QStringLiteral("UJIAN"), QStringLiteral("PAS")), Problem::Unknown);
    EXPECT_FALSE(names().exists(QStringLiteral("UJIAN")));
    const QList<BellEntry> copied = timetable(QStringLiteral("RAMADAN")).listStored();
    EXPECT_EQ(times(copied), times(regular));
    // A copy can itself be copied, and it still matches the regular week entry for entry.
    ASSERT_EQ(names().create(QStringLiteral("RAMADAN 2"), QStringLiteral("RAMADAN")), Problem::None);
    EXPECT_EQ(times(timetable(QStringLiteral("RAMADAN 2")).listStored()), times(regular));

    program.connection.calendar().add({0, QDate(2027, 2, 8), QDate(2027, 3, 9), QStringLiteral("RAMADAN"), {}});
    // The renamed timetable keeps its place in the list and its entries; nothing is left under the
    // old name.
    ASSERT_EQ(names().rename(QStringLiteral("ramadan"), QStringLiteral("Puasa")), Problem::None);
    EXPECT_EQ(names().list(), QStringList({"REGULER", "PUASA", "RAMADAN 2"}));
    EXPECT_EQ(names().entryCount(QStringLiteral("PUASA")), regular.size());
    EXPECT_EQ(names().entryCount(QStringLiteral("RAMADAN")), 0);
    EXPECT_EQ(program.connection.calendar().list().first().timetable, "PUASA"); // the calendar follows

    // Removing PUASA takes its entries away and leaves the other copy and the regular week as they
    // were.
    ASSERT_EQ(names().remove(QStringLiteral("PUASA")), Problem::None);
    EXPECT_EQ(names().list(), QStringList({"REGULER", "RAMADAN 2"}));
    EXPECT_EQ(names().entryCount(QStringLiteral("PUASA")), 0);
    EXPECT_EQ(names().entryCount(QStringLiteral("RAMADAN 2")), regular.size());
    EXPECT_EQ(program.connection.timetable().listStored(), regular);
}

// A file of the previous version (no timetables, no calendar) reads as the
// regular week alone, for reading only too, and is not written by reading.
TEST(TimetableCompatibilityTest, AFileWithoutPlansHasTheRegularWeekOnlyAndStaysUntouched)
{
    // The schedule is never opened through the program, so the file keeps the form it was written
    // in; its bytes are taken as the baseline.
    EngineTestProgram program;
    const QByteArray before = bytesOf(program.databasePath());
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read only" : "read and write");
        ScheduleConnection connection;
        // The same checks run on a read-write and a read-only connection.
        readOnly ? connection.openReadOnly(program.databasePath()) : connection.open(program.databasePath());
        EXPECT_EQ(connection.timetableNames().list(), QStringList({"REGULER"}));
        EXPECT_FALSE(connection.timetableNames().exists(QStringLiteral("RAMADAN")));
        EXPECT_TRUE(connection.calendar().list().isEmpty());
        // With no ranges, a date gives a default DayChoice.
        EXPECT_EQ(connection.calendar().chooseFor(QDate(2027, 3, 1)), DayChoice{});
        Timetable ramadan = connection.timetable(QStringLiteral("RAMADAN"));
        EXPECT_TRUE(ramadan.listAll().isEmpty());
        EXPECT_TRUE(ramadan.ringingOn(QStringLiteral("SENIN")).isEmpty());
        EXPECT_EQ(connection.timetableNames().entryCount(QStringLiteral("RAMADAN")), 0);
        ramadan.remove(1);
        ramadan.removeAll();
        connection.calendar().remove(1);
    }
    EXPECT_EQ(bytesOf(program.databasePath()), before);
}

// A file with plans still is a schedule by the previous version's rules, its
// statements on table Data ring the same week, and a whole-file copy (backup,
// restore) carries the plans.
TEST(TimetableCompatibilityTest, AFileWithPlansRingsTheSameRegularWeekAndTravelsWhole)
{
    // Builds a file with a copied RAMADAN, one extra RAMADAN entry on Monday and one calendar
    // range, then releases the connection so that sqlite and the copy below read the file as
    // written.
    EngineTestProgram program;
    const QString path = program.databasePath();
    program.openSchedule();
    const QList<BellEntry> monday = program.connection.timetable().ringingOn(QStringLiteral("SENIN"));
    TimetableNames names = program.connection.timetableNames();
    ASSERT_EQ(names.create(QStringLiteral("RAMADAN"), QStringLiteral("REGULER")), Problem::None);
    program.connection.timetable(QStringLiteral("RAMADAN")).add({"SENIN", "09:09:09", "x", "y", 1});
    program.connection.calendar().add({0, QDate(2027, 2, 8), QDate(2027, 3, 9), QStringLiteral("RAMADAN"), {}});
    program.connection.release();

    // The file still passes the schedule file check with the plans added.
    ASSERT_NO_THROW(ScheduleFile::verify(path));
    // The previous version's reading of the week, as it was written.
    sqlite3* db = nullptr;
    // Reads table Data directly, with no code from the store; RAMADAN's 09:09:09 Monday entry must
    // not appear, and the times must match the regular Monday in stored order.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT Jam FROM Data WHERE Hari LIKE 'SENIN'", -1, &statement, nullptr),
              SQLITE_OK);
    QStringList oldTimes;
    while (sqlite3_step(statement) == SQLITE_ROW)
        oldTimes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    QStringList mondayTimes;
    for (const BellEntry& entry : monday)
        mondayTimes << entry.time;
    EXPECT_EQ(oldTimes, mondayTimes);

    // The copy goes into the program's own folder.
    const QString copy = QDir(program.dir()).filePath(QStringLiteral("salinan.db3"));
    ScheduleFile::copy(path, copy);
    ASSERT_NO_THROW(ScheduleFile::verify(copy));
    ScheduleConnection restored;
    restored.openReadOnly(copy);
    EXPECT_EQ(restored.timetableNames().list(), QStringList({"REGULER", "RAMADAN"}));
    // RAMADAN was copied from the regular week plus one entry added, so it has one more entry than
    // the regular week.
    EXPECT_EQ(restored.timetableNames().entryCount(QStringLiteral("RAMADAN")), restored.timetable().count() + 1);
    EXPECT_EQ(restored.calendar().chooseFor(QDate(2027, 3, 1)).timetable, "RAMADAN");
    // The copy rings the same regular Monday as the file did before RAMADAN was added.
    EXPECT_EQ(restored.timetable().ringingOn(QStringLiteral("SENIN")), monday);
}

} // namespace
