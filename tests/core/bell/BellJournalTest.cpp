/*
 * Tests how bell events become journal lines: the bell and its repeat, each kind of failure with
 * its reason, late and missed bells, power-off, and log rotation. Each test adds SENIN entries to
 * an emptied timetable, then calls start() to wire a JournalWriter and a BellJournal into a
 * BellHeartbeat whose ticker is stopped. It then drives the heartbeat by hand with tickAt(), which
 * sets the fake clock and beats once. Afterwards lines() flushes the writer and reads the file
 * back as tab-split fields: field 0 is the time, field 1 the kind, the rest key=value pairs.
 * ReportingSoundDevice decides each play's outcome from what the test has scripted for its path.
 */
#include "bell/BellJournal.h"
#include "bell/BellHeartbeat.h"
#include "bell/JournalWriter.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "store/DayNames.h"
#include "support/EngineTestProgram.h"
#include "support/EnvironmentGuard.h"
#include "support/Eventually.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Builds a time of day on one fixed date, so every entry, tick and expected time text in these
// tests falls on the same day.
QDateTime monday(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second));
}

// A device that tells what became of each play, as the real one learns it
// afterwards: a file that exists starts 40 ms after the play, any other fails;
// the test may script a failure for a path, or hold a path back from starting.
class ReportingSoundDevice final : public SoundDevice
{
public:
    explicit ReportingSoundDevice(Clock& clock) : m_clock(clock) {}
    // Each play is recorded and rewinds the position, so a later test can move position to length
    // to make the bell look finished.
    void play(const QString& path) override
    {
        plays << path;
        position = 0;
    }
    // A stop is recorded as an empty path, which makes lastPlay report nothing until the next
    // play.
    void stop() override { plays << QString(); }
    qint64 lengthMs(const QString&) override { return length; }
    qint64 positionMs(const QString&) override { return position; }
    // Checks run in a fixed order: a held-back path is Pending before any scripted failure is
    // looked at, and a scripted failure wins over the file check. Only an existing file with
    // nothing scripted is Started, 40 ms after the fake clock's now. The fourth member is true for
    // a scripted OutputUnavailable, or for a missing file while noOutput is set.
    PlayReport lastPlay() const override
    {
        if (plays.isEmpty() || plays.last().isEmpty())
            return {};
        const QString path = plays.last();
        if (slow.contains(path))
            return {PlayReport::Outcome::Pending, path, {}, false};
        if (const auto failure = failures.constFind(path); failure != failures.cend())
            return {PlayReport::Outcome::Failed, path, {}, *failure == SoundFailure::OutputUnavailable, *failure};
        if (!QFileInfo(path).isFile())
            return {PlayReport::Outcome::Failed, path, {}, noOutput};
        return {PlayReport::Outcome::Started, path, m_clock.now().addMSecs(40), false};
    }

    QStringList plays;
    qint64 length = 2000;
    qint64 position = 0;
    bool noOutput = false;
    QHash<QString, SoundFailure> failures;
    QStringList slow; // still starting

private:
    Clock& m_clock;
};

