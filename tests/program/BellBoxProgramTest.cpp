// The bell box (lakri-bel) as the service runs it: no screen, no window
// library, a schedule that may be missing or held by another program.
#include "platform/linux/ScheduleBellLock.h"
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "store/Timetable.h"
#include "store/TimeText.h"
#include "support/Eventually.h"
#include "support/ProgramRun.h"
#include "support/ScheduleLocks.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>

namespace {

QDateTime wholeSecondIn(int seconds)
{
    const QDateTime time = QDateTime::currentDateTime().addSecs(seconds);
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()));
}

void addEntry(const QString& schedule, const QDateTime& at)
{
    auto database = Database::openExisting(schedule);
    Timetable(*database).add({DayNames::name(at.date().dayOfWeek()), TimeText::from(at.time()),
                              QStringLiteral("Sound/Pembuka.mp3"), QStringLiteral("UJI"), at.date().dayOfWeek()});
}

// A run on the Indonesian week whose audio is recorded into a file.
struct RecordedRun
{
    explicit RecordedRun(bool withSchedule = true) : run(withSchedule)
    {
        run.writeSettings(
            {{QStringLiteral("SoundSink"),
              QStringLiteral("filesink location=\"%1\" sync=true append=true buffer-mode=unbuffered").arg(audio)}});
        run.environment().remove(QStringLiteral("LC_ALL"));
        run.environment().remove(QStringLiteral("LC_TIME"));
        run.environment().insert(QStringLiteral("LANG"), QStringLiteral("id_ID.UTF-8"));
    }
    QByteArray journal()
    {
        return bytesOf(run.environment().value(QStringLiteral("XDG_STATE_HOME")) +
                       QStringLiteral("/Lakri/jurnal-bel.log"));
    }
    // The program journalled its start: its first second was looked up, the day's bells read.
    bool started() { return journal().contains("\tmulai\t"); }

    ProgramRun run;
    QTemporaryDir out;
    const QString audio = out.filePath(QStringLiteral("bells.raw"));
};

QByteArray mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

TEST(BellBoxProgramTest, RingsWithoutAnyWindowLibraryAndEndsCleanlyOnSigterm)
{
    RecordedRun recorded;
    const QDateTime due = wholeSecondIn(4);
    addEntry(recorded.run.databasePath(), due);
    QProcess& box = recorded.run.startBellBox();
    ASSERT_TRUE(eventually([&] { return recorded.started(); })) << "the bell box did not start";
    // It holds the bell lock, as a desktop copy would: "lakri --check" and the other copies name it.
    const std::optional<BellRinger> ringer = ScheduleBellLock::ringerOf(recorded.run.databasePath());
    ASSERT_TRUE(ringer.has_value()) << "the bell box does not hold the bell lock";
    EXPECT_EQ(ringer->pid, box.processId());

    const qint64 delay = ProgramRun::audioAfter(box, recorded.audio, due);
    ASSERT_GE(delay, 0) << "no audio reached the output";
    EXPECT_LT(delay, 500) << "rang late";
    ASSERT_TRUE(eventually([&] { return recorded.journal().contains("\tbel\t"); })) << recorded.journal().toStdString();

    // Read once the bell has played, so the sound stack's plugins are in too.
    const QByteArray maps = mapsOf(box.processId());
    EXPECT_TRUE(maps.contains("libQt6Core")) << "the maps were not read";
    EXPECT_FALSE(maps.contains("libQt6Gui")) << "the bell box maps Qt's Gui library";
    EXPECT_FALSE(maps.contains("libQt6Widgets")) << "the bell box maps Qt's Widgets library";

    box.terminate(); // systemd's stop
    ASSERT_TRUE(box.waitForFinished(5000)) << "SIGTERM did not end the bell box";
    EXPECT_EQ(box.exitStatus(), QProcess::NormalExit) << "SIGTERM killed the bell box instead of ending it";
    EXPECT_EQ(box.exitCode(), 0);
    EXPECT_TRUE(recorded.journal().contains("\tselesai")) << recorded.journal().toStdString();
}

TEST(BellBoxProgramTest, WithoutAScheduleItSaysSoAndTriesAgainUntilOneAppearsThenRingsIt)
{
    RecordedRun recorded(false);
    QProcess& box = recorded.run.startBellBox(true);
    ASSERT_TRUE(eventually([&] { return recorded.journal().contains("\tdatabase-gagal\t"); }))
        << "the missing schedule was not journalled";
    EXPECT_TRUE(ProgramRun::isRunning(box)) << "the bell box gave up";
    QByteArray said;
    EXPECT_TRUE(eventually([&] {
        said += box.readAllStandardError();
        return said.contains("is missing");
    })) << "not logged: "
        << said.toStdString();

    // The schedule arrives whole (as a restore or a package puts it), with a bell after the next try.
    const QString staged = recorded.out.filePath(QStringLiteral("Lakri.db3"));
    ASSERT_TRUE(QFile::copy(ProgramRun::builtProgramFolder() + QStringLiteral("/Lakri.db3"), staged));
    QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner);
    const QDateTime due = wholeSecondIn(6);
    addEntry(staged, due);
    ASSERT_EQ(
        std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(recorded.run.databasePath()).constData()),
        0);
    const qint64 delay = ProgramRun::audioAfter(box, recorded.audio, due);
    ASSERT_GE(delay, 0) << "the schedule that appeared did not ring";
    EXPECT_LT(delay, 500) << "rang late";
    EXPECT_TRUE(recorded.journal().contains("\tdatabase-pulih")) << recorded.journal().toStdString();
}

// Another program's write transaction on the schedule: no other connection reads the file while it lasts.
class ExclusiveLock
{
public:
    explicit ExclusiveLock(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        m_held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE; UPDATE Data SET Ket = Ket || '*';", nullptr, nullptr, nullptr) ==
                 SQLITE_OK;
    }
    ~ExclusiveLock()
    {
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    bool isHeld() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

TEST(BellBoxProgramTest, AForeignLockAcrossABellsSecondCostsNoBellInEitherProgram)
{
    for (const bool bellBox : {false, true}) {
        SCOPED_TRACE(bellBox ? "lakri-bel" : "lakri");
        RecordedRun recorded;
        const QDateTime due = wholeSecondIn(6);
        addEntry(recorded.run.databasePath(), due);
        QProcess& program = bellBox ? recorded.run.startBellBox() : recorded.run.start();
        ASSERT_TRUE(eventually([&] { return recorded.started(); })) << "the program did not start";

        ExclusiveLock lock(recorded.run.databasePath());
        ASSERT_TRUE(lock.isHeld());
        ASSERT_TRUE(newReadersAreLockedOut(recorded.run.databasePath()));
        ASSERT_LT(QDateTime::currentDateTime(), due.addSecs(-1)) << "the lock came too late to span the bell";
        const qint64 delay = ProgramRun::audioAfter(program, recorded.audio, due);
        EXPECT_GE(delay, 0) << "the bell was lost to the lock";
        EXPECT_LT(delay, 500) << "the bell waited for the lock";
        EXPECT_TRUE(newReadersAreLockedOut(recorded.run.databasePath())) << "the lock did not span the bell";
        EXPECT_TRUE(eventually([&] { return recorded.journal().contains("\tbel\t"); }))
            << recorded.journal().toStdString();
        EXPECT_TRUE(ProgramRun::isRunning(program));
    }
}

} // namespace
