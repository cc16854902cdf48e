/*
 * Drives the bell heartbeat through the clock, schedule, sound device, settings and command
 * launcher of an EngineTestProgram, and checks which sounds play, when the machine powers off and
 * what happens when the schedule file breaks. SetUp leaves the default timetable empty and sets
 * the clock to Monday 06:00:00. entry() adds rows, and tickAt() moves the clock and calls beat()
 * by hand. The first heartbeat() call builds and starts the heartbeat at whatever time the clock
 * shows then, so rows added before that call are seen by the start's own lookup. The ticker is
 * stopped at once, so only explicit beats advance the bell.
 */
#include "bell/BellHeartbeat.h"
#include "shell/SettingsKeys.h"
#include "store/DayNames.h"
#include "store/TimeText.h"
#include "support/EngineTestProgram.h"
#include "support/TestFiles.h"

#include <QFile>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Monday 14 December 2026.
QDateTime monday(int hour, int minute, int second, int ms = 0)
{
    // The date is fixed so the weekday is known. The optional milliseconds let a test put two
    // ticks inside one second, for example 07:00:00.001 and 07:00:00.998.
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second, ms));
}

class BellTriggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing the timetable after opening gives each test an empty week. A heartbeat built
        // without a tickAt therefore starts in the 06:00:00 second.
        program.openSchedule();
        program.connection.timetable().removeAll();
        program.clock.set(monday(6, 0, 0));
    }
    void entry(const QString& day, const QString& time, const QString& sound)
    {
        // Every row gets the note BEL and its day's number from DayNames, so tests vary only day,
        // time and sound.
        program.connection.timetable().add({day, time, sound, QStringLiteral("BEL"), DayNames::number(day)});
    }
    // The heartbeat, started at the fake clock's time; the test drives the beats.
    BellHeartbeat& heartbeat()
    {
        if (!beating) {
            beating = std::make_unique<BellHeartbeat>(program.engine);
            // The heartbeat itself is the context object, so both lambdas disconnect when it is
            // destroyed. They keep the last shown time text and day name for the assertions.
            QObject::connect(beating.get(), &BellHeartbeat::secondShown, beating.get(),
                             [this](const QDateTime&, const QString& text) { shownTime = text; });
            QObject::connect(beating.get(), &BellHeartbeat::dayLookedUp, beating.get(),
                             [this](const QString& day) { shownDay = day; });
            beating->start();
            // Stopping the ticker right after start() keeps the start's own lookup but removes
            // timer-driven beats, so the test alone decides when each second is checked.
            beating->ticker().stop();
        }
        return *beating;
    }
    // If no heartbeat exists yet, it is started at now and then beaten at that same now. Later
    // calls only beat.
    void tickAt(const QDateTime& now)
    {
        program.clock.set(now);
        heartbeat().beat();
    }

    EngineTestProgram program;
    // Null until heartbeat() is first called, so a test can write settings and rows before the
    // heartbeat starts.
    std::unique_ptr<BellHeartbeat> beating;
    QString shownTime;
    QString shownDay;
};

TEST_F(BellTriggerTest, BellRingsOnceAtItsSecondEvenWithTwoTicksInIt)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/masuk.mp3"));
    tickAt(monday(6, 59, 59, 2));
    EXPECT_TRUE(program.sound.plays.isEmpty());
    // Two beats inside 07:00:00, at 1 ms and at 998 ms, must give one play between them. The beat
    // at 07:00:01 must add none.
    tickAt(monday(7, 0, 0, 1));
    tickAt(monday(7, 0, 0, 998));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/masuk.mp3"}));
    tickAt(monday(7, 0, 1, 3));
    EXPECT_EQ(program.sound.plays.size(), 1);
}

TEST_F(BellTriggerTest, TheSecondTheProgramStartsInIsLookedUp)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("06:00:00"), QStringLiteral("/bel/a.wav"));
    // Constructing and starting the heartbeat at 06:00:00, with no beat at all, is expected to
    // play the 06:00:00 row and show the day and time.
    heartbeat();
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/a.wav"}));
    EXPECT_EQ(shownDay, "Senin");
    EXPECT_EQ(shownTime, "06:00:00");
}

