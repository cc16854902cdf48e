/*
 * Tests drive a ClockWindow built on a TestProgram whose clock, sound player, message boxes,
 * launcher and settings are fakes, so every second of a school day can be stepped by hand. Each
 * test clears the schedule, inserts entries, sets the fake clock and calls clockTick itself,
 * because the window's own ticker is stopped. The assertions read what the fakes recorded: the
 * sounds played, the boxes shown and the commands launched. Between them the tests cover bells
 * ringing once per scheduled second, the repeat setting, midnight, late or jumping ticks, a clock
 * set back, power-off at ShutD and failed lookups.
 */
#include "clock/ClockWindow.h"
#include "shell/SettingsKeys.h"
#include "store/DayNames.h"
#include "support/TestProgram.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Monday 14 December 2026.
QDateTime monday(int hour, int minute, int second, int ms = 0)
{
    // Monday is fixed so that SENIN entries match. The milliseconds argument lets a test place two
    // ticks inside the same second.
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second, ms));
}

class BellTriggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The entries are emptied so each test sees only its own. The clock starts at 06:00:00,
        // which is the second a window created later looks up first.
        program.openSchedule();
        program.connection.statements().fullDelete();
        program.clock.set(monday(6, 0, 0));
    }
    void entry(const QString& day, const QString& time, const QString& sound)
    {
        // The description is always "BEL" and the day number comes from DayNames::number, so the
        // day text and its number always agree.
        program.connection.statements().entryInsert({day, time, sound, QStringLiteral("BEL"), DayNames::number(day)});
    }
    // The clock window, loaded at the fake clock's time.
    ClockWindow& clock()
    {
        // The window is created lazily, so a test can insert entries and set the clock first.
        // Construction itself looks up the current second, as
        // TheSecondTheProgramStartsInIsLookedUp shows.
        if (!window) {
            window = std::make_unique<ClockWindow>(program.services);
            // With the ticker stopped, only tickAt advances the window, so no real-time tick can
            // play a sound behind the test's back.
            window->ticker().stop(); // the test drives the ticks
        }
        return *window;
    }
    void tickAt(const QDateTime& now)
    {
        program.clock.set(now);
        clock().clockTick();
    }
    // Looks the label up by its object name and returns its shown text.
    QString label(const char* name) { return clock().findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    TestProgram program;
    std::unique_ptr<ClockWindow> window;
};

// 06:59:59.002 plays nothing. Ticks at 07:00:00.001 and 07:00:00.998 fall in one second and play
// once. 07:00:01.003 adds nothing, and no error box appears.
TEST_F(BellTriggerTest, BellRingsOnceAtItsSecondEvenWithTwoTicksInIt)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/masuk.mp3"));
    tickAt(monday(6, 59, 59, 2));
    EXPECT_TRUE(program.sound.plays.isEmpty());
    tickAt(monday(7, 0, 0, 1));
    tickAt(monday(7, 0, 0, 998));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/masuk.mp3"}));
    tickAt(monday(7, 0, 1, 3));
    EXPECT_EQ(program.sound.plays.size(), 1);
    EXPECT_TRUE(program.boxes.shown().isEmpty());
}

// A window created at 06:00:00 rings that second's bell during construction and shows "Senin" and
// "06:00:00" before any tick.
TEST_F(BellTriggerTest, TheSecondTheProgramStartsInIsLookedUp)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("06:00:00"), QStringLiteral("/bel/a.wav"));
    clock();
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/a.wav"}));
    EXPECT_EQ(label("lblDay"), "Senin");
    EXPECT_EQ(label("lblTime"), "06:00:00");
}