class BellJournalTest : public ::testing::Test
{
protected:
    // The shipped timetable is emptied so only each test's own entries can ring. The clock starts
    // two seconds before 07:00:00, ahead of every bell. bel.wav gets content so the device finds a
    // real file and reports it Started.
    void SetUp() override
    {
        program.openSchedule();
        program.connection.timetable().removeAll();
        program.clock.set(monday(6, 59, 58));
        QFile sound(program.m_dir.filePath(QStringLiteral("bel.wav")));
        ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        sound.write("RIFF");
        soundPath = sound.fileName();
    }
    // Every entry is for SENIN; the last field is that day's number as DayNames gives it.
    void entry(const QString& time, const QString& sound, const QString& description = QStringLiteral("Masuk"))
    {
        const QString day = QStringLiteral("SENIN");
        program.connection.timetable().add({day, time, sound, description, DayNames::number(day)});
    }
    // The ticker is stopped right after start(), so from then on only tickAt() and explicit checks
    // drive the heartbeat and each test controls every beat.
    void start(const QString& journalPath)
    {
        writer = std::make_unique<JournalWriter>(journalPath);
        journal = std::make_unique<BellJournal>(*writer, program.clock, device);
        engine.events = journal.get();
        heartbeat = std::make_unique<BellHeartbeat>(engine);
        heartbeat->start();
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
        // Flushes first so every line appended so far is in the file before it is read; an
        // unopenable file yields an empty list.
        writer->flush();
        QFile file(writer->filePath());
        QList<QStringList> result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                result.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
        }
        return result;
    }
    // With null content no file is written and only the path is returned, which the tests use both
    // to make a missing sound and to rebuild a path already made.
    QString sound(const char* name, const QByteArray& content = "RIFF")
    {
        const QString path = program.m_dir.filePath(QString::fromUtf8(name));
        if (!content.isNull())
            writeFile(path, content);
        return path;
    }
    // The lines of one kind that name this sound.
    static QList<QStringList> linesOf(const QList<QStringList>& all, const QString& kind, const QString& sound)
    {
        QList<QStringList> found;
        for (const QStringList& line : all) {
            if (line.value(1) == kind && line.contains(QStringLiteral("suara=") + sound))
                found.append(line);
        }
        return found;
    }
    // Renders lines with | between fields and a newline between lines, for assertion messages.
    static std::string text(const QList<QStringList>& lines)
    {
        QStringList texts;
        for (const QStringList& line : lines)
            texts << line.join(QLatin1Char('|'));
        return texts.join(QLatin1Char('\n')).toStdString();
    }
    // Returns the first line of that kind, or an empty list when there is none, so a following
    // contains() check fails rather than crashes.
    static QStringList ofKind(const QList<QStringList>& all, const QString& kind)
    {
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
    // The tab in the description must come out as a space (ket=Masuk kelas), or it would split the
    // line's fields.
    entry(QStringLiteral("07:00:00"), soundPath, QStringLiteral("Masuk\tkelas"));
    program.settings.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    start(journalPath());
    tickAt(monday(6, 59, 59));
    // The bell is played 3 ms after its second; the device reports its onset 40 ms later, so the
    // expected start time is 07:00:00 plus 43 ms.
    tickAt(monday(7, 0, 0).addMSecs(3));
    device.position = device.length; // the bell has ended: the watcher repeats it
    heartbeat->repeatWatcher().check();

    // Besides the day's line (what the calendar made of it), the bell and its repeat.
    QList<QStringList> all = lines();
    // The first line is the day's line of kind hari; it is dropped so the two remaining lines are
    // the bell and its repeat.
    ASSERT_EQ(all.value(0).value(1), "hari");
    all.removeFirst();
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
    // From the beat at 07:00:00 to the one at 07:00:04, seconds 1, 2 and 3 were skipped, hence
    // jumlah=3.
    tickAt(monday(7, 0, 4)); // a late beat: three seconds caught up
    // From 07:00:04 to 07:02:00 is 116 seconds, the selisih-detik value below. The launcher is set
    // to fail, so the power-off at 07:02 is journaled as failed.
    tickAt(monday(7, 2, 0)); // the clock jumped past the grace; the power-off cannot start
    ASSERT_TRUE(writeFile(program.databasePath(), "damaged"));
    tickAt(monday(7, 2, 1)); // the schedule cannot be read
    // Two beats over a damaged schedule must still give a single database-gagal line.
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
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [](const QStringList& l) { return l.value(1) == "database-gagal"; }), 1);

    // A bell with no output to ring through says so.
    device.noOutput = true;
    // This is outside the heartbeat: the play and the manualBellPlayed call are made directly, and
    // the missing file with noOutput set gives the output reason.
    device.play(program.m_dir.filePath(QStringLiteral("juga-hilang.mp3")));
    journal->manualBellPlayed(device.plays.last());
    const QStringList manual = lines().last();
    EXPECT_TRUE(manual.value(1) == "bel-manual" && manual.contains("alasan=tidak ada keluaran suara"))
        << manual.join('|').toStdString();
}