TEST_F(BellTriggerTest, RepeatPlaysTheBellExactlyOnceMoreAfterItEnds)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/a b.mp3"));
    // Only the exact text "Y" turns repeating on; "y", "N" and the empty string leave it off. The
    // same heartbeat runs every pass. plays is cleared and the clock is set back to 06:59:59, and
    // 07:00:00 is expected to play once again in each pass.
    for (const char* repeat : {"Y", "N", "y", ""}) {
        program.sound.plays.clear();
        program.settings.write(SettingsKeys::Repeat, QString::fromLatin1(repeat));
        tickAt(monday(6, 59, 59));
        tickAt(monday(7, 0, 0));
        RepeatWatcher& watcher = heartbeat().repeatWatcher();
        const bool on = QString::fromLatin1(repeat) == "Y";
        EXPECT_EQ(watcher.isArmed(), on) << repeat;
        watcher.check(); // still playing
        EXPECT_EQ(program.sound.plays.size(), 1) << repeat;
        // Ending the first play lets an armed watcher replay the sound once. The second finish
        // ends that replay. This gives two plays for "Y" and one otherwise, with the watcher
        // disarmed either way.
        program.sound.finish();
        if (watcher.isArmed())
            watcher.check();
        EXPECT_FALSE(watcher.isArmed());
        program.sound.finish();
        EXPECT_EQ(program.sound.plays,
                  on ? QStringList({"/bel/a b.mp3", "/bel/a b.mp3"}) : QStringList({"/bel/a b.mp3"}))
            << repeat;
    }
}

TEST_F(BellTriggerTest, RepeatOfAMissingSoundPlaysItOnceMoreSilently)
{
    program.settings.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    // A length of zero makes the sound end at once, so one check() right after the bell is
    // expected to replay it and disarm.
    program.sound.length = 0;
    entry(QStringLiteral("SENIN"), QStringLiteral("06:00:01"), QStringLiteral("/tidak/ada.wav"));
    tickAt(monday(6, 0, 1));
    heartbeat().repeatWatcher().check();
    EXPECT_EQ(program.sound.plays.size(), 2);
    EXPECT_FALSE(heartbeat().repeatWatcher().isArmed());
}

TEST_F(BellTriggerTest, TwoEntriesInOneSecondRingTheFirstRow)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("08:00:00"), QStringLiteral("/bel/first.wav"));
    // Both rows share 08:00:00, and only the row added first plays.
    entry(QStringLiteral("SENIN"), QStringLiteral("08:00:00"), QStringLiteral("/bel/second.wav"));
    tickAt(monday(8, 0, 0));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/first.wav"}));
}

TEST_F(BellTriggerTest, TimeIsShownWithTwoDigitsPerPart)
{
    // 09:05:07.400 must show as "09:05:07": each part is padded to two digits and the milliseconds
    // are dropped.
    tickAt(monday(9, 5, 7, 400));
    EXPECT_EQ(shownTime, "09:05:07");
}

TEST_F(BellTriggerTest, MidnightLooksTheFirstSecondUpUnderTheNewDay)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("00:00:00"), QStringLiteral("/bel/senin.wav"));
    entry(QStringLiteral("MINGGU"), QStringLiteral("00:00:00"), QStringLiteral("/bel/minggu.wav"));
    // Starting at Sunday 23:59:59 shows Minggu. The beat just after midnight must switch to Senin
    // and play only Monday's 00:00:00 row, not Sunday's.
    program.clock.set(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    heartbeat();
    EXPECT_EQ(shownDay, "Minggu");
    tickAt(monday(0, 0, 0, 3));
    EXPECT_EQ(shownDay, "Senin");
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/senin.wav"}));
}

