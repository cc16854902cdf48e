/*
 * Runs Startup against a test program and a fake or real single-instance lock, then checks the
 * message boxes shown, whether the schedule connection opened and whether the clock window
 * appeared. The failing starts are a missing, unusable or crafted schedule file, and a running
 * copy that is second, silent, stopped or leaving. Together they show that a start that fails
 * opens nothing and writes nothing. The other tests start for real and check where the clock is
 * placed, that a later start raises it, that the open editor follows a schedule changed by another
 * program, and which backup leftovers are removed.
 */
#include "app/Startup.h"
#include "bell/BellService.h"
#include "clock/ClockWindow.h"
#include "editor/ScheduleTab.h"
#include "platform/ErrorText.h"
#include "platform/linux/LocalSingleInstance.h"
#include "settings/SettingsOpener.h"
#include "store/ScheduleConnection.h"
#include "support/CraftedSchedules.h"
#include "support/HangGuard.h"
#include "support/LockHolder.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"
#include "widgets/Twips.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class StartupTest : public ::testing::Test
{
protected:
    // Each test gets a fresh program; tests that need no schedule file replace it with
    // TestProgram(false).
    std::unique_ptr<TestProgram> program = std::make_unique<TestProgram>();
    FakeSingleInstance instance;
    bool start(Startup& startup) { return startup.run(); }
};

TEST_F(StartupTest, MissingScheduleIsReportedWithItsFullPathAndNothingIsWritten)
{
    // With false no schedule file exists, so the start must end on the missing-file box.
    program = std::make_unique<TestProgram>(false);
    Startup startup(program->services, instance);
    EXPECT_FALSE(startup.run());
    ASSERT_EQ(program->boxes.shown().size(), 1);
    const BoxRequest& box = program->boxes.shown().first();
    // The box gives the full path of the expected Lakri.db3 inside the program folder.
    EXPECT_EQ(box.text, "Database '" + program->dir() + "/Lakri.db3' tidak ada");
    EXPECT_EQ(box.icon, BoxIcon::Stop);
    EXPECT_EQ(box.buttons, BoxButtons::Ok);
    EXPECT_EQ(box.title, "Lakri");
    EXPECT_EQ(startup.clockWindow(), nullptr);
    // A start that fails must not create the schedule file or the settings file.
    EXPECT_FALSE(QFile::exists(program->databasePath()));
    EXPECT_FALSE(QFile::exists(program->settings.filePath()));
}

TEST_F(StartupTest, UnusableScheduleShowsTheErrorBoxAndEnds)
{
    program = std::make_unique<TestProgram>(false);
    // The path exists but cannot be opened as a database, so the failure comes from opening and
    // not from a missing file.
    QDir().mkpath(program->databasePath()); // a folder named like the schedule file
    Startup startup(program->services, instance);
    EXPECT_FALSE(startup.run());
    ASSERT_EQ(program->boxes.shown().size(), 1);
    const BoxRequest& box = program->boxes.shown().first();
    EXPECT_EQ(box.icon, BoxIcon::Exclamation);
    EXPECT_EQ(box.title, "Lakri");
    // The box text starts with the error's number and a dash, followed by its text.
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("14 - "))) << box.text.toStdString();
    EXPECT_EQ(startup.clockWindow(), nullptr);
    EXPECT_FALSE(program->connection.isOpen());
}

TEST_F(StartupTest, SecondInstanceRaisesTheFirstAndEndsBeforeOpeningAnything)
{
    instance.primary = false;
    Startup startup(program->services, instance);
    EXPECT_FALSE(startup.run());
    // The first copy is asked exactly once to come forward, and this start then ends quietly with
    // no box.
    EXPECT_EQ(instance.activationsSent, 1);
    EXPECT_TRUE(program->boxes.shown().isEmpty());
    EXPECT_FALSE(program->connection.isOpen());
    EXPECT_EQ(startup.clockWindow(), nullptr);
}

TEST_F(StartupTest, UnansweringFirstInstanceIsReportedUnderTheClosingTitleAndNothingRuns)
{
    instance.primary = false;
    instance.primaryAnswers = false;
    Startup startup(program->services, instance);
    EXPECT_FALSE(startup.run()) << "a second bell engine beside the first would ring every bell twice";
    // The program title itself is switched to the closing title, not only the title of this one
    // box.
    EXPECT_EQ(program->boxes.programTitle(), "Aplikasi ini akan ditutup!");
    ASSERT_EQ(program->boxes.shown().size(), 1);
    const BoxRequest& box = program->boxes.shown().first();
    EXPECT_EQ(box.icon, BoxIcon::Stop);
    EXPECT_EQ(box.buttons, BoxButtons::Ok);
    EXPECT_EQ(box.title, "Aplikasi ini akan ditutup!");
    EXPECT_EQ(box.text, Startup::unansweredText());
    EXPECT_FALSE(program->connection.isOpen());
    EXPECT_EQ(startup.clockWindow(), nullptr);
}

