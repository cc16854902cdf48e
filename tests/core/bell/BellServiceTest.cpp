// The bell service on its own: no window library, no window, only a core
// application, as the bell box runs it.
#include "bell/BellService.h"
#include "bell/BellJournal.h"
#include "bell/JournalWriter.h"
#include "store/ScheduleConnection.h"
#include "support/EngineTestProgram.h"
#include "support/Eventually.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QDateTime monday(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second));
}

// A program folder whose bell service keeps a journal.
struct JournalledProgram
{
    // The flag is passed on to the test program; the engine's events go to this program's journal.
    explicit JournalledProgram(bool withSchedule) : program(withSchedule) { program.engine.events = &journal; }
    // Flushes first so all lines are on disk, and skips empty lines so the list holds exactly one
    // kind per journal line.
    QStringList journalKinds()
    {
        writer.flush();
        QStringList kinds;
        QFile file(writer.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    kinds << QString::fromUtf8(line.split('\t').value(1));
        }
        return kinds;
    }

    EngineTestProgram program;
    JournalWriter writer{program.m_dir.filePath(QStringLiteral("state/jurnal-bel.log"))};
    BellJournal journal{writer, program.clock, program.sound};
};

TEST(BellServiceTest, RingsOnACoreApplicationFromItsOwnTickerAndSaysWhatAFaceShows)
{
    // Fails if the running application is a GUI one, so the service is shown to need only a core
    // application.
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    EngineTestProgram program;
    program.openSchedule();
    program.connection.timetable().removeAll();
    program.connection.timetable().add(
        {QStringLiteral("SENIN"), QStringLiteral("07:00:01"), QStringLiteral("/bel/masuk.wav"), {}, 1});
    program.clock.set(monday(7, 0, 0));

    BellService bells(program.engine);
    QSignalSpy shown(&bells, &BellService::secondShown);
    QSignalSpy ringer(&bells, &BellService::ringerChanged);
    bells.start();
    ASSERT_TRUE(bells.isBeating());
    // Argument 1 of secondShown is the shown time text.
    ASSERT_EQ(shown.size(), 1) << "the second of the start is shown at once";
    EXPECT_EQ(shown[0][1].toString(), "07:00:00");
    EXPECT_EQ(ringer.size(), 1);
    EXPECT_TRUE(program.sound.plays.isEmpty());

    // The next real second's tick reads the (fake) clock: the bell is due then.
    program.clock.set(monday(7, 0, 1));
    ASSERT_TRUE(eventually([&] { return !program.sound.plays.isEmpty(); }, 3000)) << "the ticker did not beat";
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/masuk.wav"}));
    EXPECT_EQ(shown.last()[1].toString(), "07:00:01");

    bells.stop();
    EXPECT_FALSE(bells.isBeating());
}