TEST_F(BellTriggerTest, ASkippedSecondStillRingsButAJumpOfHoursRingsNothingFromThePast)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/skipped.wav"));
    entry(QStringLiteral("SENIN"), QStringLiteral("07:30:00"), QStringLiteral("/bel/past.wav"));
    tickAt(monday(6, 59, 59, 10));
    // The beats jump from 06:59:59 to 07:00:01, yet the 07:00:00 row is still expected to play.
    tickAt(monday(7, 0, 1, 20)); // the tick for 07:00:00 came late
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/skipped.wav"}));
    // The jump from 07:00:01 to 10:00:00 passes 07:30:00 without playing it.
    tickAt(monday(10, 0, 0)); // the computer slept
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/skipped.wav"}));
}

TEST_F(BellTriggerTest, AClockCorrectionRingsNothingTwiceButAClockSetBackMinutesRingsAgain)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/a.wav"));
    tickAt(monday(7, 0, 0, 300));
    tickAt(monday(6, 59, 59, 700)); // stepped back 0.6 s by a time service
    // After the 0.6 s step back across the bell's second, the beats at 07:00:00.700 and
    // 07:00:01.700 must not play it again. Only the ten-minute setback below lets 07:00:00 ring a
    // second time.
    tickAt(monday(7, 0, 0, 700));
    tickAt(monday(7, 0, 1, 700));
    EXPECT_EQ(program.sound.plays.size(), 1);

    tickAt(monday(6, 50, 0)); // set back ten minutes by hand
    tickAt(monday(7, 0, 0));
    EXPECT_EQ(program.sound.plays.size(), 2);
}

TEST_F(BellTriggerTest, PowersOffAtShutDOnlyWhenItIsAFullTime)
{
    struct Case
    {
        const char* shutD; // nullptr: absent
        QDateTime at;
        bool powersOff;
    };
    // ShutD must match HH:MM exactly. "13:30" fires only at 13:30:00, not at 13:31:00. "7:30"
    // without the leading zero does not fire but "07:30" does. "0" and an absent setting never
    // power off.
    const QList<Case> cases = {{"13:30", monday(13, 30, 0), true}, {"13:30", monday(13, 31, 0), false},
                               {"0", monday(0, 0, 0), false},      {nullptr, monday(13, 30, 0), false},
                               {"7:30", monday(7, 30, 0), false},  {"07:30", monday(7, 30, 0), true}};
    for (const Case& c : cases) {
        // Each case builds its own program, so a powered-off run cannot leak into the next one.
        EngineTestProgram run;
        run.openSchedule();
        if (c.shutD)
            run.settings.write(SettingsKeys::ShutD, QString::fromLatin1(c.shutD));
        // The heartbeat starts one second before the case's time, so the single beat at that time
        // is a new second.
        run.clock.set(c.at.addSecs(-1));
        BellHeartbeat heartbeat(run.engine);
        heartbeat.start();
        heartbeat.ticker().stop();
        run.clock.set(c.at);
        heartbeat.beat();
        EXPECT_EQ(run.end.hasEnded(), c.powersOff) << (c.shutD ? c.shutD : "absent");
        // A power-off must launch exactly one command, systemctl poweroff, and leave the schedule
        // connection closed.
        if (c.powersOff) {
            ASSERT_EQ(run.launcher.commands.size(), 1);
            EXPECT_EQ(run.launcher.commands[0].program, "systemctl");
            EXPECT_EQ(run.launcher.commands[0].arguments, QStringList({"poweroff"}));
            EXPECT_FALSE(run.connection.isOpen());
        } else {
            EXPECT_TRUE(run.launcher.commands.isEmpty());
        }
    }
}

TEST_F(BellTriggerTest, ABellAndThePowerOffInOneSecondBothStart)
{
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("13:30"));
    entry(QStringLiteral("SENIN"), QStringLiteral("13:30:00"), QStringLiteral("/bel/pulang.wav"));
    tickAt(monday(13, 29, 59));
    // The 13:30:00 bell and the 13:30 power-off fall in the same beat, and the test expects both
    // to start.
    tickAt(monday(13, 30, 0));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/pulang.wav"}));
    EXPECT_TRUE(program.end.hasEnded());
    tickAt(monday(13, 30, 1)); // a tick already queued finds the connection gone; nothing more happens
    EXPECT_EQ(program.launcher.commands.size(), 1);
}

