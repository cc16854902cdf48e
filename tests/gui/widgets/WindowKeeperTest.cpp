// No window of the program stays minimised, and the open dialog comes back with the window asked for.
#include "widgets/WindowKeeper.h"
#include "settings/SettingsOpener.h"
#include "settings/SettingsWindow.h"
#include "support/Eventually.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace {

TEST(WindowKeeperTest, DialogsAskForNoMinimiseAndAMinimisedWindowIsShownAgain)
{
    // The fake records how often the keeper asks for a window without a minimise button; after
    // both windows are shown, only the dialog has counted.
    RecordingWindowHints hints;
    WindowKeeper keeper(hints);
    QWidget clock;
    clock.show();
    QDialog dialog(&clock);
    dialog.show();
    EXPECT_EQ(hints.noMinimiseCalls, 1) << "only the dialog, not the clock";

    // Each window is minimised in turn and must come back visible and no longer minimised.
    for (QWidget* window : {static_cast<QWidget*>(&dialog), &clock}) {
        window->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(window->isMinimized());
        EXPECT_TRUE(eventually([&] { return !window->isMinimized() && window->isVisible(); }));
    }
}

TEST(WindowKeeperTest, PengaturanAgainRestoresTheMinimisedSettingsWindow)
{
    TestProgram program;
    program.copyBuiltSkins();
    program.openSchedule();
    QWidget clock;
    SettingsOpener opener(program.services, &clock);
    opener.open(false); // from the tray menu: without waiting
    SettingsWindow* window = opener.openWindow();
    ASSERT_NE(window, nullptr);
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(window->isMinimized());

    // A second open from the tray menu reuses the existing window and brings it back from the
    // minimised state.
    opener.open(false);
    EXPECT_EQ(opener.openWindow(), window) << "the same window, not a second one";
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    window->close();
}

} // namespace