TEST(BellServiceTest, AMissingOrBrokenScheduleIsJournalledOncePerFailureAndTriedAgainUntilItsBellsRing)
{
    JournalledProgram box(false);
    EngineTestProgram& program = box.program;
    program.clock.set(monday(7, 0, 0));
    BellService bells(program.engine);
    bells.start();
    // With no schedule file the service waits and is not beating, and the file is not created.
    EXPECT_TRUE(bells.isWaitingForSchedule());
    EXPECT_FALSE(bells.isBeating());
    EXPECT_FALSE(program.connection.isOpen());
    EXPECT_FALSE(QFile::exists(program.databasePath())) << "a missing schedule is never created empty";
    EXPECT_EQ(box.journalKinds(), QStringList({"database-gagal"}));

    // Something that is no schedule appears: another failure, said once more.
    ASSERT_TRUE(writeFile(program.databasePath(), "bukan jadwal"));
    // Up to three retry periods are allowed for the service to try again and journal the new
    // failure.
    ASSERT_TRUE(eventually([&] { return box.journalKinds().size() == 2; }, 3 * BellService::kScheduleRetryMs));
    EXPECT_EQ(box.journalKinds(), QStringList({"database-gagal", "database-gagal"}));
    EXPECT_TRUE(bells.isWaitingForSchedule());
    EXPECT_EQ(bytesOf(program.databasePath()), "bukan jadwal") << "a broken schedule is left as it is";

    // The real schedule is put in place, with a bell at this second.
    const QString staged = program.dir() + QStringLiteral("/masuk.db3");
    ASSERT_TRUE(QFile::copy(EngineTestProgram::shippedSchedule(), staged));
    // The copy is made owner-readable and writable so it can be edited before it is moved into
    // place.
    QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner);
    {
        ScheduleConnection copy;
        copy.open(staged);
        copy.timetable().removeAll();
        copy.timetable().add(
            {QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("/bel/masuk.wav"), {}, 1});
    }
    // The rename puts the whole schedule in place in one step, so a retry never reads it half
    // written.
    ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(program.databasePath()).constData()),
              0);
    ASSERT_TRUE(eventually([&] { return !program.sound.plays.isEmpty(); }, 3 * BellService::kScheduleRetryMs))
        << "the schedule that appeared did not ring";
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/masuk.wav"}));
    EXPECT_FALSE(bells.isWaitingForSchedule());
    EXPECT_TRUE(bells.isBeating());
    // Only the first three kinds are compared: two failures, then the recovery; later lines may
    // follow.
    EXPECT_EQ(box.journalKinds().mid(0, 3), QStringList({"database-gagal", "database-gagal", "database-pulih"}));
}

} // namespace

// The manual bells and the stop, the one path of the menu and the web page:
// played or stopped at once, on any copy, journaled with where they came from.
TEST(BellServiceTest, ManualBellsAndTheStopAreJournaledWithTheirSource)
{
    JournalledProgram box(true);
    EngineTestProgram& program = box.program;
    program.openSchedule();
    BellService bells(program.engine);
    // Manual bell 1 plays Pembuka.mp3 and bell 2 plays Penutup.mp3, as the plays check below
    // shows.
    bells.ringManualBell(1, ActionSource::menu());
    bells.ringManualBell(2, ActionSource::web(QStringLiteral("192.0.2.7")));
    bells.stopSound(ActionSource::web(QStringLiteral("192.0.2.7")));
    EXPECT_EQ(program.sound.plays,
              QStringList({program.dir() + "/Sound/Pembuka.mp3", program.dir() + "/Sound/Penutup.mp3"}));
    EXPECT_EQ(program.sound.stops, 1);

    box.writer.flush();
    QStringList lines;
    // The lines may be written after the calls return, so the writer is flushed and the file
    // reread until all three lines are there.
    ASSERT_TRUE(eventually([&] {
        box.writer.flush();
        lines = QString::fromUtf8(bytesOf(box.writer.filePath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.size() == 3;
    })) << lines.join('\n').toStdString();
    // Collects the fields after the time and kind of every line of one kind, all in one list.
    const auto fieldsOf = [&](const QString& kind) {
        QStringList found;
        for (const QString& line : lines)
            if (line.section(QLatin1Char('\t'), 1, 1) == kind)
                found << line.section(QLatin1Char('\t'), 2).split(QLatin1Char('\t'));
        return found;
    };
    const QStringList manual = fieldsOf(QStringLiteral("bel-manual"));
    EXPECT_EQ(manual.count(QStringLiteral("sumber=menu")), 1) << manual.join('|').toStdString();
    EXPECT_EQ(manual.count(QStringLiteral("sumber=web")), 1) << manual.join('|').toStdString();
    EXPECT_TRUE(manual.contains(QStringLiteral("alamat=192.0.2.7"))) << manual.join('|').toStdString();
    // The stop's line carries exactly its source and the address.
    EXPECT_EQ(fieldsOf(QStringLiteral("bunyi-dihentikan")),
              QStringList({QStringLiteral("sumber=web"), QStringLiteral("alamat=192.0.2.7")}));
}