// Every bell that did not ring is one `bel` line, hasil=gagal, with the true
// reason: what the device learned of the file and the output, or that the next
// bell came before it was heard.
TEST_F(BellJournalTest, EachBellThatStayedSilentIsOneLineWithItsReason)
{
    struct Case
    {
        const char* sound;
        QByteArray content; // null: no file
        SoundFailure reported;
        const char* reason;
    };
    const Case cases[] = {
        {"hilang.wav", QByteArray(), SoundFailure::FileMissing, "berkas suara tidak ada"},
        {"kosong.wav", QByteArray(""), SoundFailure::FileEmpty, "berkas suara kosong"},
        {"teks.wav", QByteArray("bukan suara"), SoundFailure::NotASound, "bukan berkas suara"},
        {"tanpa-keluaran.wav", QByteArray("RIFF"), SoundFailure::OutputUnavailable, "tidak ada keluaran suara"},
        {"terputus.wav", QByteArray("RIFF"), SoundFailure::OutputLost, "keluaran suara terputus saat berbunyi"},
        // Still starting when the next bell came: cut off before it was heard.
        {"lambat.wav", QByteArray("RIFF"), SoundFailure::None, "terpotong bunyi berikutnya sebelum berbunyi"},
    };
    // Each case rings one second apart from 07:00:00, so the six cases take seconds 00 to 05.
    int second = 0;
    for (const Case& c : cases) {
        const QString path = sound(c.sound, c.content);
        // A case with no reported failure is the slow one, held back from starting so the next
        // bell cuts it off.
        if (c.reported != SoundFailure::None)
            device.failures.insert(path, c.reported);
        else
            device.slow.append(path);
        entry(QStringLiteral("07:00:%1").arg(second++, 2, 10, QLatin1Char('0')), path);
    }
    // A good bell at the second after the last case, here 07:00:06, cuts off the slow case and
    // rings itself.
    entry(QStringLiteral("07:00:%1").arg(second, 2, 10, QLatin1Char('0')), soundPath);
    start(journalPath());
    // Ticks every second from 0 to 6, 5 ms in, so each entry is played once on its own beat.
    for (int s = 0; s <= second; ++s)
        tickAt(monday(7, 0, s).addMSecs(5));

    const QList<QStringList> all = lines();
    for (const Case& c : cases) {
        // The null content only rebuilds the case's path; nothing is written over the file.
        const QList<QStringList> found = linesOf(all, QStringLiteral("bel"), sound(c.sound, QByteArray()));
        ASSERT_EQ(found.size(), 1) << c.sound << "\n" << text(all);
        EXPECT_TRUE(found[0].contains(QStringLiteral("hasil=gagal")) &&
                    found[0].contains(QStringLiteral("alasan=") + QString::fromUtf8(c.reason)))
            << c.sound << ": " << text(found);
    }
    // Field 2 is the first field after the kind, so hasil comes directly after it in a bel line.
    EXPECT_EQ(linesOf(all, QStringLiteral("bel"), soundPath).value(0).value(2), "hasil=berbunyi") << text(all);
}

