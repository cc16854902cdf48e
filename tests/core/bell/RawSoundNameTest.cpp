#include "bell/BellHeartbeat.h"
#include "platform/FileNameBytes.h"
#include "platform/linux/GstSoundDevice.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "support/EngineTestProgram.h"
#include "support/Eventually.h"
#include "support/SoundFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// A sound copied from an old Windows disk: its name is Latin-1, not UTF-8.
const QByteArray kLatin1Name = "bel\xe9.wav";

TEST(RawSoundNameTest, ASoundWhoseNameIsNotUtf8RingsFromTheBytesStoredInTheSchedule)
{
    EngineTestProgram program;
    QDir(program.dir()).mkpath(QStringLiteral("Sound"));
    const QString plain = program.dir() + QStringLiteral("/Sound/plain.wav");
    ASSERT_TRUE(SoundFixtures::writeWav(plain, 300));
    const QByteArray onDisk = QFile::encodeName(program.dir()) + "/Sound/" + kLatin1Name;
    ASSERT_EQ(std::rename(QFile::encodeName(plain).constData(), onDisk.constData()), 0);
    // QTemporaryDir lists through Qt, which leaves such a name out: removed here.
    const std::unique_ptr<const char, int (*)(const char*)> removal(onDisk.constData(), &::unlink);

    GstSoundDevice device{QStringLiteral("fakesink sync=true")};
    std::atomic<int> started{0};
    device.setAudioStartedHook([&] { ++started; });
    EngineServices services{program.folder,   program.settings, program.connection, program.clock,   program.locale,
                            program.launcher, device,           program.end,        program.registry};

    // One entry rings the absolute path, one the path relative to the program
    // folder in other letter case: both as the name's bytes.
    const QString absolute = FileNameBytes::decode(onDisk);
    const QString relative = FileNameBytes::decode("sound/BEL\xe9.WAV");
    program.openSchedule();
    program.connection.timetable().removeAll();
    const QDate monday(2026, 12, 14);
    program.connection.timetable().add(
        {DayNames::name(1), QStringLiteral("07:00:00"), absolute, QStringLiteral("BEL"), 1});
    program.connection.timetable().add(
        {DayNames::name(1), QStringLiteral("07:00:05"), relative, QStringLiteral("BEL"), 1});

    // The schedule holds the bytes themselves, as another tool reading it would see them.
    QueryResult stored = Database::openReadOnly(program.databasePath())
                             ->query(QStringLiteral("SELECT hex(Data) AS h FROM Data WHERE Ket = 'BEL' ORDER BY Jam"));
    stored.moveFirst();
    EXPECT_EQ(stored.value(u"h").toLatin1(), onDisk.toHex().toUpper());
    stored.moveNext();
    EXPECT_EQ(stored.value(u"h").toLatin1(), QByteArray("sound/BEL\xe9.WAV").toHex().toUpper());

    program.clock.set(QDateTime(monday, QTime(6, 59, 59)));
    BellHeartbeat heartbeat(services);
    heartbeat.start();
    heartbeat.ticker().stop();
    ASSERT_TRUE(eventually([&] { return device.isReady(); }));
    int rung = 0;
    for (const int second : {0, 5}) {
        program.clock.set(QDateTime(monday, QTime(7, 0, second)));
        heartbeat.beat();
        ASSERT_TRUE(eventually([&] { return started.load() > rung; })) << "07:00:0" << second;
        rung = started.load();
        EXPECT_EQ(device.lastPlay().outcome, SoundDevice::PlayReport::Outcome::Started);
        EXPECT_EQ(FileNameBytes::encode(device.lastPlay().path), onDisk);
    }
}

} // namespace
