// Whole-program checks of start-up: the built binary, run from a copy of
// its program folder with its own home.
#include "platform/linux/LocalSingleInstance.h"
#include "support/Eventually.h"
#include "support/ProgramRun.h"
#include "support/Xvfb.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>

namespace {

// Waits until the started program is the one running copy: it holds the
// single-instance lock of the run's user, and runs.
bool waitUntilSettled(ProgramRun& run, QProcess& process)
{
    const QString runtime = run.environment().value(QStringLiteral("XDG_RUNTIME_DIR"));
    return eventually([&] { return LocalSingleInstance::runningPrimaryPid(runtime) == process.processId(); }, 10000) &&
           ProgramRun::isRunning(process);
}

class StartupProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!xvfb.isRunning())
            GTEST_SKIP() << "Xvfb is not installed";
    }
    Xvfb xvfb;
};

// A start that cannot open its schedule shows one box titled "Lakri", shows
// no clock, ends when the box is answered, and leaves the folder as it was.
void expectBoxThenEnd(const Xvfb& xvfb, ProgramRun& run, QProcess& process)
{
    const QDateTime settingsWritten = QFileInfo(run.settingsPath()).lastModified();
    const QString box = xvfb.waitForWindow(process.processId(), QStringLiteral("^Lakri$"));
    ASSERT_FALSE(box.isEmpty()) << "no message box appeared";
    EXPECT_EQ(xvfb.visibleWindows(process.processId(), QStringLiteral(".*")).size(), 1) << "only the box shows";
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("--window"), box, QStringLiteral("Return")});
    ASSERT_TRUE(process.waitForFinished(5000)) << "the program did not end after the box";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(QFileInfo(run.settingsPath()).lastModified(), settingsWritten) << "nothing is written";
}

TEST_F(StartupProgramTest, MissingScheduleShowsTheBoxAndEndsWithoutCreatingIt)
{
    ProgramRun run(false);
    QProcess& process = run.start(xvfb.display());
    expectBoxThenEnd(xvfb, run, process);
    EXPECT_FALSE(QFile::exists(run.databasePath()));
}

TEST_F(StartupProgramTest, FolderOrForeignFileInPlaceOfTheScheduleIsReportedAndLeftAlone)
{
    for (const QByteArray& content : {QByteArray("folder"), QByteArray(), QByteArray("bukan database\n")}) {
        ProgramRun run(false);
        const bool folder = content == "folder";
        if (folder) {
            QDir().mkpath(run.databasePath());
        } else {
            QFile file(run.databasePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Each case on a server of its own, as a user's session would be: one that served the
        // previous case (it no longer resets between clients) loses the next case's box.
        Xvfb server;
        ASSERT_TRUE(server.isRunning());
        QProcess& process = run.start(server.display());
        expectBoxThenEnd(server, run, process);
        if (folder) {
            EXPECT_TRUE(QFileInfo(run.databasePath()).isDir());
        } else {
            QFile file(run.databasePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), content);
        }
    }
}

TEST_F(StartupProgramTest, SecondStartBringsTheFirstClockBackAndEndsWithinASecond)
{
    ProgramRun run;
    QProcess& first = run.start(xvfb.display());
    const QString clock = xvfb.waitForWindow(first.processId(), QStringLiteral("^Lakri$"));
    ASSERT_FALSE(clock.isEmpty());
    xvfb.xdotool({QStringLiteral("windowunmap"), QStringLiteral("--sync"), clock});
    ASSERT_TRUE(xvfb.visibleWindows(first.processId(), QStringLiteral("^Lakri$")).isEmpty());

    QElapsedTimer timer;
    timer.start();
    QProcess& second = run.start(xvfb.display());
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(ProgramRun::isRunning(first));
    EXPECT_FALSE(xvfb.waitForWindow(first.processId(), QStringLiteral("^Lakri$"), 3000).isEmpty())
        << "the first clock did not come back";
}

TEST_F(StartupProgramTest, FiveSimultaneousStartsLeaveExactlyOneAndAKilledOneIsReplaced)
{
    ProgramRun run;
    std::vector<QProcess*> starts;
    for (int i = 0; i < 5; ++i)
        starts.push_back(&run.start());
    // The four that find a copy running ask it to come forward and end.
    eventually(
        [&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](QProcess* process) { return !ProgramRun::isRunning(*process); }) >= 4;
        },
        10000);
    int running = 0;
    QProcess* survivor = nullptr;
    for (QProcess* process : starts) {
        if (ProgramRun::isRunning(*process)) {
            ++running;
            survivor = process;
        }
    }
    ASSERT_EQ(running, 1);

    ::kill(pid_t(survivor->processId()), SIGKILL);
    survivor->waitForFinished(3000);
    QProcess& after = run.start();
    EXPECT_TRUE(waitUntilSettled(run, after)) << "a start after a crash must run";
}

// A running copy that is stopped (or hung) keeps its lock but cannot answer:
// the next start says so under the closing title and ends, instead of ringing
// every bell a second time beside it.
TEST_F(StartupProgramTest, StoppedFirstCopyMakesTheNextStartSayItAndEnd)
{
    ProgramRun run;
    QProcess& first = run.start(xvfb.display());
    ASSERT_FALSE(xvfb.waitForWindow(first.processId(), QStringLiteral("^Lakri$")).isEmpty());
    ::kill(pid_t(first.processId()), SIGSTOP);
    QProcess& second = run.start(xvfb.display());
    const QString box = xvfb.waitForWindow(second.processId(), QStringLiteral("^Aplikasi ini akan ditutup!$"), 20000);
    ::kill(pid_t(first.processId()), SIGCONT);
    ASSERT_FALSE(box.isEmpty()) << "no box from the second start";
    EXPECT_EQ(xvfb.visibleWindows(second.processId(), QStringLiteral(".*")).size(), 1) << "only the box shows";
    if (!qEnvironmentVariableIsEmpty("LAKRI_SCREENSHOT_DIR"))
        xvfb.screenshot().save(qEnvironmentVariable("LAKRI_SCREENSHOT_DIR") + QStringLiteral("/second-start-box.png"));
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("--window"), box, QStringLiteral("Return")});
    ASSERT_TRUE(second.waitForFinished(5000)) << "the second start did not end after the box";
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_TRUE(ProgramRun::isRunning(first));
    QProcess& third = run.start(xvfb.display());
    EXPECT_TRUE(third.waitForFinished(5000)) << "the first copy, going again, answers the next start";
}

} // namespace
