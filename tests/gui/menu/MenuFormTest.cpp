/*
 * Exercises the clock window's menu form: the file, skins and tray menus, the manual bell entries,
 * the about box, the tooltips, minimising to the tray and back, exit and power off, and how
 * settings open. Each fixture test starts with the schedule open, the timetable emptied and the
 * fake clock at ten o'clock on a fixed Monday. The clock window is built only on the first
 * clock(), menu() or entry() call. After that, bells beat only when a test calls bells.beat()
 * having set the fake clock, so each bell time is chosen by the test. Sound, settings, message
 * boxes and the program's end are fakes that the tests read afterwards.
 */
#include "menu/MenuForm.h"
#include "app/Startup.h"
#include "bell/BellService.h"
#include "clock/ClockWindow.h"
#include "menu/TrayIcon.h"
#include "shell/SettingsKeys.h"
#include "store/DayNames.h"
#include "support/TestProgram.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Flattens a menu to objectName=text strings, with "-" for separators, so a whole menu is compared
// in one check. A submenu's entry has an empty objectName and shows as "=Tema".
QStringList entries(QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->objectName() + QLatin1Char('=') + action->text());
    return out;
}

class MenuFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.openSchedule();
        // The timetable is emptied so that only bells a test adds itself can ring.
        program.connection.timetable().removeAll();
        program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)));
    }
    ClockWindow& clock()
    {
        // Built once and then reused, so a test's later calls all see the same window and menu.
        if (!window) {
            window = std::make_unique<ClockWindow>(program.services, bells);
            // Stopping right after the start leaves every later beat to explicit bells.beat()
            // calls, which follow the fake clock.
            bells.start(); // the first beat, as at start-up; the test gives the others
            bells.stop();
            window->showUnlessMinimised();
        }
        return *window;
    }
    MenuForm& menu() { return clock().menu(); }
    QAction* entry(const char* name) { return menu().action(QString::fromLatin1(name)); }

    TestProgram program;
    // Declared after program, so it is constructed from program.services only once those exist.
    BellService bells{program.services};
    // Declared last, so it is destroyed first, before the bells and the program it was built from.
    std::unique_ptr<ClockWindow> window;
};

TEST_F(MenuFormTest, MenusHoldTheirEntriesInOrder)
{
    EXPECT_EQ(menu().fileMenu()->objectName(), "mnuFile");
    // The Date and Time entries show the fake clock's moment, and the skins submenu appears as its
    // unnamed "=Tema" entry.
    EXPECT_EQ(entries(menu().fileMenu()),
              QStringList({"Date=Date: 14/12/2026", "Time=Time: 10.00.00", "buka=Bel 1", "tutup=Bel 2",
                           "Atur=Pengaturan", "MnuMini=Minimized", "-", "=Tema", "-", "about=About", "Close=Exit"}));
    QMenu* skins = menu().fileMenu()->findChild<QMenu*>(QStringLiteral("Skins"));
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(entries(skins), QStringList({"Aqua=Aqua", "Digital=Digital", "Matrix=Matrix"}));
    EXPECT_EQ(entries(menu().trayMenu()), QStringList({"minRestore=Restore", "minbuka=Bel 1", "mintutup=Bel 2",
                                                       "minAtur=Pengaturan", "-", "minabout=About", "minexit=Exit"}));
    // Date and Time only display and are disabled. Restore is hidden while the window itself is
    // shown.
    EXPECT_FALSE(entry("Date")->isEnabled());
    EXPECT_FALSE(entry("Time")->isEnabled());
    EXPECT_FALSE(entry("minRestore")->isVisible());
    EXPECT_TRUE(entry("buka")->isEnabled());
}

TEST_F(MenuFormTest, ManualBellsPlayOnceAndCutOffAScheduledBell)
{
    // Repeat is switched on, yet each manual bell is expected to play exactly once.
    program.settings.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    program.connection.timetable().add(
        {QStringLiteral("SENIN"), QStringLiteral("10:00:01"), QStringLiteral("/bel/jadwal.mp3"), {}, 1});
    clock();
    // The beat at 10:00:01 rings the scheduled bell first. Then one manual bell from the file menu
    // and one from the tray menu play in turn, giving three sounds in that order.
    program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 1)));
    bells.beat();
    entry("buka")->trigger();
    entry("mintutup")->trigger();
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/jadwal.mp3", program.dir() + "/Sound/Pembuka.mp3",
                                                program.dir() + "/Sound/Penutup.mp3"}));
}

