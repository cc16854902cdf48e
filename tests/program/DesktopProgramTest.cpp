// The program on a desktop with a window manager and a panel, tried as a new
// user would: no window-manager action leaves it unreachable while it runs.
#include "support/DesktopProgramFixture.h"
#include "support/Eventually.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

class DesktopProgramTest : public DesktopProgramFixture
{
protected:
    // Starts the program and waits for its clock.
    QString startClock()
    {
        program = &run.start(xvfb.display());
        const QString clock = xvfb.waitForWindow(program->processId(), QStringLiteral("^Lakri$"));
        QThread::msleep(800);
        return clock;
    }
    // Right button on the clock's face, then the n-th enabled entry of its menu.
    void chooseFromClockMenu(const QString& clock, int entry)
    {
        const QPoint face = xvfb.geometry(clock).topLeft() + QPoint(42, 60);
        xvfb.xdotool({QStringLiteral("mousemove"), QString::number(face.x()), QString::number(face.y()),
                      QStringLiteral("click"), QStringLiteral("3")});
        QThread::msleep(500);
        QStringList keys = {QStringLiteral("key")};
        for (int i = 0; i < entry; ++i)
            keys << QStringLiteral("Down");
        xvfb.xdotool(keys << QStringLiteral("Return"));
    }
    // "About" from the clock's menu; its box's window, or empty when none opened.
    QString openAboutBox(const QString& clock)
    {
        chooseFromClockMenu(clock, 6);
        for (int attempt = 0; attempt < 50; ++attempt) {
            for (const QString& window : xvfb.visibleWindows(program->processId(), QStringLiteral("^Lakri$")))
                if (window != clock)
                    return window;
            QThread::msleep(100);
        }
        return {};
    }
    QString openSettings(const QString& clock)
    {
        chooseFromClockMenu(clock, 3); // "Pengaturan"
        return xvfb.waitForWindow(program->processId(), QStringLiteral("^Pengaturan$"));
    }
    bool viewable(const QString& window) const
    {
        return xvfb.output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
            .contains(QStringLiteral("IsViewable"));
    }
    void pressOn(const QString& window, const QString& key)
    {
        xvfb.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QThread::msleep(300);
        xvfb.xdotool({QStringLiteral("key"), key});
    }

