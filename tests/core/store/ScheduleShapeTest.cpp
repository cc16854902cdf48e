/*
 * Tests that schedule files are refused when opened and that our connection runs none of a file's
 * triggers. Every crafted file is opened three ways under a HangGuard; each open must throw
 * DatabaseError with SQLITE_NOTADB from Sqlite and leave the file's bytes unchanged. The trigger
 * test adds a trigger through a separate sqlite3 connection, then checks that an insert keeps all
 * rows and that reopen throws.
 */
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/ScheduleFile.h"
#include "store/Timetable.h"
#include "support/CraftedSchedules.h"
#include "support/EngineTestProgram.h"
#include "support/HangGuard.h"
#include "support/TestFiles.h"

#include <sqlite3.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Each way in: the program's connection, the read-only one of --check and
// --next, and the check of a file chosen for a restore.
TEST(ScheduleShapeTest, EveryCraftedFileIsRefusedByEveryOpenAtOnceAndLeftUntouched)
{
    // Built with false, so the test writes each schedule file itself.
    EngineTestProgram program(false);
    const QString path = program.databasePath();
    for (const CraftedSchedule& crafted : craftedSchedules()) {
        SCOPED_TRACE(crafted.name);
        ASSERT_TRUE(writeCraftedSchedule(path, crafted));
        // Bytes are taken before any open so all three opens can be checked together afterward.
        const QByteArray before = bytesOf(path);
        // The guard bounds the opens of one crafted file to 20 s and names the file if that time
        // runs out.
        HangGuard guard(20s, std::string("opening a schedule crafted with a ") + crafted.name);
        const std::function<void()> opens[] = {[&] { Database::openExisting(path); },
                                               [&] { Database::openReadOnly(path); },
                                               [&] { ScheduleFile::verify(path); }};
        for (const auto& open : opens) {
            try {
                // An open that returns at all is a failure. A refusal must carry SQLITE_NOTADB and
                // the Sqlite source.
                open();
                ADD_FAILURE() << "opened";
            } catch (const DatabaseError& error) {
                EXPECT_EQ(error.number(), SQLITE_NOTADB) << error.description().toStdString();
                EXPECT_EQ(error.source(), DatabaseError::Source::Sqlite);
            }
        }
        EXPECT_EQ(bytesOf(path), before);
    }
}

// A trigger added by another program while ours runs is never run by our
// statements; the next open refuses the file.
TEST(ScheduleShapeTest, OurConnectionRunsNoTriggerOfTheFile)
{
    EngineTestProgram program;
    auto database = Database::openExisting(program.databasePath());
    Timetable timetable(*database);
    const int rows = timetable.listAll().size();
    ASSERT_GT(rows, 0);
    sqlite3* other = nullptr;
    // A second, raw connection stands for another program changing the file while ours has it
    // open.
    ASSERT_EQ(sqlite3_open(program.databasePath().toUtf8().constData(), &other), SQLITE_OK);
    // After any insert into Data, this trigger would delete every row.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TRIGGER kosongkan AFTER INSERT ON Data BEGIN DELETE FROM Data; END;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    timetable.add({QStringLiteral("SENIN"), QStringLiteral("23:00:00"), {}, QStringLiteral("X"), 1});
    // Had the trigger run, the listing would be empty instead of one row longer.
    EXPECT_EQ(timetable.listAll().size(), rows + 1) << "the trigger emptied the schedule";
    // Once the file holds the trigger, reopening it is refused.
    EXPECT_THROW(database->reopen(), DatabaseError);
}

} // namespace
