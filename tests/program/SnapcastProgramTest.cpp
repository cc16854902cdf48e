// The bell box ringing through Snapcast's own server to two clients on this
// machine, each playing into a file; the server killed, the bell rings on the
// computer's own output (recorded into a file too).
#include "platform/linux/SnapcastTarget.h"
#include "platform/WavFile.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/Timetable.h"
#include "store/TimeText.h"
#include "support/Eventually.h"
#include "support/ProgramRun.h"
#include "support/SnapcastRig.h"
#include "support/SoundFixtures.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QDateTime wholeSecondIn(int seconds)
{
    const QDateTime time = QDateTime::currentDateTime().addSecs(seconds);
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()));
}

void addEntry(const QString& schedule, const QDateTime& at, const QString& sound)
{
    auto database = Database::openExisting(schedule);
    Timetable(*database).add({DayNames::name(at.date().dayOfWeek()), TimeText::from(at.time()), sound,
                              QStringLiteral("UJI"), at.date().dayOfWeek()});
}

QString check(ProgramRun& run)
{
    QProcess answer;
    answer.setProcessEnvironment(run.environment());
    answer.start(run.bellBoxPath(), {QStringLiteral("--check")});
    answer.waitForFinished(30000);
    return QString::fromUtf8(answer.readAllStandardOutput());
}

// Bells 3 s apart: each begins while the clients still play out the silence after the last one.
TEST(SnapcastProgramTest, BellsReachEveryClientAtTheirSecondAndTheLocalOutputStandsInForAServerGone)
{
    if (!SnapcastRig::installed())
        GTEST_SKIP() << "snapserver and snapclient are not installed (scripts/setup-debian.sh)";
    SnapcastRig rig(1000);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(eventually([&] { return rig.clientsPlaying(); }, 10000)) << "the clients did not start playing";

    ProgramRun run;
    QTemporaryDir out;
    const QString localAudio = out.filePath(QStringLiteral("lokal.raw"));
    run.writeSettings(
        {{QStringLiteral("SoundSink"),
          QStringLiteral("filesink location=\"%1\" sync=true append=true buffer-mode=unbuffered").arg(localAudio)},
         {QStringLiteral("Keluaran"), QStringLiteral("Snapcast")},
         {QStringLiteral("SnapcastAlamat"), rig.fifo()},
         {QStringLiteral("SnapcastJeda"), QString::number(rig.bufferMs() + SnapcastTarget::kTransportMs)}});
    run.environment().remove(QStringLiteral("LC_ALL"));
    run.environment().remove(QStringLiteral("LC_TIME"));
    run.environment().insert(QStringLiteral("LANG"), QStringLiteral("id_ID.UTF-8"));
    const QString tone = run.dir() + QStringLiteral("/Sound/nada.wav");
    ASSERT_TRUE(SoundFixtures::writeWav(tone, 400));
    const QString before = check(run);
    // Said either way: a server waiting to reopen its FIFO cannot be told from one that is not there.
    EXPECT_TRUE(before.contains(QStringLiteral("Keluaran Snapcast")) &&
                before.contains(QStringLiteral("jeda %1 ms").arg(rig.bufferMs() + SnapcastTarget::kTransportMs)))
        << before.toStdString();

    // The first bell through a server just started is timed differently (its stream starts): not measured.
    const QList<QDateTime> bells{wholeSecondIn(7), wholeSecondIn(10), wholeSecondIn(13), wholeSecondIn(18)};
    for (const QDateTime& at : bells)
        addEntry(run.databasePath(), at, QStringLiteral("Sound/nada.wav"));
    QProcess& box = run.startBellBox();
    const QString journal =
        run.environment().value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/Lakri/jurnal-bel.log");

    // The first two: in both buildings within 20 ms of each other and 30 ms of their second, and
    // nothing of them a moment early (a stream played on out of time starts with a blip).
    for (int i = 1; i < 3; ++i) {
        const qint64 due = bells.at(i).toMSecsSinceEpoch();
        ASSERT_TRUE(eventually([&] { return QDateTime::currentMSecsSinceEpoch() > due + 1500; }, 20000));
        const qint64 a = rig.capture(0).onsetMs(due - 1500, due + 1000);
        const qint64 b = rig.capture(1).onsetMs(due - 1500, due + 1000);
        ASSERT_GE(a, 0) << "bell " << i << " not heard in building A; journal:\n" << bytesOf(journal).toStdString();
        ASSERT_GE(b, 0) << "bell " << i << " not heard in building B";
        EXPECT_LE(std::abs(a - b), 20) << "bell " << i << ": A " << a - due << " ms, B " << b - due << " ms";
        EXPECT_LE(std::abs(a - due), 30) << "bell " << i << " in A: " << a - due << " ms after its second";
        EXPECT_LE(std::abs(b - due), 30) << "bell " << i << " in B: " << b - due << " ms after its second";
    }

    // The server goes: the third bell rings here, at its second, and the journal says why.
    rig.killServer();
    const qint64 delay = ProgramRun::audioAfter(box, localAudio, bells.at(3));
    ASSERT_GE(delay, 0) << "the local output did not stand in";
    EXPECT_LT(delay, 500) << "the local output rang late";
    ASSERT_TRUE(eventually([&] { return bytesOf(journal).count("\tbel\thasil=berbunyi") == 4; }))
        << bytesOf(journal).toStdString();
    EXPECT_EQ(bytesOf(journal).count("\tkeluaran-jaringan-gagal\talasan="), 1) << bytesOf(journal).toStdString();
}

} // namespace