TEST_F(BellTriggerTest, AnUnreadableScheduleRingsTheBellsReadBeforeAndIsReportedOncePerOutage)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("06:00:03"), QStringLiteral("/bel/dari-memori.wav"));
    // Calling heartbeat() here starts it while the file is still readable, so Monday's rows are
    // read before the file is emptied.
    QSignalSpy failures(&heartbeat(), &BellHeartbeat::databaseFailed);
    const QByteArray saved = bytesOf(program.databasePath());
    ASSERT_TRUE(writeFile(program.databasePath(), {})); // emptied under the running program
    // Beats at 06:00:01 to 06:00:04 all meet the emptied file, yet the 06:00:03 row read at start
    // is still expected to play.
    for (int second = 1; second <= 4; ++second)
        tickAt(monday(6, 0, second));
    ASSERT_EQ(failures.size(), 1) << "a schedule that stays unreadable is reported once, not every second";
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/dari-memori.wav"})) << "the day read before rings on";

    ASSERT_TRUE(writeFile(program.databasePath(), saved));
    tickAt(monday(6, 0, 5)); // opened afresh
    entry(QStringLiteral("SENIN"), QStringLiteral("06:00:06"), QStringLiteral("/bel/ok.wav"));
    tickAt(monday(6, 0, 6));
    EXPECT_EQ(program.sound.plays.last(), "/bel/ok.wav");
    // After the good reads at 06:00:05 and 06:00:06, removing the file must raise databaseFailed a
    // second time.
    ASSERT_TRUE(QFile::remove(program.databasePath())); // a new outage after a working read is reported again
    tickAt(monday(6, 0, 7));
    EXPECT_EQ(failures.size(), 2);
}

TEST_F(BellTriggerTest, APowerOffDueWhileTheScheduleCannotBeReadStillComes)
{
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("13:30"));
    QSignalSpy failures(&heartbeat(), &BellHeartbeat::databaseFailed);
    tickAt(monday(13, 29, 59));
    // The 13:29:59 beat already ran, so only the 13:30:00 beat meets the damaged file. It must
    // report one failure and still power off.
    ASSERT_TRUE(writeFile(program.databasePath(), "damaged")); // every read fails
    tickAt(monday(13, 30, 0));
    EXPECT_EQ(failures.size(), 1);
    ASSERT_EQ(program.launcher.commands.size(), 1);
    EXPECT_EQ(program.launcher.commands[0].program, "systemctl");
    EXPECT_TRUE(program.end.hasEnded());
}

TEST_F(BellTriggerTest, APowerOffThatCannotStartKeepsTheProgramAndItsBells)
{
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("13:30"));
    entry(QStringLiteral("SENIN"), QStringLiteral("13:31:00"), QStringLiteral("/bel/sesudah.wav"));
    // With launching made to fail, the one attempt must leave the program running with its
    // connection open. It must raise one powerOffFailed whose text names the command, make no new
    // attempt at 13:30:01, and still ring the 13:31:00 bell.
    program.launcher.succeeds = false; // systemctl missing or not executable
    QSignalSpy failed(&heartbeat(), &BellHeartbeat::powerOffFailed);
    tickAt(monday(13, 29, 59));
    tickAt(monday(13, 30, 0));
    EXPECT_EQ(program.launcher.commands.size(), 1);
    EXPECT_FALSE(program.end.hasEnded());
    EXPECT_TRUE(program.connection.isOpen());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0][0].toString().contains(QStringLiteral("systemctl poweroff")));
    tickAt(monday(13, 30, 1));
    EXPECT_EQ(failed.size(), 1) << "said once";
    tickAt(monday(13, 31, 0));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/sesudah.wav"}));
}

TEST_F(BellTriggerTest, AStoredRelativeSoundRingsFromTheProgramFolder)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("Sound/Pembuka.mp3"));
    tickAt(monday(7, 0, 0));
    // A relative sound path is played joined to program.dir().
    EXPECT_EQ(program.sound.plays, QStringList({program.dir() + QStringLiteral("/Sound/Pembuka.mp3")}));
}