TEST_F(StartupTest, StoppedRunningCopyMakesTheLaterStartSayItAndEnd)
{
    QTemporaryDir dir;
    // Owner-only rights on the lock folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The lock is held under this test's own process id; holder.signal then stops the holder, so
    // it can never answer.
    LockHolder holder(dir.path(), QByteArray::number(qint64(::getpid())), true);
    ASSERT_TRUE(holder.isHolding());
    holder.signal(SIGSTOP);
    LocalSingleInstance real(dir.path());
    // With a 500 ms wait for an answer, the stopped holder makes the start give up quickly.
    real.setAnswerWaitMs(500);
    Startup startup(program->services, real);
    EXPECT_FALSE(startup.run());
    ASSERT_EQ(program->boxes.shown().size(), 1);
    EXPECT_EQ(program->boxes.shown().first().text, Startup::unansweredText());
    EXPECT_EQ(program->boxes.shown().first().title, "Aplikasi ini akan ditutup!");
    EXPECT_FALSE(program->connection.isOpen());
    // Resumes the stopped holder so it can end with the test and is not left stopped.
    holder.signal(SIGCONT);
}

TEST_F(StartupTest, AHolderThatGoesWhileAskedLeavesThisStartTheOneCopy)
{
    // The running copy was closing, or the lock was only looked at by "lakri --check".
    instance.primary = false;
    instance.primaryEndsWhenAsked = true;
    Startup startup(program->services, instance);
    EXPECT_TRUE(startup.run());
    EXPECT_TRUE(program->boxes.shown().isEmpty());
    EXPECT_TRUE(program->connection.isOpen());

    // The same with the real lock: held by a process that never answers and ends a moment later.
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LockHolder holder(dir.path(), "1", false);
    ASSERT_TRUE(holder.isHolding());
    LocalSingleInstance real(dir.path());
    real.setAnswerWaitMs(2000);
    // Confirms the lock really is held before this start begins asking.
    ASSERT_FALSE(real.becomePrimary());
    TestProgram second;
    Startup secondStart(second.services, real);
    // The holder goes a moment after the asking began, well inside its two seconds:
    // a holder that never answers gives no sign to wait for.
    std::thread ending([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.kill();
    });
    EXPECT_TRUE(secondStart.run());
    // Joined after run returns, so the holder is gone before the thread object is destroyed.
    ending.join();
    EXPECT_TRUE(second.boxes.shown().isEmpty());
}

TEST_F(StartupTest, OpensTheScheduleAndShowsTheClockAtItsDesignPlace)
{
    Startup startup(program->services, instance);
    ASSERT_TRUE(startup.run());
    EXPECT_TRUE(program->connection.isOpen());
    ClockWindow* clock = startup.clockWindow();
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->isVisible());
    EXPECT_EQ(clock->objectName(), "frmMain");
    EXPECT_TRUE(clock->windowFlags().testFlag(Qt::FramelessWindowHint));
    const Twips twips = Twips::forScreen(clock->screen());
    // The clock's place and size are set in twips and converted with the factor of the screen it
    // is on, so the test converts the same way.
    EXPECT_EQ(clock->pos(), twips.toPixels(ClockWindow::kDesignLeft, ClockWindow::kDesignTop));
    EXPECT_EQ(clock->size(), twips.sizeToPixels(ClockWindow::kDesignWidth, ClockWindow::kDesignHeight));
    EXPECT_TRUE(program->boxes.shown().isEmpty());
}

TEST_F(StartupTest, ALaterStartBringsTheHiddenClockBack)
{
    Startup startup(program->services, instance);
    ASSERT_TRUE(startup.run());
    startup.clockWindow()->hide();
    // The fake instance passes on a request as a later start would, and the hidden clock must show
    // again.
    instance.requestActivation();
    EXPECT_TRUE(startup.clockWindow()->isVisible());
}

TEST_F(StartupTest, AScheduleReplacedByAnotherProgramShowsInTheOpenEditorAtTheNextSecond)
{
    Startup startup(program->services, instance);
    ASSERT_TRUE(startup.run());
    startup.settingsOpener()->open(false);
    SettingsWindow* window = startup.settingsOpener()->openWindow();
    ASSERT_NE(window, nullptr);
    // The editor's schedule list is the tree view named LV inside the schedule tab.
    QAbstractItemModel* list = window->schedule()->findChild<QTreeView*>(QStringLiteral("LV"))->model();
    const int before = list->rowCount();
    ASSERT_GT(before, 0);

    // Another program empties the timetable (a copy of an empty one put in place).
    {
        // A second connection of its own, closed at the end of the block before the beat.
        ScheduleConnection other;
        other.open(program->databasePath());
        other.timetable().removeAll();
    }
    // One heartbeat is enough for the open editor to read the schedule again and show the emptied
    // table.
    startup.bellService()->beat();
    EXPECT_EQ(list->rowCount(), 0);
}

