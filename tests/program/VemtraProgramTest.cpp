// The built vemtra under a private X server, with a recording stand-in for
// the regional settings panel first on PATH.
#include "support/ProgramRun.h"
#include "support/Xvfb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own X server and a temporary folder holding a shell script named
// gnome-control-center; start() puts that folder first on PATH, so the program runs the script in
// place of the real panel, and the script's log file exists only once the panel has been started.
class VemtraProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!xvfb.isRunning())
            GTEST_SKIP() << "Xvfb is not installed";
        QFile panel(bin.filePath(QStringLiteral("gnome-control-center")));
        ASSERT_TRUE(panel.open(QIODevice::WriteOnly));
        // The script appends all its arguments as one line to the log, so a single start with the
        // argument region leaves exactly "region\n", and a second start would add a second line.
        panel.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(panelLog()).toUtf8());
        panel.setPermissions(panel.permissions() | QFile::ExeOwner);
    }
    QString panelLog() const { return bin.filePath(QStringLiteral("panel.log")); }
    void start(const char* lang)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), xvfb.display());
        // With QT_QPA_PLATFORM removed, the program reaches the X server named by DISPLAY; with
        // LC_ALL and LC_TIME removed, its locale comes from LANG alone, since either of those
        // would override LANG.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_TIME"));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
        env.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":") + env.value(QStringLiteral("PATH")));
        process.setProcessEnvironment(env);
        // The timer starts just before launch, so every elapsed-time check counts from start-up
        // and not from a key press.
        timer.start();
        process.start(ProgramRun::builtProgramFolder() + QStringLiteral("/vemtra"), {});
        ASSERT_TRUE(process.waitForStarted());
    }
    // Kills a program that a failed assertion left running, before the members, the X server among
    // them, are destroyed.
    ~VemtraProgramTest() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    Xvfb xvfb;
    QTemporaryDir bin;
    QProcess process;
    QElapsedTimer timer;
};

TEST_F(VemtraProgramTest, IndonesianSettingEndsWithinASecond)
{
    start("id_ID.UTF-8");
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(panelLog()));
}

TEST_F(VemtraProgramTest, OtherSettingWarnsOpensThePanelAndEndsAfterNineSeconds)
{
    start("en_US.UTF-8");
    const QString box = xvfb.waitForWindow(process.processId(), QStringLiteral("^Vemtra$"));
    ASSERT_FALSE(box.isEmpty()) << "no warning appeared";
    // Above every window, Lakri's clock kept on top included.
    const QString state =
        xvfb.output(QStringLiteral("xprop"), {QStringLiteral("-id"), box, QStringLiteral("_NET_WM_STATE")});
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("--window"), box, QStringLiteral("Return")});
    ASSERT_TRUE(process.waitForFinished(15000));
    // Between 8.5 and 11 seconds after launch: the nine-second end, with room for start-up and the
    // window appearing, whatever moment Return was pressed.
    EXPECT_GT(timer.elapsed(), 8500);
    EXPECT_LT(timer.elapsed(), 11000);
    QFile log(panelLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the panel was not started";
    EXPECT_EQ(log.readAll(), "region\n");
}

TEST_F(VemtraProgramTest, WarningLeftOpenStillEndsAtTheNinthTickWithoutPanel)
{
    start("en_US.UTF-8");
    ASSERT_FALSE(xvfb.waitForWindow(process.processId(), QStringLiteral("^Vemtra$")).isEmpty());
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_GT(timer.elapsed(), 8500);
    EXPECT_FALSE(QFile::exists(panelLog()));
}

} // namespace