TEST_F(BellTriggerTest, ScheduleChangesActFromTheNextSecond)
{
    // This beat runs before the row exists, and the row added afterwards still rings at 07:00:01.
    tickAt(monday(7, 0, 0));
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:01"), QStringLiteral("/bel/baru.wav"));
    tickAt(monday(7, 0, 1));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/baru.wav"}));
}

TEST_F(BellTriggerTest, TheNextBellIsPreparedAFewSecondsAheadAndTheDaysSoundsAreExpected)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/masuk.mp3"));
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:02"), QStringLiteral("Sound/Lagu.mid"));
    entry(QStringLiteral("SELASA"), QStringLiteral("07:00:00"), QStringLiteral("/bel/masuk.mp3"));
    const QString lagu = program.dir() + QStringLiteral("/Sound/Lagu.mid");
    // At 06:59:55 the device's expected list must hold each distinct file of Monday and Tuesday
    // once, with the relative one resolved. No bell is yet near enough to be prepared.
    tickAt(monday(6, 59, 55));
    // Both days held, each file once, as the device will open them.
    QStringList expected = program.sound.expected;
    expected.sort();
    EXPECT_EQ(expected, QStringList({"/bel/masuk.mp3", lagu}));
    EXPECT_TRUE(program.sound.prepares.isEmpty()) << "nothing within the next seconds";
    // At 06:59:57, three seconds ahead, the 07:00:00 sound is the only one prepared.
    tickAt(monday(6, 59, 57));
    EXPECT_EQ(program.sound.prepares, QStringList({"/bel/masuk.mp3"}));
    // Ringing at its second; the next bell, two seconds on, is prepared in the same beat.
    tickAt(monday(7, 0, 0));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/masuk.mp3"}));
    EXPECT_EQ(program.sound.prepares.last(), lagu);
    tickAt(monday(7, 0, 2));
    EXPECT_EQ(program.sound.plays.last(), lagu);
}

TEST_F(BellTriggerTest, ADeviceWithALeadTimeIsToldTheNextBellThatEarlyAndTheLocalOpeningStaysAsItWas)
{
    struct Case
    {
        qint64 leadMs;
        int firstToldAt; // seconds before the bell; 0: never told
    };
    int minute = 0;
    // Each case pairs a device lead in milliseconds with the first count of seconds before the
    // bell at which the device is told of it: never for 0 ms, 3 s for 300 ms and 1000 ms, and 6 s
    // for 4500 ms. Preparing is checked against kPrepareAhead whatever the lead.
    for (const Case c : {Case{0, 0}, Case{300, 3}, Case{1000, 3}, Case{4500, 6}}) {
        SCOPED_TRACE(c.leadMs);
        // Assigning a new RecordingSoundDevice clears the previous case's plays, prepares and
        // aheads before its lead is set.
        program.sound = RecordingSoundDevice();
        program.sound.lead = c.leadMs;
        // Each case uses a minute of its own, 07:01, then 07:02 and so on, so its bell is a new
        // one.
        const QDateTime due = monday(7, ++minute, 0); // each case a bell of its own
        entry(QStringLiteral("SENIN"), TimeText::from(due.time()), QStringLiteral("/bel/masuk.mp3"));
        for (int before = 8; before >= 1; --before) {
            tickAt(due.addSecs(-before));
            const bool told = c.firstToldAt > 0 && before <= c.firstToldAt;
            ASSERT_EQ(program.sound.aheads.isEmpty(), !told) << before << " s before";
            if (told) {
                EXPECT_EQ(program.sound.aheads.last(), std::make_pair(QStringLiteral("/bel/masuk.mp3"), due));
            }
            EXPECT_EQ(program.sound.prepares.isEmpty(), before > BellHeartbeat::kPrepareAhead) << before << " s before";
        }
        tickAt(due);
        EXPECT_EQ(program.sound.plays, QStringList({"/bel/masuk.mp3"})) << "rung at its second all the same";
        // Removing the rows ends the case, so the next case's ticks see only its own bell.
        program.connection.timetable().removeAll();
    }
}

} // namespace