TEST_F(MenuFormTest, AboutShowsTheVersionAndCredit)
{
    entry("minabout")->trigger();
    ASSERT_EQ(program.boxes.shown().size(), 1);
    const BoxRequest& box = program.boxes.shown()[0];
    EXPECT_EQ(box.icon, BoxIcon::Information);
    EXPECT_EQ(box.title, "Lakri");
    // The fixed prefix " Lakri Version 3.8 - " is 21 characters long, so a size above 21 shows
    // that something follows it.
    EXPECT_TRUE(box.text.startsWith(QStringLiteral(" Lakri Version 3.8 - "))) << box.text.toStdString();
    EXPECT_GT(box.text.size(), 21);
}

TEST_F(MenuFormTest, ACopyThatDoesNotRingSaysWhoDoesAndStillPlaysTheBellsPressed)
{
    // The same fake lock is given to both the engine and the services, so the bell engine and the
    // menu see the same holder.
    FakeBellLock lock;
    lock.free = false; // another user's copy rings this schedule
    program.engine.bellLock = &lock;
    program.services.bellLock = &lock;
    program.connection.timetable().add(
        {QStringLiteral("SENIN"), QStringLiteral("10:00:01"), QStringLiteral("/bel/jadwal.mp3"), {}, 1});
    clock();
    program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 1)));
    // The scheduled bell at 10:00:01 stays silent because the lock is taken, but the manual bell
    // still plays.
    bells.beat();
    entry("buka")->trigger();
    EXPECT_EQ(program.sound.plays, QStringList({program.dir() + "/Sound/Pembuka.mp3"}));

    // The note names the holder that the fake lock reports, and it is placed ahead of today's
    // timetable on the tooltip.
    const QString note = QStringLiteral("Bel dibunyikan oleh proses 4321 (pengguna guru)");
    EXPECT_EQ(clock().toolTip(), note + QStringLiteral("\nJadwal hari ini: REGULER"));
    entry("about")->trigger();
    ASSERT_EQ(program.boxes.shown().size(), 1);
    // The about box appends the note after CR LF.
    EXPECT_EQ(program.boxes.shown()[0].text, MenuForm::aboutText() + QStringLiteral("\r\n") + note);

    lock.free = true; // the ringer ended: this copy rings now, and says nothing more
    // A beat with the lock now free takes the bells over, and the tooltip drops the note.
    program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 2)));
    bells.beat();
    EXPECT_EQ(clock().toolTip(), "Jadwal hari ini: REGULER");
    entry("minabout")->trigger();
    EXPECT_EQ(program.boxes.shown().last().text, MenuForm::aboutText());
}

// Today's choice is on the clock's and the tray icon's tooltip, and follows a change of the calendar.
TEST_F(MenuFormTest, TooltipsSayWhatTodayRings)
{
    // A one-day range for today marked LIBUR, with its description shown on both tooltips.
    const QDate today(2026, 12, 14);
    const qint64 range =
        program.connection.calendar().add({0, today, today, QStringLiteral("LIBUR"), QStringLiteral("Hari Guru")});
    clock();
    EXPECT_EQ(clock().toolTip(), "Hari ini libur: Hari Guru");
    EXPECT_EQ(menu().tray().tip(), "Lakri Running\nHari ini libur: Hari Guru");

    // The timetable is created and checked first, so the changed range names one that exists.
    ASSERT_EQ(program.connection.timetableNames().create(QStringLiteral("RAMADAN")), TimetableNames::Problem::None);
    // The range is stretched over four days and pointed at RAMADAN. The next beat makes both
    // tooltips reread the calendar.
    program.connection.calendar().change({range, today, today.addDays(3), QStringLiteral("RAMADAN"), {}});
    program.clock.set(QDateTime(today, QTime(10, 0, 1)));
    bells.beat();
    EXPECT_EQ(clock().toolTip(), "Jadwal hari ini: RAMADAN");
    EXPECT_EQ(menu().tray().tip(), "Lakri Running\nJadwal hari ini: RAMADAN");
}

TEST_F(MenuFormTest, MinimiseAndRestoreKeepSettingCheckMarkAndIconInStep)
{
    clock();
    entry("MnuMini")->trigger();
    // Minimising writes Y, checks the entry, shows the tray icon with its tip and balloon, and
    // hides the clock.
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Minim), "Y");
    EXPECT_TRUE(entry("MnuMini")->isChecked());
    EXPECT_TRUE(menu().tray().isShown());
    EXPECT_EQ(menu().tray().tip(), "Lakri Running\nJadwal hari ini: REGULER");
    EXPECT_EQ(menu().tray().balloonShown(), "Lakri running as service now,\r\nDouble klik to show");
    EXPECT_FALSE(clock().isVisible());

    // A double click on the tray icon undoes each of these, writing N and clearing the balloon.
    emit menu().tray().doubleClicked();
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Minim), "N");
    EXPECT_FALSE(entry("MnuMini")->isChecked());
    EXPECT_FALSE(menu().tray().isShown());
    EXPECT_TRUE(menu().tray().balloonShown().isEmpty());
    EXPECT_TRUE(clock().isVisible());

    // The first trigger minimises again. The second, with the entry now checked, restores.
    entry("MnuMini")->trigger();
    entry("MnuMini")->trigger(); // checked: restores
    EXPECT_TRUE(clock().isVisible());
    EXPECT_FALSE(menu().tray().isShown());
}

