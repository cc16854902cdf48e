// The day's bells held in memory: the bell rings at its second whatever
// another program does to the file then.
#include "bell/TodaysBells.h"
#include "bell/BellHeartbeat.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "support/EngineTestProgram.h"
#include "support/Eventually.h"
#include "support/ScheduleLocks.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <thread>

namespace {

// Dates are built from a day of December 2026 so that a test can cross midnight from the 13th, a
// Sunday, into the 14th by changing only the first argument.
QDateTime at(int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second, ms)); // the 14th is a Monday
}

// Each test starts from an opened schedule emptied of rows, so only the rows it adds can ring. The
// heartbeat is built later, in startAt, so rows added before that call are already in the file the
// engine first reads.
class TodaysBellsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.openSchedule();
        program.connection.timetable().removeAll();
    }
    // The fifth column is taken from the day name through DayNames::number, so the stored day
    // number always matches the name given; the note is always BEL.
    void entry(const QString& day, const QString& time, const QString& sound)
    {
        program.connection.timetable().add({day, time, sound, QStringLiteral("BEL"), DayNames::number(day)});
    }
    // The clock is set before the heartbeat is built, so start sees the intended time. The spy is
    // attached before start, so a failure during start is counted too.
    void startAt(const QDateTime& now)
    {
        program.clock.set(now);
        heartbeat = std::make_unique<BellHeartbeat>(program.engine);
        failures = std::make_unique<QSignalSpy>(heartbeat.get(), &BellHeartbeat::databaseFailed);
        heartbeat->start();
        // With the ticker stopped, beats come only from tickAt, and each test decides which
        // wall-clock second each beat sees.
        heartbeat->ticker().stop();
    }
    // A tick more than a second after the previous one can cover several seconds at once; the
    // midnight test depends on this.
    void tickAt(const QDateTime& now)
    {
        program.clock.set(now);
        heartbeat->beat();
    }

    EngineTestProgram program;
    // Both objects are held by pointer because they can only be made in startAt, after the clock
    // is set; the spy needs the heartbeat to exist.
    std::unique_ptr<BellHeartbeat> heartbeat;
    std::unique_ptr<QSignalSpy> failures;
};

// Another program's read transaction, and a writer of another waiting behind
// it: while both last no new reader gets in ("database is locked").
class ForeignLock
{
public:
    // The reader's open transaction keeps a shared lock. The writer's commit then waits for an
    // exclusive lock behind it, and under SQLite's rollback-journal locking that waiting writer
    // keeps new readers out.
    explicit ForeignLock(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_reader, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_reader, "BEGIN; SELECT count(*) FROM Data;", nullptr, nullptr, nullptr);
        sqlite3_open_v2(path.toUtf8().constData(), &m_writer, SQLITE_OPEN_READWRITE, nullptr);
        // The writer retries for up to twenty seconds instead of failing at once. It is therefore
        // still waiting through every tick of the test, and its row commits only once release ends
        // the reader.
        sqlite3_busy_timeout(m_writer, 20000);
        // sqlite3_exec blocks while it waits, so it runs on its own thread and the constructor
        // returns while the lock is still held.
        m_writing = std::thread([this] {
            sqlite3_exec(m_writer,
                         "BEGIN IMMEDIATE; INSERT INTO Data VALUES ('SENIN', '07:00:05', '/bel/asing.wav', 'ASING', 1, "
                         "(SELECT max(id) FROM Data) + 1); COMMIT;",
                         nullptr, nullptr, nullptr);
        });
    }
    // Releasing first joins the writer thread, so its connection is closed only after the thread
    // has stopped using it.
    ~ForeignLock()
    {
        release();
        sqlite3_close(m_writer);
    }
    // The reader ends; the writer then commits.
    void release()
    {
        // The null check lets release run twice, once from the test and once from the destructor,
        // without committing or closing the reader again.
        if (m_reader) {
            sqlite3_exec(m_reader, "COMMIT;", nullptr, nullptr, nullptr);
            sqlite3_close(m_reader);
            m_reader = nullptr;
        }
        // After the join, the writer's row, due at 07:00:05, is committed to the file.
        if (m_writing.joinable())
            m_writing.join();
    }

private:
    sqlite3* m_reader = nullptr;
    sqlite3* m_writer = nullptr;
    std::thread m_writing;
};

