/*
 * Drives the bell engine with a test clock and a sound device that reports each play, writes every
 * event through BellJournal into a JournalWriter, and then reads the journal back as tab-separated
 * lines. The heartbeat's ticker is stopped, so each beat happens only when tickAt moves the clock
 * and calls beat. The tests check the bell and repeat lines with their due time and onset, each
 * failure line with its reason, the power-off line written before the end, and that a journal that
 * cannot be written costs no bell. Separate tests check the writer's rotation cap and where the
 * journal lives by default.
 */
#include "bell/BellJournal.h"
#include "bell/BellHeartbeat.h"
#include "bell/JournalWriter.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "store/DayNames.h"
#include "support/EngineTestProgram.h"
#include "support/EnvironmentGuard.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 14/12/2026 is a Monday, so every time here falls on SENIN entries.
QDateTime monday(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second));
}

// A device that tells what became of each play, as the real one learns it
// afterwards: a file that exists starts 40 ms after the play, any other fails.
class ReportingSoundDevice final : public SoundDevice
{
public:
    // Holds the test clock so a started play can report its onset 40 ms after now.
    explicit ReportingSoundDevice(Clock& clock) : m_clock(clock) {}
    void play(const QString& path) override
    {
        // Each play starts at position 0; a test moves position to length to end the sound.
        plays << path;
        position = 0;
    }
    // An empty string in plays marks a stop, so lastPlay then reports nothing.
    void stop() override { plays << QString(); }
    qint64 lengthMs(const QString&) override { return length; }
    qint64 positionMs(const QString&) override { return position; }
    PlayReport lastPlay() const override
    {
        if (plays.isEmpty() || plays.last().isEmpty())
            return {};
        const QString path = plays.last();
        // A path that is not a regular file fails, and carries noOutput as given by the test.
        if (!QFileInfo(path).isFile())
            return {PlayReport::Outcome::Failed, path, {}, noOutput};
        return {PlayReport::Outcome::Started, path, m_clock.now().addMSecs(40), false};
    }

    QStringList plays;
    qint64 length = 2000;
    qint64 position = 0;
    bool noOutput = false;

private:
    Clock& m_clock;
};

class BellJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timetable is emptied so each test rings only the entries it adds.
        program.openSchedule();
        program.connection.timetable().removeAll();
        // Two seconds before the first bell time, so no beat from start-up is due.
        program.clock.set(monday(6, 59, 58));
        QFile sound(program.m_dir.filePath(QStringLiteral("bel.wav")));
        ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        // The bytes are only there so the file exists; the test device never reads them.
        sound.write("RIFF");
        soundPath = sound.fileName();
    }
    void entry(const QString& time, const QString& sound, const QString& description = QStringLiteral("Masuk"))
    {
        const QString day = QStringLiteral("SENIN");
        // The day number comes from DayNames, so the entry sorts as a real Monday entry.
        program.connection.timetable().add({day, time, sound, description, DayNames::number(day)});
    }
    void start(const QString& journalPath)
    {
        writer = std::make_unique<JournalWriter>(journalPath);
        journal = std::make_unique<BellJournal>(*writer, program.clock, device);
        // The journal is hooked into the engine's events before the heartbeat starts, so no event
        // is missed.
        engine.events = journal.get();
        heartbeat = std::make_unique<BellHeartbeat>(engine);
        heartbeat->start();
        // Stopping the ticker leaves tickAt as the only thing that beats.
        heartbeat->ticker().stop();
    }
    void tickAt(const QDateTime& now)
    {
        program.clock.set(now);
        heartbeat->beat();
    }
    QString journalPath() const { return program.m_dir.filePath(QStringLiteral("state/Lakri/jurnal-bel.log")); }
    // The journal's lines, split at the tabs.
    QList<QStringList> lines()
    {
        // Written lines may still be waiting in the writer, so it is flushed before the file is
        // read.
        writer->flush();
        QFile file(writer->filePath());
        QList<QStringList> result;
        // A journal that was never written reads as no lines.
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                result.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
        }
        return result;
    }
    static QStringList ofKind(const QList<QStringList>& all, const QString& kind)
    {
        // Returns the first line whose second field is kind; with no match the empty list fails
        // every contains check that follows.
        for (const QStringList& line : all) {
            if (line.value(1) == kind)
                return line;
        }
        return {};
    }

    EngineTestProgram program;
    ReportingSoundDevice device{program.clock};
    EngineServices engine{program.folder,   program.settings, program.connection, program.clock,   program.locale,
                          program.launcher, device,           program.end,        program.registry};
    QString soundPath;
    std::unique_ptr<JournalWriter> writer;
    std::unique_ptr<BellJournal> journal;
    std::unique_ptr<BellHeartbeat> heartbeat;
};