// A bell heard before the next came rang, however soon the next one cut it.
TEST_F(BellJournalTest, ABellThatStartedBeforeTheNextCameRang)
{
    const QString first = sound("pertama.wav");
    device.slow.append(first);
    entry(QStringLiteral("07:00:00"), first);
    entry(QStringLiteral("07:00:01"), soundPath);
    start(journalPath());
    tickAt(monday(7, 0, 0));
    // Releasing the hold lets the first bell's report turn to Started; eventually waits until its
    // bel line has been written.
    device.slow.clear(); // its first buffer reaches the output
    ASSERT_TRUE(eventually([&] { return !linesOf(lines(), QStringLiteral("bel"), first).isEmpty(); }));
    tickAt(monday(7, 0, 1));
    const QList<QStringList> all = lines();
    const QList<QStringList> found = linesOf(all, QStringLiteral("bel"), first);
    // The next bell at 07:00:01 must not add a second, failed line for the first one.
    ASSERT_EQ(found.size(), 1) << text(all);
    EXPECT_EQ(found[0].value(2), "hasil=berbunyi") << text(all);
}

// The day's bells are held in memory: a schedule that cannot be read at the
// bell's second (another program holds it, it is being replaced) rings it all the same.
TEST_F(BellJournalTest, AScheduleBrieflyUnreadableAtTheBellsSecondStillRingsIt)
{
    entry(QStringLiteral("07:00:00"), soundPath);
    entry(QStringLiteral("07:00:10"), soundPath);
    start(journalPath());
    // The good schedule is kept aside under a .baik name and renamed back after the bell's second.
    const QString good = program.databasePath() + QStringLiteral(".baik");
    int bell = 0;
    // Two rounds: the schedule is first damaged, then removed. The bells are due at 07:00:00 and
    // then 07:00:10, each broken only during its own due second.
    for (const QByteArray& unreadable : {QByteArray("rusak"), QByteArray()}) {
        SCOPED_TRACE(unreadable.isNull() ? "missing" : "damaged");
        const QDateTime due = monday(7, 0, 0).addSecs(10 * bell++);
        tickAt(due.addSecs(-1));
        ASSERT_TRUE(QFile::copy(program.databasePath(), good));
        if (unreadable.isNull())
            ASSERT_TRUE(QFile::remove(program.databasePath()));
        else
            ASSERT_TRUE(writeFile(program.databasePath(), unreadable));
        tickAt(due);
        // The rename puts the good schedule back in one step, so the next tick finds it whole.
        ASSERT_EQ(::rename(QFile::encodeName(good).constData(), QFile::encodeName(program.databasePath()).constData()),
                  0);
        tickAt(due.addSecs(1));
    }
    const QList<QStringList> bells = linesOf(lines(), QStringLiteral("bel"), soundPath);
    ASSERT_EQ(bells.size(), 2) << text(bells);
    for (const QStringList& bell : bells)
        EXPECT_EQ(bell.value(2), "hasil=berbunyi") << text(bells);
}

// With no day's bells in memory (the schedule could not be read since the
// start), a bell's second is looked at again once the schedule reads: within
// the minute a late beat would catch up it rings late, older it is journaled
// as missed, with the reason.
TEST_F(BellJournalTest, BellsDueWhileTheScheduleCouldNotBeReadRingLateOrAreJournaledMissed)
{
    const QString late = sound("terlambat.wav");
    entry(QStringLiteral("07:00:00"), soundPath);
    entry(QStringLiteral("07:00:30"), late);
    const QString good = program.databasePath() + QStringLiteral(".baik");
    ASSERT_TRUE(QFile::copy(program.databasePath(), good));
    // The schedule is broken before start(), so no day's bells are in memory at any tick until it
    // reads again.
    ASSERT_TRUE(writeFile(program.databasePath(), "rusak"));
    start(journalPath());
    // Ticks at 07:00:00, 07:00:30 and 07:01:05 all find the schedule unreadable, so nothing plays.
    for (int s : {0, 30, 65})
        tickAt(monday(7, 0, 0).addSecs(s));
    EXPECT_TRUE(device.plays.isEmpty());
    ASSERT_EQ(::rename(QFile::encodeName(good).constData(), QFile::encodeName(program.databasePath()).constData()), 0);
    // At 07:01:06 the 07:00:30 bell is 36 seconds old, within the minute, so it rings late. The
    // 07:00:00 bell is 66 seconds old, so it is only journaled as missed.
    tickAt(monday(7, 1, 6));

    EXPECT_EQ(device.plays, QStringList({late}));
    const QList<QStringList> all = lines();
    const QList<QStringList> missed = linesOf(all, QStringLiteral("bel"), soundPath);
    ASSERT_EQ(missed.size(), 1) << text(all);
    for (const QString& field :
         {QStringLiteral("hasil=gagal"), QStringLiteral("alasan=jadwal tidak dapat dibaca"),
          QStringLiteral("jadwal=") + BellJournal::timeText(monday(7, 0, 0)), QStringLiteral("jam=07:00:00")})
        EXPECT_TRUE(missed[0].contains(field)) << field.toStdString() << "\n" << text(missed);
    const QList<QStringList> rang = linesOf(all, QStringLiteral("bel"), late);
    ASSERT_EQ(rang.size(), 1) << text(all);
    EXPECT_TRUE(rang[0].contains(QStringLiteral("hasil=berbunyi")) &&
                rang[0].contains(QStringLiteral("jadwal=") + BellJournal::timeText(monday(7, 0, 30))))
        << text(rang);
}

