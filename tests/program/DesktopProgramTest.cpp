// The program on a desktop with a window manager and a panel, tried as a new
// user would: no window-manager action leaves it unreachable while it runs.
#include "support/DesktopProgramFixture.h"
#include "support/Eventually.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

class DesktopProgramTest : public DesktopProgramFixture
{
protected:
    // Starts the program and waits for its clock.
    QString startClock(bool keepErrors = false)
    {
        program = &run.start(xvfb.display(), keepErrors);
        const QString clock = xvfb.waitForWindow(program->processId(), QStringLiteral("^Lakri$"));
        EXPECT_TRUE(clock.isEmpty() || xvfb.waitUntilDrawn(clock, kFace, kDesktop)) << "the face was not drawn";
        return clock;
    }
    // Right button on the clock's face, then the n-th enabled entry of its menu.
    void chooseFromClockMenu(const QString& clock, int entry)
    {
        const QPoint face = xvfb.geometry(clock).topLeft() + kFace;
        ASSERT_FALSE(xvfb.openMenuAt(program->processId(), face).isEmpty()) << "the clock's menu did not open";
        QStringList keys = {QStringLiteral("key")};
        for (int i = 0; i < entry; ++i)
            keys << QStringLiteral("Down");
        xvfb.xdotool(keys << QStringLiteral("Return"));
    }
    // "About" from the clock's menu; its box's window, or empty when none opened.
    QString openAboutBox(const QString& clock)
    {
        chooseFromClockMenu(clock, 6);
        QString box;
        eventually([&] {
            for (const QString& window : xvfb.visibleWindows(program->processId(), QStringLiteral("^Lakri$")))
                if (window != clock)
                    box = window;
            return !box.isEmpty();
        });
        return box;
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
    // Waits until the clock's face has changed this many times: seconds it went on showing.
    bool facesShown(const QString& clock, int count)
    {
        const QRect face = xvfb.geometry(clock);
        QImage shown = xvfb.grab(face);
        for (int i = 0; i < count; ++i) {
            if (!eventually([&] { return xvfb.grab(face) != shown; }, 3000))
                return false;
            shown = xvfb.grab(face);
        }
        return true;
    }
    void pressOn(const QString& window, const QString& key)
    {
        ASSERT_TRUE(xvfb.activate(window)) << "the window did not take the focus";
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
    bool stacked(const QString& window) const { return stacking().contains(window); }
    bool stackedAbove(const QString& upper, const QString& lower) const
    {
        const QStringList order = stacking();
        return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
    }

    QProcess* program = nullptr;
};

TEST_F(DesktopProgramTest, SettingsWindowOffersNoMinimiseAndComesBackWithInputAfterAForcedOne)
{
    const QString clock = startClock(true);
    ASSERT_FALSE(clock.isEmpty());
    QString settings = openSettings(clock);
    ASSERT_FALSE(settings.isEmpty());
    // Set by the window manager once it has taken the window in.
    QString actions;
    EXPECT_TRUE(eventually([&] {
        actions = xvfb.output(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), settings, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
        return actions.contains(QLatin1Char('='));
    })) << actions.toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << actions.toStdString();

    // Forced anyway: the settings window, then the clock, which takes its dialog along.
    xvfb.xdotool({QStringLiteral("windowminimize"), settings});
    xvfb.xdotool({QStringLiteral("windowminimize"), clock});
    // Both were minimised once the program has noticed it of each (it may show them again at once).
    QByteArray errors;
    ASSERT_TRUE(eventually([&] {
        errors += program->readAllStandardError();
        return errors.contains("\"frmMain\" was minimised") && errors.contains("\"frmAtur\" was minimised");
    })) << "nothing was minimised: "
        << errors.toStdString();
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
    // Nothing may happen, so nothing to wait for: the clock goes on showing
    // two more seconds, time for the window manager's request to have come.
    EXPECT_TRUE(facesShown(clock, 2)) << "the clock stopped";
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
    ASSERT_TRUE(eventually([&] { return stacked(about); })) << "the window manager did not take the box in";
    EXPECT_TRUE(stackedAbove(about, clock)) << stacking().join(' ').toStdString();
    pressOn(about, QStringLiteral("Return"));

    ::kill(pid_t(program->processId()), SIGSTOP); // a copy that hangs keeps its clock on the screen
    QProcess& second = run.start(xvfb.display());
    const QString box = xvfb.waitForWindow(second.processId(), QStringLiteral("^Aplikasi ini akan ditutup!$"), 20000);
    ASSERT_FALSE(box.isEmpty()) << "no box from the second start";
    ASSERT_TRUE(xvfb.geometry(box).intersects(xvfb.geometry(clock)));
    ASSERT_TRUE(eventually([&] { return stacked(box); })) << "the window manager did not take the box in";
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
