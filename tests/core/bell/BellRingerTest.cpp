// One schedule, one bell engine: copies ringing from one schedule file (other
// users', the bell box) ring each bell once between them.
#include "bell/BellHeartbeat.h"
#include "bell/BellJournal.h"
#include "bell/JournalWriter.h"
#include "platform/linux/LockFile.h"
#include "platform/linux/ScheduleBellLock.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "store/DayNames.h"
#include "support/EngineTestProgram.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Builds a time of day on one fixed date, the day the SENIN entries below are for.
QDateTime monday(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second));
}

// A copy of the program on the schedule of another: its own settings, sound
// device, journal and bell lock, the same schedule file.
struct Copy
{
    // Every copy opens the same schedule file, but holds its own bell lock, built on that file's
    // path, and its own journal.
    explicit Copy(const QString& schedulePath) : lock(schedulePath)
    {
        program.connection.open(schedulePath);
        program.engine.bellLock = &lock;
        program.engine.events = &journal;
    }
    // The spy is made before start() so the ringer note sent during start is caught. The ticker is
    // stopped so only tickAt drives beats.
    void start(const QDateTime& at)
    {
        program.clock.set(at);
        heartbeat = std::make_unique<BellHeartbeat>(program.engine);
        notes = std::make_unique<QSignalSpy>(heartbeat.get(), &BellHeartbeat::ringerChanged);
        heartbeat->start();
        heartbeat->ticker().stop();
    }
    void tickAt(const QDateTime& at)
    {
        program.clock.set(at);
        heartbeat->beat();
    }
    // Unlike the journal test helpers, empty lines are not skipped, so the trailing newline adds
    // an empty kind; counts of a named kind are unaffected.
    QStringList journalKinds()
    {
        writer.flush();
        QStringList kinds;
        QFile file(writer.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n'))
                kinds << QString::fromUtf8(line.split('\t').value(1));
        }
        return kinds;
    }

    EngineTestProgram program;
    ScheduleBellLock lock;
    JournalWriter writer{program.m_dir.filePath(QStringLiteral("state/jurnal-bel.log"))};
    BellJournal journal{writer, program.clock, program.sound};
    std::unique_ptr<BellHeartbeat> heartbeat;
    std::unique_ptr<QSignalSpy> notes;
};

TEST(BellRingerTest, TwoCopiesOnOneScheduleRingOnceAndTheOtherTakesOverWhenTheRingerEnds)
{
    EngineTestProgram schedule;
    schedule.openSchedule();
    schedule.connection.timetable().removeAll();
    // Three bells one second apart, with sound paths built from their times, so each play can be
    // traced to its second.
    for (const char* time : {"07:00:00", "07:00:01", "07:00:02"})
        schedule.connection.timetable().add({QStringLiteral("SENIN"), QString::fromLatin1(time),
                                             QStringLiteral("/bel/%1.wav").arg(QLatin1String(time)),
                                             QStringLiteral("BEL"), 1});
    // The first copy is held by pointer so it can be destroyed mid-test, which releases its lock.
    auto first = std::make_unique<Copy>(schedule.databasePath());
    Copy second(schedule.databasePath());
    first->start(monday(6, 59, 58));
    second.start(monday(6, 59, 58));
    // Both copies beat at 06:59:59 and 07:00:00, the first before the second each time, so the
    // first takes the lock.
    for (int s = 59; s <= 60; ++s) {
        first->tickAt(monday(6, 59, 0).addSecs(s));
        second.tickAt(monday(6, 59, 0).addSecs(s));
    }
    EXPECT_EQ(first->program.sound.plays, QStringList({"/bel/07:00:00.wav"}));
    EXPECT_TRUE(second.program.sound.plays.isEmpty()) << "a second copy rang the same bell";
    EXPECT_TRUE(first->heartbeat->ringsHere());
    EXPECT_FALSE(second.heartbeat->ringsHere());

    // The copy that does not ring says so once, naming the one that does; "--check" names it too.
    const QString me = QStringLiteral("proses %1 (pengguna %2)").arg(::getpid()).arg(LockFile::thisUser());
    EXPECT_EQ(second.journalKinds().count(QStringLiteral("bel-dibunyikan-lain")), 1);
    ASSERT_EQ(second.notes->size(), 1);
    EXPECT_EQ(second.notes->at(0).at(0).toString(), QStringLiteral("Bel dibunyikan oleh ") + me);
    // ringerOf reads the holder of the lock from the schedule path alone, without any copy.
    const std::optional<BellRinger> ringer = ScheduleBellLock::ringerOf(schedule.databasePath());
    ASSERT_TRUE(ringer.has_value());
    EXPECT_EQ(ringer->text(), me);

    // The ringer ends: the other rings the very next bell.
    first.reset();
    // With the first copy gone, the second takes the lock on its next beat and rings both
    // remaining bells.
    second.tickAt(monday(7, 0, 1));
    second.tickAt(monday(7, 0, 2));
    EXPECT_EQ(second.program.sound.plays, QStringList({"/bel/07:00:01.wav", "/bel/07:00:02.wav"}));
    EXPECT_EQ(second.journalKinds().count(QStringLiteral("bel-diambil-alih")), 1);
    // The last note is an empty string once this copy rings itself.
    EXPECT_EQ(second.notes->last().at(0).toString(), QString()) << "the face no longer names another ringer";
}

TEST(BellRingerTest, ACopyThatDoesNotRingTriesTheLockOnceABeatAndPowersOffByItsOwnSettings)
{
    EngineTestProgram program;
    program.openSchedule();
    program.connection.timetable().add(
        {QStringLiteral("SENIN"), QStringLiteral("13:29:59"), QStringLiteral("/bel/a.wav"), QStringLiteral("BEL"), 1});
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("13:30"));
    // The fake lock is never free, so this copy never rings.
    FakeBellLock lock;
    lock.free = false;
    program.engine.bellLock = &lock;
    program.clock.set(monday(13, 29, 57));
    BellHeartbeat heartbeat(program.engine);
    heartbeat.start();
    heartbeat.ticker().stop();
    // Beats at 13:29:58, 13:29:59 and 13:30:00: the bell at 13:29:59 stays silent, yet the
    // power-off at 13:30 runs.
    for (int s = 58; s <= 60; ++s) {
        program.clock.set(monday(13, 29, 0).addSecs(s));
        heartbeat.beat();
    }
    EXPECT_TRUE(program.sound.plays.isEmpty());
    // Four tries: one at start and one for each of the three beats.
    EXPECT_EQ(lock.tries, 4) << "one try a beat, nothing more";
    ASSERT_EQ(program.launcher.commands.size(), 1) << "the power-off is each copy's own";
    EXPECT_TRUE(program.end.hasEnded());
}

} // namespace