    // The window manager's stacking of every client window, bottom first.
    QStringList stacking() const
    {
        const QString listed = xvfb.output(QStringLiteral("xprop"),
                                           {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QStringList ids;
        for (const QString& hex : listed.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << QString::number(hex.trimmed().toULongLong(nullptr, 16));
        return ids;
    }
    bool stackedAbove(const QString& upper, const QString& lower) const
    {
        const QStringList order = stacking();
        return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
    }

    QProcess* program = nullptr;
};

TEST_F(DesktopProgramTest, SettingsWindowOffersNoMinimiseAndComesBackWithInputAfterAForcedOne)
{
    const QString clock = startClock();
    ASSERT_FALSE(clock.isEmpty());
    QString settings = openSettings(clock);
    ASSERT_FALSE(settings.isEmpty());
    QThread::msleep(500);
    const QString actions = xvfb.output(QStringLiteral("xprop"),
                                        {QStringLiteral("-id"), settings, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << actions.toStdString();

    // Forced anyway: the settings window, then the clock, which takes its dialog along.
    xvfb.xdotool({QStringLiteral("windowminimize"), settings});
    xvfb.xdotool({QStringLiteral("windowminimize"), clock});
    QThread::msleep(500);
    QProcess& second = run.start(xvfb.display());
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_TRUE(eventually([&] { return viewable(settings) && viewable(clock); }, 5000));

    // The settings window holds the input: Escape closes it, and the clock takes the right button again.
    pressOn(settings, QStringLiteral("Escape"));
    EXPECT_TRUE(xvfb.waitForNoWindow(program->processId(), QStringLiteral("^Pengaturan$"), 5000));
    settings = openSettings(clock);
    EXPECT_FALSE(settings.isEmpty()) << "the clock's menu is blocked";
    EXPECT_TRUE(ProgramRun::isRunning(*program));
}

TEST_F(DesktopProgramTest, AltF4ClosesTheSettingsWindowButNotTheClock)
{
    const QString clock = startClock();
    ASSERT_FALSE(clock.isEmpty());
    const QString settings = openSettings(clock);
    ASSERT_FALSE(settings.isEmpty());
    pressOn(settings, QStringLiteral("alt+F4"));
    ASSERT_TRUE(xvfb.waitForNoWindow(program->processId(), QStringLiteral("^Pengaturan$"), 5000))
        << "the key does not reach the window manager";

    pressOn(clock, QStringLiteral("alt+F4"));
    QThread::msleep(1000);
    EXPECT_TRUE(viewable(clock));
    EXPECT_TRUE(ProgramRun::isRunning(*program));
}

TEST_F(DesktopProgramTest, AboutBoxOpensInTheMiddleOfTheScreen)
{
    const QString clock = startClock();
    ASSERT_FALSE(clock.isEmpty());
    const QString about = openAboutBox(clock);
    ASSERT_FALSE(about.isEmpty()) << "no about box";
    const QSize screen = xvfb.screenshot().size();
    const QPoint centre = xvfb.geometry(about).center();
    EXPECT_LE(std::abs(centre.x() - screen.width() / 2), 30) << centre.x();
    EXPECT_LE(std::abs(centre.y() - screen.height() / 2), 40) << centre.y();
    pressOn(about, QStringLiteral("Return"));
    EXPECT_TRUE(eventually(
        [&] { return xvfb.visibleWindows(program->processId(), QStringLiteral("^Lakri$")).size() == 1; }, 5000));
}

// With keep-on-top on, the clock never hides a box's text: neither its own boxes nor the
// box of a second start, which has no clock of its own.
TEST_F(DesktopProgramTest, BoxesOpenAboveTheClockKeptOnTop)
{
    // The clock in the middle of the screen, where every box opens.
    const QSize screen = xvfb.screenshot().size();
    run.writeSettings({{QStringLiteral("SoundSink"), QStringLiteral("fakesink sync=true")},
                       {QStringLiteral("TopMost"), QStringLiteral("Y")},
                       {QStringLiteral("X"), QString::number((screen.width() / 2 - 60) * 15)},
                       {QStringLiteral("Y"), QString::number((screen.height() / 2 - 40) * 15)}});
    const QString clock = startClock();
    ASSERT_FALSE(clock.isEmpty());

    const QString about = openAboutBox(clock);
    ASSERT_FALSE(about.isEmpty()) << "no about box";
    ASSERT_TRUE(xvfb.geometry(about).intersects(xvfb.geometry(clock))) << "the box and the clock overlap";
    QThread::msleep(300);
    EXPECT_TRUE(stackedAbove(about, clock)) << stacking().join(' ').toStdString();
    pressOn(about, QStringLiteral("Return"));

    ::kill(pid_t(program->processId()), SIGSTOP); // a copy that hangs keeps its clock on the screen
    QProcess& second = run.start(xvfb.display());
    const QString box = xvfb.waitForWindow(second.processId(), QStringLiteral("^Aplikasi ini akan ditutup!$"), 20000);
    ASSERT_FALSE(box.isEmpty()) << "no box from the second start";
    ASSERT_TRUE(xvfb.geometry(box).intersects(xvfb.geometry(clock)));
    QThread::msleep(300);
    EXPECT_TRUE(stackedAbove(box, clock)) << stacking().join(' ').toStdString();
    if (!qEnvironmentVariableIsEmpty("LAKRI_SCREENSHOT_DIR"))
        xvfb.screenshot().save(qEnvironmentVariable("LAKRI_SCREENSHOT_DIR") + QStringLiteral("/box-above-clock.png"));
    ::kill(pid_t(program->processId()), SIGCONT);
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("--window"), box, QStringLiteral("Return")});
    EXPECT_TRUE(second.waitForFinished(5000));
}

// Saved on a larger screen or a monitor since removed: the clock still shows, whole, on this screen.
TEST_F(DesktopProgramTest, AClockSavedOffTheScreenShowsWholeOnIt)
{
    run.writeSettings({{QStringLiteral("SoundSink"), QStringLiteral("fakesink sync=true")},
                       {QStringLiteral("X"), QStringLiteral("60000")},
                       {QStringLiteral("Y"), QStringLiteral("45000")}});
    const QString clock = startClock();
    ASSERT_FALSE(clock.isEmpty());
    const QRect screen(QPoint(0, 0), xvfb.screenshot().size());
    const QRect shown = xvfb.geometry(clock);
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << ',' << shown.y() << ' ' << shown.width() << 'x'
                                        << shown.height();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("60000"))) << "the saved place stays the user's";
}

} // namespace
