// The built program on a desktop under a private X server: the options tab
// of its settings window acting on the running clock.
#include "support/DesktopProgramFixture.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (windowState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")) == above)
                return true;
            QThread::msleep(100);
        }
        return false;
    }
};

TEST_F(OptionsProgramTest, KeepOnTopActsOnTheClockAtOnce)
{
    QProcess& program = run.start(xvfb.display());
    const QString clock = xvfb.waitForWindow(program.processId(), QStringLiteral("^Lakri$"));
    ASSERT_FALSE(clock.isEmpty());
    QThread::msleep(800);
    EXPECT_FALSE(windowState(clock).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

    // "Pengaturan" from the clock's menu, then the options tab.
    const QPoint face = xvfb.geometry(clock).topLeft() + QPoint(42, 60);
    xvfb.xdotool({QStringLiteral("mousemove"), QString::number(face.x()), QString::number(face.y()),
                  QStringLiteral("click"), QStringLiteral("3")});
    QThread::msleep(500);
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                  QStringLiteral("Return")});
    const QString settings = xvfb.waitForWindow(program.processId(), QStringLiteral("^Pengaturan$"));
    ASSERT_FALSE(settings.isEmpty());
    QThread::msleep(500);
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("--window"), settings, QStringLiteral("alt+p")});
    QThread::msleep(300);

    // Check6's box: the frame's place on the tab plus the box's own place in it.
    const QPoint check6 = xvfb.geometry(settings).topLeft() + QPoint(47, 112);
    click(check6);
    EXPECT_TRUE(waitForState(clock, true)) << windowState(clock).toStdString();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\"TopMost\": \"Y\""))) << settingsText().toStdString();
    click(check6);
    EXPECT_TRUE(waitForState(clock, false)) << windowState(clock).toStdString();
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\"TopMost\": \"N\"")));
    EXPECT_TRUE(ProgramRun::isRunning(program));
}

} // namespace
