// The bell box (lakri-bel) as the service runs it: no screen, no window
// library, a schedule that may be missing or held by another program.
#include "platform/linux/ScheduleBellLock.h"
#include "platform/RegistryStore.h"
#include "services/StaffPassword.h"
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "store/Timetable.h"
#include "store/TimeText.h"
#include "support/Eventually.h"
#include "support/ProgramRun.h"
#include "support/RawConnection.h"
#include "support/ScheduleLocks.h"
#include "support/SoundFixtures.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <thread>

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
        run.writeSettings(settings());
        run.environment().remove(QStringLiteral("LC_ALL"));
        run.environment().remove(QStringLiteral("LC_TIME"));
        run.environment().insert(QStringLiteral("LANG"), QStringLiteral("id_ID.UTF-8"));
    }
    QByteArray journal()
    {
        return bytesOf(run.environment().value(QStringLiteral("XDG_STATE_HOME")) +
                       QStringLiteral("/Lakri/jurnal-bel.log"));
    }
    // The settings that record the audio into a file.
    QJsonObject settings() const
    {
        return {{QStringLiteral("SoundSink"),
                 QStringLiteral("filesink location=\"%1\" sync=true append=true buffer-mode=unbuffered").arg(audio)}};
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

// A bell due while the web page is flooded (200 connections held open, a
// client sending a byte at a time, 10 MB bodies, wrong passwords from many
// addresses) still rings within its second: the server's threads never hold
// the bell's up.
TEST(BellBoxProgramTest, ABellRingsAtItsSecondWhileTheWebPageIsFlooded)
{
    RecordedRun recorded;
    const int port = freeLocalPort();
    QJsonObject settings = recorded.settings();
    settings.insert(QStringLiteral("Jaringan"), QStringLiteral("Y"));
    settings.insert(QStringLiteral("JaringanPort"), QString::number(port));
    settings.insert(QStringLiteral("JaringanAlamat"), QStringLiteral("127.0.0.1"));
    recorded.run.writeSettings(settings);
    JsonRegistryStore registry(recorded.run.environment().value(QStringLiteral("XDG_CONFIG_HOME")) +
                                   QStringLiteral("/Lakri/registry.json"),
                               recorded.out.filePath(QStringLiteral("machine.json")));
    ASSERT_TRUE(StaffPassword(registry).store(QStringLiteral("petugas-piket")));
    const QDateTime due = wholeSecondIn(14);
    addEntry(recorded.run.databasePath(), due);
    QProcess& box = recorded.run.startBellBox();
    ASSERT_TRUE(eventually([&] { return recorded.started(); })) << "the bell box did not start";
    ASSERT_TRUE(eventually([&] { return RawConnection(port, "127.0.0.9").connected(); }, 8000))
        << "the web page is not served";

    std::atomic<bool> flooding = true;
    std::vector<std::thread> floods;
    floods.emplace_back([&] { // held open, never finished
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 200; ++i) {
            held.push_back(std::make_unique<RawConnection>(port, "127.0.0.1"));
            held.back()->send("GET / HTTP/1.1\r\nHost: x\r\n");
        }
        while (flooding)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    floods.emplace_back([&] { // a byte at a time
        while (flooding) {
            RawConnection drip(port, "127.0.0.2");
            const QByteArray request = "POST /api/masuk HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n";
            for (int i = 0; flooding && i < request.size() && drip.send(request.mid(i, 1)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    floods.emplace_back([&] { // 10 MB bodies, again and again
        const QByteArray chunk(64 * 1024, 'x');
        while (flooding) {
            RawConnection big(port, "127.0.0.3");
            big.send("POST /api/bel HTTP/1.1\r\nHost: x\r\nContent-Length: 10485760\r\n\r\n");
            for (int i = 0; flooding && i < 160 && big.send(chunk); ++i) {
            }
        }
    });
    floods.emplace_back([&] { // wrong passwords from many addresses (each one slow to check)
        for (int n = 10; flooding && n < 250; ++n) {
            RawConnection login(port, QByteArray("127.0.1." + QByteArray::number(n)).constData());
            login.send("POST /api/masuk HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                       "Content-Length: 11\r\n\r\nsandi=salah");
            login.closedByServer(300);
        }
    });

    const qint64 delay = ProgramRun::audioAfter(box, recorded.audio, due);
    flooding = false;
    for (std::thread& flood : floods)
        flood.join();
    ASSERT_GE(delay, 0) << "no audio reached the output";
    EXPECT_LT(delay, 500) << "rang late";
    EXPECT_TRUE(ProgramRun::isRunning(box));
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

// A WMA bell rings at its second from the WAV the helper rendered ahead of
// it: the bell box itself never maps libav (its plugin and the libraries it
// pulls in hold some 32 MB).
TEST(BellBoxProgramTest, AWmaBellRingsFromItsRenderingWithoutLibavInTheBellBox)
{
    RecordedRun recorded;
    const QString wma = QDir(recorded.run.dir()).filePath(QStringLiteral("Sound/lonceng.wma"));
    if (!SoundFixtures::writeWma(wma, 1000))
        GTEST_SKIP() << "no WMA encoder (libav) installed";
    QFile file(wma);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    file.close();
    const QDateTime due = wholeSecondIn(8); // the day's sounds are rendered once the schedule is read
    {
        auto database = Database::openExisting(recorded.run.databasePath());
        Timetable(*database).add({DayNames::name(due.date().dayOfWeek()), TimeText::from(due.time()),
                                  QStringLiteral("Sound/lonceng.wma"), QStringLiteral("UJI"), due.date().dayOfWeek()});
    }
    QProcess& box = recorded.run.startBellBox();
    const qint64 delay = ProgramRun::audioAfter(box, recorded.audio, due);
    ASSERT_GE(delay, 0) << "no audio reached the output";
    EXPECT_LT(delay, 500) << "rang late";
    ASSERT_TRUE(eventually([&] { return recorded.journal().contains("hasil=berbunyi"); }))
        << recorded.journal().toStdString();

    const QDir cache(recorded.run.environment().value(QStringLiteral("XDG_CACHE_HOME")) +
                     QStringLiteral("/Lakri/rendered"));
    EXPECT_EQ(cache.entryList({QStringLiteral("*.wav")}, QDir::Files).size(), 1) << "no rendering in the cache";
    const QByteArray maps = mapsOf(box.processId());
    EXPECT_TRUE(maps.contains("libgstreamer")) << "the maps were not read";
    EXPECT_FALSE(maps.contains("libgstlibav")) << "the bell box loaded libav's plugin";
    EXPECT_FALSE(maps.contains("libavcodec")) << "the bell box maps libavcodec";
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