TEST_F(BellJournalTest, PowerOffIsWrittenBeforeTheProgramEnds)
{
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("07:00"));
    start(journalPath());
    tickAt(monday(7, 0, 0));
    // The power-off at 07:00 ends the program, and its line must already be in the journal
    // afterwards.
    ASSERT_TRUE(program.end.hasEnded());
    const QStringList powerOff = ofKind(lines(), QStringLiteral("matikan-komputer"));
    EXPECT_TRUE(powerOff.contains("hasil=dijalankan")) << powerOff.join('|').toStdString();
}

TEST_F(BellJournalTest, UnwritableJournalCostsNoBell)
{
    entry(QStringLiteral("07:00:00"), soundPath);
    // A plain file stands where the journal's parent folder would go, so the folder cannot be
    // created.
    QFile blocker(program.m_dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start(QDir(blocker.fileName()).filePath(QStringLiteral("Lakri/jurnal-bel.log")));
    tickAt(monday(7, 0, 0));
    writer->flush(); // returns: the lines are dropped, not waited on
    EXPECT_EQ(device.plays, QStringList({soundPath}));
    // The bell still played and no journal file appeared at the blocked path.
    EXPECT_FALSE(QFileInfo::exists(writer->filePath()));
}

TEST(JournalWriterTest, RotatesAtTheCapAndKeepsOnlySoMany)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jurnal-bel.log"));
    constexpr qint64 kCap = 1000;
    JournalWriter writer(path, kCap, 2);
    // A three-digit counter replaces the first three x's, so each line stays 49 characters and 50
    // bytes with its newline. With a cap of 1000, a full file holds 20 lines.
    const QString line = QString(49, QLatin1Char('x')); // 50 bytes with its newline
    for (int i = 0; i < 100; ++i) {
        // 100 lines make 5000 bytes; with only two rotated files kept, the oldest lines are gone
        // and no third rotated file exists.
        writer.append(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + line.mid(3));
        writer.flush();
    }
    EXPECT_LE(QFileInfo(path).size(), kCap);
    EXPECT_EQ(QFileInfo(writer.rotatedPaths().at(0)).size(), kCap);
    EXPECT_EQ(QFileInfo(writer.rotatedPaths().at(1)).size(), kCap);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".3")));
    QFile newest(path);
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    // The newest line, numbered 099, ends the active file.
    EXPECT_TRUE(newest.readAll().trimmed().endsWith(QByteArray("099") + line.mid(3).toLatin1()));
}

TEST(JournalPathTest, LivesInTheStateFolder)
{
    // The guard sets XDG_STATE_HOME for the test's scope, and the default journal path must be
    // built under it.
    EnvironmentGuard state("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(BellJournal::defaultFilePath(), "/srv/state/Lakri/jurnal-bel.log");
}

} // namespace
