#include "app/Startup.h"
#include "bell/BellHeartbeat.h"
#include "clock/ClockWindow.h"
#include "editor/ScheduleTab.h"
#include "platform/LocalSingleInstance.h"
#include "settings/SettingsOpener.h"
#include "shell/Twips.h"
#include "store/ScheduleConnection.h"
#include "support/LockHolder.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

class StartupTest : public ::testing::Test
{
protected:
    std::unique_ptr<TestProgram> program = std::make_unique<TestProgram>();
    FakeSingleInstance instance;
    bool start(Startup& startup) { return startup.run(); }
};

TEST_F(StartupTest, MissingScheduleIsReportedWithItsFullPathAndNothingIsWritten)
{
    program = std::make_unique<TestProgram>(false);
    Startup startup(program->services, instance);
    EXPECT_FALSE(startup.run());
    ASSERT_EQ(program->boxes.shown().size(), 1);
    const BoxRequest& box = program->boxes.shown().first();
    EXPECT_EQ(box.text, "Database '" + program->dir() + "/Lakri.db3' tidak ada");
    EXPECT_EQ(box.icon, BoxIcon::Stop);
    EXPECT_EQ(box.buttons, BoxButtons::Ok);
    EXPECT_EQ(box.title, "Lakri");
    EXPECT_EQ(startup.clockWindow(), nullptr);
    EXPECT_FALSE(QFile::exists(program->databasePath()));
    EXPECT_FALSE(QFile::exists(program->settings.filePath()));
}

TEST_F(StartupTest, UnusableScheduleShowsTheErrorBoxAndEnds)
{
    program = std::make_unique<TestProgram>(false);
    QDir().mkpath(program->databasePath()); // a folder named like the schedule file
    Startup startup(program->services, instance);
    EXPECT_FALSE(startup.run());
    ASSERT_EQ(program->boxes.shown().size(), 1);
    const BoxRequest& box = program->boxes.shown().first();
    EXPECT_EQ(box.icon, BoxIcon::Exclamation);
    EXPECT_EQ(box.title, "Lakri");
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("14 - "))) << box.text.toStdString();
    EXPECT_EQ(startup.clockWindow(), nullptr);
    EXPECT_FALSE(program->connection.isOpen());
}

TEST_F(StartupTest, SecondInstanceRaisesTheFirstAndEndsBeforeOpeningAnything)
{
    instance.primary = false;
    Startup startup(program->services, instance);
    EXPECT_FALSE(startup.run());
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
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LockHolder holder(dir.path(), QByteArray::number(qint64(::getpid())), true);
    ASSERT_TRUE(holder.isHolding());
    holder.signal(SIGSTOP);
    LocalSingleInstance real(dir.path());
    real.setAnswerWaitMs(500);
    Startup startup(program->services, real);
    EXPECT_FALSE(startup.run());
    ASSERT_EQ(program->boxes.shown().size(), 1);
    EXPECT_EQ(program->boxes.shown().first().text, Startup::unansweredText());
    EXPECT_EQ(program->boxes.shown().first().title, "Aplikasi ini akan ditutup!");
    EXPECT_FALSE(program->connection.isOpen());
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
    ASSERT_FALSE(real.becomePrimary());
    std::thread ending([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.kill();
    });
    TestProgram second;
    Startup secondStart(second.services, real);
    EXPECT_TRUE(secondStart.run());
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
    EXPECT_EQ(clock->pos(), twips.toPixels(ClockWindow::kDesignLeft, ClockWindow::kDesignTop));
    EXPECT_EQ(clock->size(), twips.sizeToPixels(ClockWindow::kDesignWidth, ClockWindow::kDesignHeight));
    EXPECT_TRUE(program->boxes.shown().isEmpty());
}

TEST_F(StartupTest, ALaterStartBringsTheHiddenClockBack)
{
    Startup startup(program->services, instance);
    ASSERT_TRUE(startup.run());
    startup.clockWindow()->hide();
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
    QAbstractItemModel* list = window->schedule()->findChild<QTreeView*>(QStringLiteral("LV"))->model();
    const int before = list->rowCount();
    ASSERT_GT(before, 0);

    // Another program empties the timetable (a copy of an empty one put in place).
    {
        ScheduleConnection other;
        other.open(program->databasePath());
        other.statements().fullDelete();
    }
    startup.clockWindow()->heartbeat().beat();
    EXPECT_EQ(list->rowCount(), 0);
}

} // namespace