TEST_F(TodaysBellsTest, AForeignReadTransactionWithAWaitingWriterNeitherStopsNorDelaysTheBell)
{
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/masuk.wav"));
    // The engine starts three seconds before the 07:00:00 bell and reads the day while the file is
    // still open to readers.
    startAt(at(14, 6, 59, 57));
    ForeignLock lock(program.databasePath());
    // The ticks wait until a fresh open is actually refused, so every beat below meets the lock.
    ASSERT_TRUE(eventually([&] { return newReadersAreLockedOut(program.databasePath()); }));
    // A change just before makes the engine read the file again, into the lock.
    QFile file(program.databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    file.close();
    // The values of s from 58 to 62 give the seconds 06:59:58 to 07:00:02, so the bell's second
    // falls inside the locked stretch.
    for (int s = 58; s <= 62; ++s) {
        QElapsedTimer beat;
        beat.start();
        tickAt(at(14, 6, 59, 0).addSecs(s));
        // Not a speed target: a beat that waited for the lock takes the busy timeout at least.
        EXPECT_LT(beat.elapsed(), Database::kBusyTimeoutMs) << "the beat waited for the lock";
    }
    // The bell rang from the day held in memory, although the file could not be read at 07:00:00.
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/masuk.wav"}));
    EXPECT_EQ(failures->size(), 1) << "a lock that lasts is said once";

    lock.release(); // the writer's bell lands in the file
    // Once the lock is gone, the engine reads the changed file again, and the foreign row at
    // 07:00:05 rings on its own second.
    tickAt(at(14, 7, 0, 3));
    tickAt(at(14, 7, 0, 4));
    tickAt(at(14, 7, 0, 5));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/masuk.wav", "/bel/asing.wav"}));
}

TEST_F(TodaysBellsTest, AChangeSavedJustBeforeItsSecondRingsThen)
{
    // Two beats in the same second, 07:00:00.000 and 07:00:00.900, come before the save at
    // 07:00:01.
    startAt(at(14, 7, 0, 0));
    tickAt(at(14, 7, 0, 0, 900));
    // The row is saved through the engine's own connection after its day was read but before its
    // second, and it must still ring at 07:00:01.
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:01"), QStringLiteral("/bel/sendiri.wav")); // our own save
    tickAt(at(14, 7, 0, 1, 2));
    {
        // The scope closes the second connection before the next tick, so its row is committed to
        // the file that the heartbeat follows.
        ScheduleConnection other; // another user's copy saves
        other.open(program.databasePath());
        other.timetable().add({QStringLiteral("SENIN"), QStringLiteral("07:00:02"), QStringLiteral("/bel/lain.wav"),
                               QStringLiteral("BEL"), 1});
    }
    tickAt(at(14, 7, 0, 2, 2));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/sendiri.wav", "/bel/lain.wav"}));
}

TEST_F(TodaysBellsTest, ARestoredScheduleRingsFromTheNextSecondHoweverOldItsFileIs)
{
    // Both the old row and the restored row sit at 07:00:02. If both were heard, the old day would
    // still be held after the restore.
    entry(QStringLiteral("SENIN"), QStringLiteral("07:00:02"), QStringLiteral("/bel/lama.wav"));
    startAt(at(14, 7, 0, 0));
    // The restore: the connection released, a verified copy moved in, the connection opened on it.
    const QString restored = program.dir() + QStringLiteral("/restored.db3");
    ASSERT_TRUE(QFile::copy(program.databasePath(), restored));
    {
        ScheduleConnection copy;
        copy.open(restored);
        copy.timetable().removeAll();
        copy.timetable().add({QStringLiteral("SENIN"), QStringLiteral("07:00:02"), QStringLiteral("/bel/baru.wav"),
                              QStringLiteral("BEL"), 1});
    }
    QFile file(restored);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The restored file is stamped ten minutes in the past, older than the running file. The test
    // therefore checks that the older stamp does not make the engine keep its old day.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    file.close();
    // The connection is released before the rename and opened again after it, as a restore does.
    program.connection.release();
    ASSERT_EQ(::rename(QFile::encodeName(restored).constData(), QFile::encodeName(program.databasePath()).constData()),
              0);
    program.connection.open(program.databasePath());
    tickAt(at(14, 7, 0, 1));
    tickAt(at(14, 7, 0, 2));
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/baru.wav"}));
}

TEST_F(TodaysBellsTest, MidnightRingsTheNewDayEvenWhenTheFileCannotBeReadThenAndLateBeatsCatchUpAcrossIt)
{
    // Of the four rows, only the Sunday one at 00:00:01 must stay silent: its second passed before
    // the engine started at 23:59:57 on the 13th.
    entry(QStringLiteral("MINGGU"), QStringLiteral("23:59:59"), QStringLiteral("/bel/minggu.wav"));
    entry(QStringLiteral("SENIN"), QStringLiteral("00:00:00"), QStringLiteral("/bel/senin-0.wav"));
    entry(QStringLiteral("SENIN"), QStringLiteral("00:00:01"), QStringLiteral("/bel/senin-1.wav"));
    entry(QStringLiteral("MINGGU"), QStringLiteral("00:00:01"), QStringLiteral("/bel/minggu-pagi.wav"));
    startAt(at(13, 23, 59, 57));
    // After start, the file holds bytes that are not a database, so the new day's rows cannot be
    // read from it at midnight; they must still ring.
    ASSERT_TRUE(writeFile(program.databasePath(), "rusak"));
    tickAt(at(13, 23, 59, 58));
    tickAt(at(14, 0, 0, 1, 30)); // late: 23:59:59 and 00:00:00 are caught up
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/minggu.wav", "/bel/senin-0.wav", "/bel/senin-1.wav"}));
    // Only one failure is reported, even though the file stays unreadable across both beats.
    EXPECT_EQ(failures->size(), 1);
}

// The day held in memory rings exactly what the old lookup of each second
// found: the same day names matched (LIKE: letters in any case, "%" and "_"
// in the regional name), the same first row of a second.
TEST_F(TodaysBellsTest, RingsWhatTheLookupOfEachSecondFinds)
{
    // Each name is stored twice, at seconds n % 5. The sixteen rows fall on 08:00:00 to 08:00:04:
    // for example SENIN lands at :00 and :01, senin at :02 and :03, Senin at :04 and :00. Most
    // seconds therefore hold several names, and only the first matching row of a second may ring.
    const QStringList stored = {QStringLiteral("SENIN"),  QStringLiteral("senin"), QStringLiteral("Senin"),
                                QStringLiteral("SENIN "), QStringLiteral("SEN"),   QStringLiteral("Sénin"),
                                QStringLiteral("SELASA"), QStringLiteral("%")};
    QStringList times;
    int n = 0;
    for (const QString& day : stored) {
        for (int repeat = 0; repeat < 2; ++repeat) {
            const QString time = QStringLiteral("08:00:%1").arg(n++ % 5, 2, 10, QLatin1Char('0'));
            // The sound is the name plus the repeat index, which tells the two rows of one name
            // apart when the sounds are compared below.
            program.connection.timetable().add({day, time, day + QString::number(repeat), day, 1});
            times << time;
        }
    }
    // 08:00:09 holds no row, so both the memory and the SQL lookup must find nothing there.
    times << QStringLiteral("08:00:09");
    // Among the regional names are LIKE patterns with _ and %, and Minggu, which matches no stored
    // name except the bare %.
    for (const QString& regional : {QStringLiteral("Senin"), QStringLiteral("SENIN"), QStringLiteral("Sen_n"),
                                    QStringLiteral("S%"), QStringLiteral("Minggu")}) {
        // This locale gives the same name for every weekday, so only the regional name chosen in
        // the loop decides what matches on the 14th.
        struct Regional final : LocaleInfo
        {
            QString name;
            QString longDayName(int) const override { return name; }
            QString dateText(const QDate&) const override { return {}; }
            QString timeText(const QTime&) const override { return {}; }
        } named;
        named.name = regional;
        TodaysBells bells(program.connection, named);
        bells.resolve(QDate(2026, 12, 14));
        for (const QString& time : times) {
            const QueryResult found =
                Database::openReadOnly(program.databasePath())
                    ->query(QStringLiteral("SELECT * FROM Data WHERE Hari LIKE ? AND Jam = ? "), {regional, time});
            const BellEntry* bell =
                bells.at(QDateTime(QDate(2026, 12, 14), QTime::fromString(time, QStringLiteral("HH:mm:ss"))));
            // Either both the memory and the SQL lookup find a row at the second, or neither does.
            // Where they find one, its id and sound must be the same row's.
            ASSERT_EQ(bell != nullptr, !found.atEnd()) << regional.toStdString() << " " << time.toStdString();
            if (bell) {
                EXPECT_EQ(QString::number(bell->id), found.value(QStringLiteral("id")))
                    << regional.toStdString() << " " << time.toStdString();
                EXPECT_EQ(bell->sound, found.value(QStringLiteral("Data")));
            }
        }
    }
}

} // namespace