TEST_F(MenuFormTest, StartsMinimisedWhenTheProgramEndedSoWithoutWritingTheSetting)
{
    // Minim is stored as Y before Startup runs, so the program starts in the tray.
    program.settings.write(SettingsKeys::Minim, QStringLiteral("Y"));
    FakeSingleInstance instance;
    Startup startup(program.services, instance);
    ASSERT_TRUE(startup.run());
    ClockWindow* clock = startup.clockWindow();
    EXPECT_FALSE(clock->isVisible());
    EXPECT_TRUE(clock->menu().tray().isShown());
    EXPECT_FALSE(clock->menu().tray().balloonShown().isEmpty());
    EXPECT_TRUE(clock->menu().action(QStringLiteral("MnuMini"))->isChecked());
    // Starting minimised leaves the stored value as it was instead of writing it again.
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Minim), "Y");

    // A second start brings it back from the tray.
    instance.requestActivation();
    EXPECT_TRUE(clock->isVisible());
    EXPECT_FALSE(clock->menu().tray().isShown());
    // Coming back from the tray writes N, as a restore from the menu does.
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Minim), "N");
}

TEST_F(MenuFormTest, TrayRightButtonClearsTheBalloonAndPopsUpTheTrayMenu)
{
    entry("MnuMini")->trigger();
    QString popped;
    // Queued before the right press, this runs when events are next processed, inside the popup's
    // own loop or at processEvents. It records which popup is active and closes it, so the test
    // cannot block on an open menu.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = popup->objectName();
            popup->close();
        }
    });
    emit menu().tray().rightPressed();
    QApplication::processEvents();
    EXPECT_TRUE(menu().tray().balloonShown().isEmpty());
    EXPECT_EQ(popped, "mnuKlikKa");
    EXPECT_TRUE(menu().tray().isShown()) << "the icon stays";
}

TEST_F(MenuFormTest, ExitAndPowerOffLeaveNoIconAndReleaseTheConnection)
{
    entry("MnuMini")->trigger();
    // Exit is taken from the tray menu while the window is minimised.
    entry("minexit")->trigger();
    EXPECT_TRUE(program.end.hasEnded());
    EXPECT_FALSE(menu().tray().isShown());
    EXPECT_FALSE(program.connection.isOpen());
    EXPECT_TRUE(program.boxes.shown().isEmpty()) << "nothing is asked";
}

TEST_F(MenuFormTest, PowerOffWhileInTheTrayRemovesTheIcon)
{
    // Power off is set for 10:00. Minimising happens at 09:59:59, and the beat at 10:00:00 then
    // reaches the power-off time while the icon is shown.
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("10:00"));
    program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 59, 59)));
    entry("MnuMini")->trigger();
    program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)));
    bells.beat();
    EXPECT_TRUE(program.end.hasEnded());
    EXPECT_FALSE(menu().tray().isShown());
}

TEST_F(MenuFormTest, SettingsOpenModalFromTheClockAndWithoutWaitingFromTheTray)
{
    QList<bool> opened;
    // The opener is replaced by a recorder of the modal flag, so no settings window opens during
    // the test.
    menu().setSettingsOpener([&](bool modal) { opened << modal; });
    entry("Atur")->trigger();
    entry("minAtur")->trigger();
    EXPECT_EQ(opened, QList<bool>({true, false}));
}

TEST(TrayIconTest, TipIsTrimmedAndClearingWithoutIconDoesNothing)
{
    // A tray icon with a null icon: clearing the balloon and removing the icon before it was ever
    // shown leave it hidden, and addToTray trims the tip.
    TrayIcon tray{QIcon()};
    tray.clearBalloon();
    tray.removeFromTray();
    EXPECT_FALSE(tray.isShown());
    tray.addToTray(QStringLiteral("  Lakri Running  "));
    EXPECT_EQ(tray.tip(), "Lakri Running");
    EXPECT_TRUE(tray.isShown());
}

} // namespace
