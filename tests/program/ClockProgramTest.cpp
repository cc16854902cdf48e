// The built program on a desktop under a private X server: the clock cut to
// its face, its menu, and a trip to the notification area and back.
#include "support/DesktopProgramFixture.h"
#include "support/Eventually.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using ClockProgramTest = DesktopProgramFixture;

TEST_F(ClockProgramTest, ClockIsCutToItsFaceAndGoesToTheTrayAndBack)
{
    QProcess& program = run.start(xvfb.display());
    const QString clock = xvfb.waitForWindow(program.processId(), QStringLiteral("^Lakri$"));
    ASSERT_FALSE(clock.isEmpty());
    ASSERT_TRUE(xvfb.waitUntilDrawn(clock, kFace, kDesktop)) << "the face was not drawn";
    const QRect place = xvfb.geometry(clock);
    ASSERT_FALSE(place.isEmpty());

    const QImage screen = xvfb.screenshot();
    ASSERT_FALSE(screen.isNull());
    // The window's corners show the desktop; its middle shows the face.
    EXPECT_EQ(screen.pixelColor(place.topLeft()), kDesktop);
    EXPECT_EQ(screen.pixelColor(place.topRight()), kDesktop);
    EXPECT_EQ(screen.pixelColor(place.bottomLeft()), kDesktop);
    EXPECT_NE(screen.pixelColor(place.topLeft() + QPoint(42, 30)), kDesktop);

    // Right button on the face, then "Minimized" (the fourth enabled entry).
    ASSERT_FALSE(xvfb.openMenuAt(program.processId(), place.topLeft() + kFace).isEmpty()) << "no menu";
    xvfb.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                  QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(xvfb.waitForNoWindow(program.processId(), QStringLiteral("^Lakri$"), 5000)) << "still shown";
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\"Minim\": \"Y\"")));

    // The icon in the notification area: the program's one small visible window.
    QString icon;
    eventually([&] {
        for (const QString& window : xvfb.visibleWindows(program.processId(), QStringLiteral(".*"))) {
            const QRect box = xvfb.geometry(window);
            if (box.width() <= 48 && box.height() <= 48)
                icon = window;
        }
        return !icon.isEmpty();
    });
    ASSERT_FALSE(icon.isEmpty()) << "no tray icon";
    const QPoint centre = xvfb.geometry(icon).center();
    xvfb.xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                  QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                  QStringLiteral("60"), QStringLiteral("1")});
    EXPECT_FALSE(xvfb.waitForWindow(program.processId(), QStringLiteral("^Lakri$"), 5000).isEmpty())
        << "the double click did not bring the clock back";
    EXPECT_TRUE(settingsText().contains(QStringLiteral("\"Minim\": \"N\"")));
    EXPECT_TRUE(ProgramRun::isRunning(program));
}

} // namespace