// A file made to hang or change the program (Data a recursive view, a
// trigger, a virtual table) is refused at once, in Indonesian, untouched.
TEST_F(StartupTest, ACraftedScheduleIsRefusedAtOnceInIndonesianAndLeftAsItIs)
{
    // Each crafted file gets a fresh program and a fresh file, so one case cannot leave anything
    // for the next.
    for (const CraftedSchedule& crafted : craftedSchedules()) {
        SCOPED_TRACE(crafted.name);
        program = std::make_unique<TestProgram>(false);
        ASSERT_TRUE(writeCraftedSchedule(program->databasePath(), crafted));
        // The bytes are taken before the start, so the end can prove the file was not touched.
        const QByteArray before = bytesOf(program->databasePath());
        Startup startup(program->services, instance);
        {
            // The guard fails the test if starting takes longer than 20 seconds, in place of
            // hanging the run.
            HangGuard guard(20s, std::string("starting on a schedule crafted with a ") + crafted.name);
            EXPECT_FALSE(startup.run());
        }
        ASSERT_EQ(program->boxes.shown().size(), 1);
        const BoxRequest& box = program->boxes.shown().first();
        EXPECT_EQ(box.icon, BoxIcon::Exclamation);
        // Every crafted file gets the same not-a-database error number and text, whatever is in
        // it.
        EXPECT_EQ(box.text, QStringLiteral("%1 - ").arg(SQLITE_NOTADB) + ErrorText::forSqliteError(SQLITE_NOTADB));
        EXPECT_EQ(startup.clockWindow(), nullptr);
        EXPECT_FALSE(program->connection.isOpen());
        EXPECT_EQ(bytesOf(program->databasePath()), before);
    }
}

// A backup or restore killed half-way leaves a staged copy and its journal
// (each up to 150 MB) beside the schedule or in the Backup folder. The next
// start removes those no one has touched for a while, and nothing else.
TEST_F(StartupTest, LeftoversOfACutOffBackupOrRestoreAreRemovedAndNothingElse)
{
    const QString backup = program->dir() + QStringLiteral("/Backup");
    ASSERT_TRUE(QDir().mkpath(backup));
    const QString schedule = program->dir();
    // Removed names are hidden, have a file name before .lakri-tmp-, a lowercase random part, and
    // at most SQLite's -journal, -wal or -shm after it.
    const QStringList stale = {
        schedule + "/.Lakri.db3.lakri-tmp-1z141z3",      schedule + "/.Lakri.db3.lakri-tmp-1z141z3-journal",
        backup + "/.reguler.db3.lakri-tmp-k2x9-journal", backup + "/.reguler.db3.lakri-tmp-k2x9",
        backup + "/.jadwal puasa.db3.lakri-tmp-0a-wal",  backup + "/.jadwal puasa.db3.lakri-tmp-0a-shm",
    };
    // Each kept name breaks exactly one of those rules; their times are made old too, so only the
    // name decides.
    const QStringList kept = {
        schedule + "/.Lakri.db3.bak",                     // a user's own hidden copy
        schedule + "/Lakri.db3.lakri-tmp-abc",            // not hidden: not one of ours
        schedule + "/.Lakri.db3.lakri-tmp-ABC",           // not our random part
        schedule + "/.Lakri.db3.lakri-tmp-abc.txt",       // something after it
        schedule + "/.lakri-tmp-abc",                     // no name before it
        backup + "/.reguler.db3.lakri-tmp-k2x9-journal2", // not one of SQLite's files
        backup + "/catatan.txt",
    };
    // Not aged, so it counts as still being written by another copy and must stay.
    const QString fresh = backup + "/.ujian.db3.lakri-tmp-77"; // another copy writing it right now
    // An hour back is old enough to count as untouched.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    for (const QStringList& files : {stale, kept}) {
        for (const QString& path : files) {
            ASSERT_TRUE(writeFile(path, "isi"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The file must be open to set its modification time; setFileTime changes only that
            // time.
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    ASSERT_TRUE(writeFile(fresh, "isi"));
    // A folder and a symbolic link with a matching name must also stay.
    const QString folder = schedule + "/.x.db3.lakri-tmp-abc"; // a folder is never removed
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = schedule + "/.y.db3.lakri-tmp-abc"; // nor a link
    ASSERT_TRUE(QFile::link(kept.first(), link));

    Startup startup(program->services, instance);
    ASSERT_TRUE(startup.run());
    for (const QString& path : stale)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // The schedule file itself must survive the sweep as well.
    for (const QString& path : kept + QStringList{fresh, folder, link, program->databasePath()})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

} // namespace