TEST_F(BellTriggerTest, RepeatPlaysTheBellExactlyOnceMoreAfterItEnds)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/a b.mp3"));
    // Only the exact text "Y" arms the repeat. "y", "N" and the empty string leave it off.
    for (const char* repeat : {"Y", "N", "y", ""}) {
        program.sound.plays.clear();
        program.settings.write(SettingsKeys::Repeat, QString::fromLatin1(repeat));
        // Ticking 06:59:59 and then 07:00:00 again in every round makes the bell ring anew each
        // time, as a clock set back does.
        tickAt(monday(6, 59, 59));
        tickAt(monday(7, 0, 0));
        RepeatWatcher& watcher = clock().repeatWatcher();
        const bool on = QString::fromLatin1(repeat) == "Y";
        EXPECT_EQ(watcher.isArmed(), on) << repeat;
        watcher.check(); // still playing
        EXPECT_EQ(program.sound.plays.size(), 1) << repeat;
        // Once the first play ends, check replays the sound once and disarms itself. The second
        // finish ends that replay, so the play count stays at two or one.
        program.sound.finish();
        if (watcher.isArmed())
            watcher.check();
        EXPECT_FALSE(watcher.isArmed());
        program.sound.finish();
        EXPECT_EQ(program.sound.plays, on ? QStringList({"/bel/a b.mp3", "/bel/a b.mp3"}) : QStringList({"/bel/a b.mp3"}))
            << repeat;
    }
}

TEST_F(BellTriggerTest, RepeatOfAMissingSoundPlaysItOnceMoreSilently)
{
    program.settings.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    // A length of 0 makes the sound count as ended at once. The first check therefore replays it
    // straight away, with no finish call, and disarms.
    program.sound.length = 0;
    entry(QStringLiteral("SENIN"), QStringLiteral("06:00:01"), QStringLiteral("/tidak/ada.wav"));
    tickAt(monday(6, 0, 1));
    clock().repeatWatcher().check();
    EXPECT_EQ(program.sound.plays.size(), 2);
    EXPECT_FALSE(clock().repeatWatcher().isArmed());
}

// With two entries in one second, only the one inserted first is played.
TEST_F(BellTriggerTest, TwoEntriesInOneSecondRingTheFirstRow)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("08:00:00"), QStringLiteral("/bel/first.wav"));
    entry(QStringLiteral("SENIN"), QStringLiteral("08:00:00"), QStringLiteral("/bel/second.wav"));
    tickAt(monday(8, 0, 0));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/first.wav"}));
}

// 09:05:07.400 is shown as "09:05:07": each part is zero-padded and the milliseconds are dropped.
TEST_F(BellTriggerTest, TimeIsShownWithTwoDigitsPerPart)
{
    tickAt(monday(9, 5, 7, 400));
    EXPECT_EQ(label("lblTime"), "09:05:07");
}

// The window opens at Sunday 23:59:59 showing "Minggu". The tick at Monday 00:00:00.003 switches
// to "Senin" and rings only the SENIN midnight entry; MINGGU's never plays.
TEST_F(BellTriggerTest, MidnightLooksTheFirstSecondUpUnderTheNewDay)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("00:00:00"), QStringLiteral("/bel/senin.wav"));
    entry(QStringLiteral("MINGGU"), QStringLiteral("00:00:00"), QStringLiteral("/bel/minggu.wav"));
    program.clock.set(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    clock();
    EXPECT_EQ(label("lblDay"), "Minggu");
    tickAt(monday(0, 0, 0, 3));
    EXPECT_EQ(label("lblDay"), "Senin");
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/senin.wav"}));
}

// A tick that skips from 06:59:59 to 07:00:01 still rings 07:00:00. A jump to 10:00:00 does not
// ring the 07:30:00 bell that lies in between.
TEST_F(BellTriggerTest, ASkippedSecondStillRingsButAJumpOfHoursRingsNothingFromThePast)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/skipped.wav"));
    entry(QStringLiteral("SENIN"), QStringLiteral("07:30:00"), QStringLiteral("/bel/past.wav"));
    tickAt(monday(6, 59, 59, 10));
    tickAt(monday(7, 0, 1, 20)); // the tick for 07:00:00 came late
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/skipped.wav"}));
    tickAt(monday(10, 0, 0)); // the computer slept
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/skipped.wav"}));
}

// After 07:00:01, going back to 07:00:00 rings that bell a second time.
TEST_F(BellTriggerTest, AClockSetBackRingsAgain)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/a.wav"));
    tickAt(monday(7, 0, 0));
    tickAt(monday(7, 0, 1));
    tickAt(monday(7, 0, 0));
    EXPECT_EQ(program.sound.plays.size(), 2);
}