TEST_F(BellJournalTest, ScheduledBellAndItsRepeatAreOneLineEachWithDueSecondAndOnset)
{
    // The tab inside the description must not split a journal field; it comes out as a space in
    // ket=.
    entry(QStringLiteral("07:00:00"), soundPath, QStringLiteral("Masuk\tkelas"));
    program.settings.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    start(journalPath());
    tickAt(monday(6, 59, 59));
    // The beat lands 3 ms after 07:00:00 and the device starts 40 ms later, so the onset is
    // 07:00:00.043 while jadwal= keeps 07:00:00.
    tickAt(monday(7, 0, 0).addMSecs(3));
    device.position = device.length; // the bell has ended: the watcher repeats it
    heartbeat->repeatWatcher().check();

    const QList<QStringList> all = lines();
    // The beat at 06:59:59 writes nothing, so only the bell and its repeat are there.
    ASSERT_EQ(all.size(), 2) << all.size();
    const QStringList bell = all.at(0);
    EXPECT_EQ(bell.value(0), BellJournal::timeText(monday(7, 0, 0).addMSecs(43))) << "a line starts with its time";
    EXPECT_EQ(bell.value(1), "bel");
    for (const QString& field :
         {QStringLiteral("hasil=berbunyi"),
          QStringLiteral("mulai=") + BellJournal::timeText(monday(7, 0, 0).addMSecs(43)),
          QStringLiteral("jadwal=") + BellJournal::timeText(monday(7, 0, 0)), QStringLiteral("hari=SENIN"),
          QStringLiteral("jam=07:00:00"), QStringLiteral("ket=Masuk kelas"), QStringLiteral("suara=") + soundPath})
        EXPECT_TRUE(bell.contains(field)) << field.toStdString() << " in " << bell.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(
        std::any_of(bell.begin(), bell.end(), [](const QString& f) { return f.startsWith("id=") && f.size() > 3; }));
    EXPECT_TRUE(all.at(1).value(1) == "bel-ulang" && all.at(1).contains("hasil=berbunyi"))
        << all.at(1).join('|').toStdString();
}

