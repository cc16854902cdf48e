// The built program on a desktop under a private X server: the options tab
// of its settings window acting on the running clock.
#include "support/DesktopProgramFixture.h"
#include "support/Eventually.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class OptionsProgramTest : public DesktopProgramFixture
{
protected:
    // The window manager's state of a window (_NET_WM_STATE), as xprop prints it.
    QString windowState(const QString& window)
    {
        QProcess xprop;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
        xprop.setProcessEnvironment(environment);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
        xprop.waitForFinished(5000);
        return QString::fromUtf8(xprop.readAllStandardOutput());
    }
    void click(const QPoint& at)
    {
        xvfb.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("1")});
    }
    bool waitForState(const QString& window, bool above)
    {
        return eventually([&] { return windowState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")) == above; });
    }
};

TEST_F(OptionsProgramTest, KeepOnTopActsOnTheClockAtOnce)
{
    QProcess& program = run.start(xvfb.display());
    const QString clock = xvfb.waitForWindow(program.processId(), QStringLiteral("^Lakri$"));
    ASSERT_FALSE(clock.isEmpty());
    ASSERT_TRUE(xvfb.waitUntilDrawn(clock, kFace, kDesktop)) << "the face was not drawn";
    EXPECT_FALSE(windowState(clock).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

    // "Pengaturan" from the clock's menu, then the options tab.
    ASSERT_FALSE(xvfb.openMenuAt(program.processId(), xvfb.geometry(clock).topLeft() + kFace).isEmpty()) << "no menu";
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                  QStringLiteral("Return")});
    const QString settings = xvfb.waitForWindow(program.processId(), QStringLiteral("^Pengaturan$"));
    ASSERT_FALSE(settings.isEmpty());
    // Check6's box: the frame's place on the tab plus the box's own place in it.
    const QPoint inTab(47, 112);
    const QPoint check6 = xvfb.geometry(settings).topLeft() + inTab;
    // The first tab drawn there, and the window active (a tab's shortcut acts in the active window only).
    ASSERT_TRUE(xvfb.waitUntilDrawn(settings, inTab, kDesktop)) << "the settings window was not drawn";
    ASSERT_TRUE(xvfb.waitForFocus(settings)) << "the settings window did not take the focus";
    const QRect around(check6 - QPoint(8, 8), QSize(16, 16));
    const QImage firstTab = xvfb.grab(around);
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("--window"), settings, QStringLiteral("alt+p")});
    ASSERT_TRUE(eventually([&] { return xvfb.grab(around) != firstTab; })) << "the options tab did not show";
    click(check6);
    EXPECT_TRUE(waitForState(clock, true)) << windowState(clock).toStdString();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\"TopMost\": \"Y\""))) << settingsText().toStdString();
    click(check6);
    EXPECT_TRUE(waitForState(clock, false)) << windowState(clock).toStdString();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\"TopMost\": \"N\"")));
    EXPECT_TRUE(ProgramRun::isRunning(program));
}

} // namespace
