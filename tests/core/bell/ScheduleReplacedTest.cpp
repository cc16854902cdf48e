#include "bell/BellHeartbeat.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "support/EngineTestProgram.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Monday 14 December 2026.
QDateTime monday(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second));
}

// Another program replaces or rewrites the schedule file while the bell
// engine runs; the next bell must be the new file's.
class ScheduleReplacedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.openSchedule();
        program.connection.timetable().removeAll();
        program.clock.set(monday(6, 0, 0));
        heartbeat.start();
        heartbeat.ticker().stop();
    }
    void tickAt(int second)
    {
        program.clock.set(monday(6, 0, second));
        heartbeat.beat();
    }
    // A schedule file beside the running one: a copy of it with one more bell.
    QString otherScheduleWith(const QString& time, const QString& sound)
    {
        const QString path = program.dir() + QStringLiteral("/other.db3");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(program.databasePath(), path));
        ScheduleConnection other;
        other.open(path);
        other.timetable().add({QStringLiteral("SENIN"), time, sound, QStringLiteral("BEL"), 1});
        return path;
    }

    EngineTestProgram program;
    BellHeartbeat heartbeat{program.engine};
};

TEST_F(ScheduleReplacedTest, AFileMovedOverTheScheduleIsRungFrom)
{
    tickAt(1);
    const QString other = otherScheduleWith(QStringLiteral("06:00:03"), QStringLiteral("/bel/baru.wav"));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(program.databasePath()).constData()), 0);
    tickAt(2);
    tickAt(3);
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/baru.wav"}));
}

TEST_F(ScheduleReplacedTest, AFileCopiedInPlaceWithTheSameChangeCounterIsRungFrom)
{
    // Both files take one write after the copy, so their headers carry the
    // same change counter and their sizes match: only the content differs.
    const QString other = otherScheduleWith(QStringLiteral("06:00:03"), QStringLiteral("/bel/baru.wav"));
    program.connection.timetable().add({QStringLiteral("SENIN"), QStringLiteral("06:00:03"),
                                        QStringLiteral("/bel/lama.wav"), QStringLiteral("BEL"), 1});
    tickAt(1);
    const QByteArray replacement = bytesOf(other);
    ASSERT_EQ(replacement.mid(24, 4), bytesOf(program.databasePath()).mid(24, 4)) << "change counters differ";
    ASSERT_EQ(replacement.size(), bytesOf(program.databasePath()).size());
    ASSERT_TRUE(writeFile(program.databasePath(), replacement));
    tickAt(2);
    tickAt(3);
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/baru.wav"}));
}

TEST_F(ScheduleReplacedTest, ATruncatedOrMissingFileIsReportedOnceAndBellsComeBackWithTheFile)
{
    program.connection.timetable().add({QStringLiteral("SENIN"), QStringLiteral("06:00:08"),
                                        QStringLiteral("/bel/kembali.wav"), QStringLiteral("BEL"), 1});
    QSignalSpy failures(&heartbeat, &BellHeartbeat::databaseFailed);
    const QByteArray saved = bytesOf(program.databasePath());

    ASSERT_TRUE(writeFile(program.databasePath(), {}));
    tickAt(1);
    tickAt(2);
    EXPECT_EQ(failures.size(), 1);
    ASSERT_TRUE(writeFile(program.databasePath(), saved));
    tickAt(3);
    EXPECT_TRUE(program.sound.plays.isEmpty());

    ASSERT_TRUE(QFile::remove(program.databasePath()));
    tickAt(4);
    tickAt(5);
    EXPECT_EQ(failures.size(), 2) << "a new outage after a working second is said again, once";
    EXPECT_FALSE(QFile::exists(program.databasePath())) << "a missing schedule is never created empty";
    ASSERT_TRUE(writeFile(program.databasePath(), saved));
    tickAt(6);
    tickAt(7);
    tickAt(8);
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/kembali.wav"}));
    EXPECT_EQ(failures.size(), 2);
}

TEST_F(ScheduleReplacedTest, OurOwnChangeIsNotTakenForAReplacement)
{
    // An editor list refreshed a second after each save would lose the row the user just clicked.
    QSignalSpy replaced(&heartbeat, &BellHeartbeat::scheduleReplaced);
    program.connection.timetable().add(
        {QStringLiteral("SENIN"), QStringLiteral("06:30:00"), QStringLiteral("/bel/a.wav"), QStringLiteral("BEL"), 1});
    tickAt(1);
    tickAt(2);
    EXPECT_EQ(replaced.size(), 0);

    {
        ScheduleConnection other;
        other.open(program.databasePath());
        other.timetable().removeAll();
    }
    tickAt(3);
    EXPECT_EQ(replaced.size(), 1);
}

TEST_F(ScheduleReplacedTest, AnUnchangedFileIsNotOpenedAgain)
{
    // A file changed long ago, so its stamp is settled.
    QFile file(program.databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    program.connection.followFile(); // the change of time itself
    EXPECT_EQ(program.connection.followFile(), ScheduleConnection::Follow::Unchanged);
}

} // namespace