// "13:30" powers off only at 13:30:00, not at 13:31. "0", an absent key and the one-digit "7:30"
// never power off, while "07:30" does.
TEST_F(BellTriggerTest, PowersOffAtShutDOnlyWhenItIsAFullTime)
{
    struct Case
    {
        const char* shutD; // nullptr: absent
        QDateTime at;
        bool powersOff;
    };
    const QList<Case> cases = {{"13:30", monday(13, 30, 0), true},  {"13:30", monday(13, 31, 0), false},
                               {"0", monday(0, 0, 0), false},       {nullptr, monday(13, 30, 0), false},
                               {"7:30", monday(7, 30, 0), false},   {"07:30", monday(7, 30, 0), true}};
    for (const Case& c : cases) {
        // Each case needs its own program, because a power-off ends the program and closes its
        // connection.
        TestProgram run;
        run.openSchedule();
        if (c.shutD)
            run.settings.write(SettingsKeys::ShutD, QString::fromLatin1(c.shutD));
        // Construction looks up the second before, so the one clockTick at c.at is the only chance
        // for a power-off.
        run.clock.set(c.at.addSecs(-1));
        ClockWindow window(run.services);
        window.ticker().stop();
        run.clock.set(c.at);
        window.clockTick();
        EXPECT_EQ(run.end.hasEnded(), c.powersOff) << (c.shutD ? c.shutD : "absent");
        if (c.powersOff) {
            // The power-off runs "systemctl poweroff" exactly once and leaves the schedule
            // connection closed.
            ASSERT_EQ(run.launcher.commands.size(), 1);
            EXPECT_EQ(run.launcher.commands[0].program, "systemctl");
            EXPECT_EQ(run.launcher.commands[0].arguments, QStringList({"poweroff"}));
            EXPECT_FALSE(run.connection.isOpen());
        } else {
            EXPECT_TRUE(run.launcher.commands.isEmpty());
        }
    }
}

// At 13:30:00 both the bell and the power-off start. A later tick finds the connection gone and
// launches nothing more.
TEST_F(BellTriggerTest, ABellAndThePowerOffInOneSecondBothStart)
{
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("13:30"));
    entry(QStringLiteral("SENIN"), QStringLiteral("13:30:00"), QStringLiteral("/bel/pulang.wav"));
    tickAt(monday(13, 29, 59));
    tickAt(monday(13, 30, 0));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/pulang.wav"}));
    EXPECT_TRUE(program.end.hasEnded());
    tickAt(monday(13, 30, 1)); // a tick already queued finds the connection gone; nothing more happens
    EXPECT_EQ(program.launcher.commands.size(), 1);
}

TEST_F(BellTriggerTest, ALookupErrorShowsOneBoxAtATimeAndTheNextSecondTriesAgain)
{
    clock();
    // Releasing the connection makes every lookup fail, so each tick tries to show an error box.
    program.connection.release(); // every lookup now fails
    int nested = 0;
    // The onShow hook runs while the box is open. Its two nested ticks must not add boxes, so only
    // one is recorded until the box closes.
    program.boxes.onShow = [&](const BoxRequest&) {
        // Ticks go on while the box is open; they must not stack more boxes.
        if (nested++ == 0) {
            tickAt(monday(6, 0, 2));
            tickAt(monday(6, 0, 3));
        }
    };
    tickAt(monday(6, 0, 1));
    ASSERT_EQ(program.boxes.shown().size(), 1);
    EXPECT_EQ(program.boxes.shown()[0].icon, BoxIcon::Exclamation);
    EXPECT_TRUE(program.boxes.shown()[0].text.startsWith(QStringLiteral("21 - ")));
    // Once the first box has closed, the next failing second shows a second box.
    tickAt(monday(6, 0, 4));
    EXPECT_EQ(program.boxes.shown().size(), 2);

    // Reopening the schedule lets the very next second's lookup succeed and ring.
    program.openSchedule();
    entry(QStringLiteral("SENIN"), QStringLiteral("06:00:05"), QStringLiteral("/bel/ok.wav"));
    tickAt(monday(6, 0, 5));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/ok.wav"}));
}

TEST_F(BellTriggerTest, ScheduleChangesActFromTheNextSecond)
{
    // An entry inserted after the 07:00:00 tick rings at 07:00:01, so the schedule is read again
    // each second.
    tickAt(monday(7, 0, 0));
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:01"), QStringLiteral("/bel/baru.wav"));
    tickAt(monday(7, 0, 1));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/baru.wav"}));
}

} // namespace