TEST_F(BellJournalTest, FailuresOfTheBellPathAreWrittenWithTheirReason)
{
    entry(QStringLiteral("07:00:00"), program.m_dir.filePath(QStringLiteral("hilang.mp3")));
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("07:02"));
    program.launcher.succeeds = false;
    start(journalPath());
    tickAt(monday(7, 0, 0));
    // From 07:00:00 to 07:00:04 the beats skipped 01, 02 and 03, so three seconds are caught up.
    tickAt(monday(7, 0, 4)); // a late beat: three seconds caught up
    // From 07:00:04 to 07:02:00 is 116 seconds, the gap the jump line gives.
    tickAt(monday(7, 2, 0)); // the clock jumped past the grace; the power-off cannot start
    // Overwriting the schedule with junk makes the next reads fail.
    ASSERT_TRUE(writeFile(program.databasePath(), "damaged"));
    tickAt(monday(7, 2, 1)); // the schedule cannot be read
    tickAt(monday(7, 2, 2)); // ...still: said once

    const QList<QStringList> all = lines();
    const QStringList bell = ofKind(all, QStringLiteral("bel"));
    EXPECT_TRUE(bell.contains("hasil=gagal") && bell.contains("alasan=berkas suara tidak ada"))
        << bell.join('|').toStdString();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const QStringList& l) {
        return l.value(1) == "detik-tersusul" && l.contains("jumlah=3");
    }));
    const QStringList jump = ofKind(all, QStringLiteral("jam-melompat"));
    EXPECT_TRUE(jump.contains("selisih-detik=116")) << jump.join('|').toStdString();
    const QStringList powerOff = ofKind(all, QStringLiteral("matikan-komputer"));
    EXPECT_TRUE(powerOff.contains("hasil=gagal") && powerOff.contains("alasan=No such file or directory"))
        << powerOff.join('|').toStdString();
    // Two failing beats in a row still give a single database-gagal line.
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [](const QStringList& l) { return l.value(1) == "database-gagal"; }), 1);

    // A bell with no output to ring through says so.
    device.noOutput = true;
    device.play(program.m_dir.filePath(QStringLiteral("juga-hilang.mp3")));
    // The manual bell is handed to the journal directly, with the path just played.
    journal->manualBellPlayed(device.plays.last());
    const QStringList manual = lines().last();
    EXPECT_TRUE(manual.value(1) == "bel-manual" && manual.contains("alasan=tidak ada keluaran suara"))
        << manual.join('|').toStdString();
}

TEST_F(BellJournalTest, PowerOffIsWrittenBeforeTheProgramEnds)
{
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("07:00"));
    start(journalPath());
    tickAt(monday(7, 0, 0));
    // The end has already happened here, and the power-off line must still be in the journal.
    ASSERT_TRUE(program.end.hasEnded());
    const QStringList powerOff = ofKind(lines(), QStringLiteral("matikan-komputer"));
    EXPECT_TRUE(powerOff.contains("hasil=dijalankan")) << powerOff.join('|').toStdString();
}

TEST_F(BellJournalTest, UnwritableJournalCostsNoBell)
{
    entry(QStringLiteral("07:00:00"), soundPath);
    QFile blocker(program.m_dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where the journal's folder should be, so the journal cannot be
    // created.
    start(QDir(blocker.fileName()).filePath(QStringLiteral("Lakri/jurnal-bel.log")));
    tickAt(monday(7, 0, 0));
    writer->flush(); // returns: the lines are dropped, not waited on
    // The bell rang exactly once despite the journal.
    EXPECT_EQ(device.plays, QStringList({soundPath}));
    EXPECT_FALSE(QFileInfo::exists(writer->filePath()));
}

TEST(JournalWriterTest, RotatesAtTheCapAndKeepsOnlySoMany)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jurnal-bel.log"));
    constexpr qint64 kCap = 1000;
    JournalWriter writer(path, kCap, 2);
    // Three digits plus 46 x's plus the newline make 50 bytes, so 20 lines fill the 1000-byte cap
    // exactly.
    const QString line = QString(49, QLatin1Char('x')); // 50 bytes with its newline
    for (int i = 0; i < 100; ++i) {
        writer.append(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + line.mid(3));
        writer.flush();
    }
    EXPECT_LE(QFileInfo(path).size(), kCap);
    // 100 lines fill five caps; with two kept, each rotated file holds exactly 1000 bytes and no
    // .3 is left.
    EXPECT_EQ(QFileInfo(writer.rotatedPaths().at(0)).size(), kCap);
    EXPECT_EQ(QFileInfo(writer.rotatedPaths().at(1)).size(), kCap);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".3")));
    QFile newest(path);
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(newest.readAll().trimmed().endsWith(QByteArray("099") + line.mid(3).toLatin1()));
}

TEST(JournalPathTest, LivesInTheStateFolder)
{
    // The guard sets XDG_STATE_HOME for this test only; the journal goes under it in Lakri.
    EnvironmentGuard state("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(BellJournal::defaultFilePath(), "/srv/state/Lakri/jurnal-bel.log");
}

} // namespace
