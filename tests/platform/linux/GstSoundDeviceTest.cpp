#include "platform/linux/GstSoundDevice.h"
#include "platform/linux/SoundPreparation.h"
#include "platform/linux/SoundRendering.h"
#include "platform/SoundFileProbe.h"
#include "platform/WavFile.h"
#include "support/EnvironmentGuard.h"
#include "support/Eventually.h"
#include "support/HangingOutput.h"
#include "support/PrivateSoundServer.h"
#include "support/ProgramRun.h"
#include "support/SoundFailurePrinter.h"
#include "support/SoundFixtures.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QThread>
#include <QtMath>

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// Audio is consumed in real time without a sound card.
constexpr const char* kNullSink = "fakesink sync=true";

class GstSoundDeviceTest : public ::testing::Test
{
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Polls until the open sound has played to its end, as the repeat watcher does.
    bool waitForEnd(const QString& path, int timeoutMs = 5000)
    {
        return eventually([&] { return device.positionMs(path) == device.lengthMs(path); }, timeoutMs);
    }
    bool waitForLength(const QString& path)
    {
        return eventually([&] { return device.lengthMs(path) != GstSoundDevice::kUnknown; });
    }

    QTemporaryDir dir;
    GstSoundDevice device{QString::fromLatin1(kNullSink)};
};

TEST_F(GstSoundDeviceTest, KnowsLengthAndReachesItAtTheEndForWavAndMp3)
{
    ASSERT_TRUE(SoundFixtures::writeWav(file("nada.wav"), 600));
    ASSERT_TRUE(SoundFixtures::writeMp3(file("nada.mp3"), 600));
    for (const char* name : {"nada.wav", "nada.mp3"}) {
        const QString path = file(name);
        device.play(path);
        // Until the file is open, the sound counts as not yet ended.
        EXPECT_NE(device.positionMs(path), device.lengthMs(path)) << name;
        ASSERT_TRUE(waitForLength(path)) << name;
        const qint64 length = device.lengthMs(path);
        EXPECT_NEAR(double(length), 600.0, 60.0) << name;
        EXPECT_LT(device.positionMs(path), length) << name;
        ASSERT_TRUE(waitForEnd(path)) << name;
        EXPECT_EQ(device.positionMs(path), device.lengthMs(path)) << name;
        EXPECT_GT(device.lengthMs(path), 0) << name;
    }
}

TEST_F(GstSoundDeviceTest, ANewPlayReplacesTheOldOneFromItsBeginning)
{
    ASSERT_TRUE(SoundFixtures::writeWav(file("long.wav"), 3000));
    ASSERT_TRUE(SoundFixtures::writeWav(file("short.wav"), 400, 880));
    device.play(file("long.wav"));
    ASSERT_TRUE(eventually([&] { return device.positionMs(file("long.wav")) > 100; }));
    EXPECT_NEAR(double(device.lengthMs(file("long.wav"))), 3000.0, 50.0);
    device.play(file("short.wav"));
    ASSERT_TRUE(waitForLength(file("short.wav")));
    EXPECT_NEAR(double(device.lengthMs(file("short.wav"))), 400.0, 50.0);
    EXPECT_LT(device.positionMs(file("short.wav")), 200);
    // The old sound's end never counts for the new one.
    ASSERT_TRUE(waitForEnd(file("short.wav")));
    EXPECT_NEAR(double(device.lengthMs(file("short.wav"))), 400.0, 50.0);
}

TEST_F(GstSoundDeviceTest, StopSilencesAndLengthOpensWithoutPlaying)
{
    ASSERT_TRUE(SoundFixtures::writeWav(file("bel.wav"), 2000));
    device.play(file("bel.wav"));
    ASSERT_TRUE(eventually([&] { return device.positionMs(file("bel.wav")) > 100; }));
    device.stop();
    device.stop(); // stopping twice is harmless
    // Closed: asking opens the file again, at its start, without playing it.
    ASSERT_TRUE(waitForLength(file("bel.wav")));
    EXPECT_NEAR(double(device.lengthMs(file("bel.wav"))), 2000.0, 50.0);
    QElapsedTimer still;
    still.start();
    EXPECT_FALSE(eventually([&] { return device.positionMs(file("bel.wav")) != 0; }, 300));
}

TEST_F(GstSoundDeviceTest, UnplayableFilesAreSilentWithLengthAndPositionZeroAndSpoilNoLaterPlay)
{
    ASSERT_TRUE(writeFile(file("kosong.wav"), {}));
    ASSERT_TRUE(writeFile(file("rusak.mp3"), QByteArray(4096, 'x')));
    ASSERT_TRUE(writeFile(file("teks.wav"), "bukan suara, hanya teks\n"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.wav")));
    ASSERT_TRUE(SoundFixtures::writeWav(file("baik.wav"), 300));
    std::atomic<int> started{0};
    device.setAudioStartedHook([&] { ++started; });
    for (const char* name : {"tidak-ada.wav", "kosong.wav", "rusak.mp3", "teks.wav", "folder.wav"}) {
        device.play(file(name));
        ASSERT_TRUE(eventually([&] { return device.lengthMs(file(name)) == 0; })) << name;
        EXPECT_EQ(device.positionMs(file(name)), 0) << name;
        // The next good sound plays whole, however the bad one failed.
        started = 0;
        device.play(file("baik.wav"));
        ASSERT_TRUE(waitForLength(file("baik.wav"))) << name;
        ASSERT_TRUE(waitForEnd(file("baik.wav"))) << name;
        EXPECT_NEAR(double(device.lengthMs(file("baik.wav"))), 300.0, 50.0) << name;
        EXPECT_EQ(started.load(), 1) << name;
    }
}

TEST_F(GstSoundDeviceTest, AGoodSoundRightAfterAnUndecodableOnePlaysWhole)
{
    ASSERT_TRUE(writeFile(file("teks.wav"), "bukan suara\n"));
    ASSERT_TRUE(SoundFixtures::writeWav(file("baik.wav"), 500));
    for (int round = 0; round < 3; ++round) {
        device.play(file("teks.wav"));
        device.play(file("baik.wav")); // before the first one's failure is even known
        ASSERT_TRUE(eventually([&] { return device.positionMs(file("baik.wav")) > 300; })) << round;
        ASSERT_TRUE(waitForEnd(file("baik.wav"))) << round;
        EXPECT_NEAR(double(device.lengthMs(file("baik.wav"))), 500.0, 50.0) << round;
    }
}

TEST_F(GstSoundDeviceTest, PathsWithBlanksAndOtherLettersPlayAsTheyAre)
{
    const QString path = file("Bel Sekolah #1 (pagi) 100%.wav");
    ASSERT_TRUE(SoundFixtures::writeWav(path, 300));
    device.play(path);
    ASSERT_TRUE(waitForLength(path));
    EXPECT_NEAR(double(device.lengthMs(path)), 300.0, 50.0);
    EXPECT_TRUE(waitForEnd(path));
}

TEST_F(GstSoundDeviceTest, ReportsTheFirstAudioBufferOfEachPlay)
{
    ASSERT_TRUE(SoundFixtures::writeWav(file("a.wav"), 300));
    std::atomic<int> started{0};
    device.setAudioStartedHook([&] { ++started; });
    ASSERT_TRUE(eventually([&] { return device.isReady(); }));
    EXPECT_EQ(started.load(), 0) << "the warm-up is no bell";
    for (int expected : {1, 2}) {
        device.play(file("a.wav"));
        ASSERT_TRUE(waitForLength(file("a.wav")));
        ASSERT_TRUE(waitForEnd(file("a.wav")));
        EXPECT_EQ(started.load(), expected);
    }
}

TEST(GstSoundDeviceOutputTest, AMachineWithoutSoundAnswersAtOnceAndStaysSilent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(SoundFixtures::writeWav(path, 300));
    // A sink that can never open stands for a machine with no sound device;
    // one that never takes a buffer, for an output that never gets ready.
    for (const char* output : {"alsasink device=hw:99", "valve drop=true ! fakesink"}) {
        GstSoundDevice device{QString::fromLatin1(output)};
        device.play(path);
        ASSERT_TRUE(eventually([&] { return device.lengthMs(path) == 0 && device.positionMs(path) == 0; }, 8000))
            << output;
        EXPECT_FALSE(device.isReady()) << output;
        device.stop();
    }
}

// Each play that stays silent (or falls silent) says why, for the bell journal.
TEST(GstSoundDeviceOutputTest, ASilentPlayReportsWhyTheFileOrTheOutputFailed)
{
    QTemporaryDir dir;
    const auto file = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    ASSERT_TRUE(writeFile(file("kosong.wav"), {}));
    ASSERT_TRUE(writeFile(file("teks.wav"), "bukan suara, hanya teks\n"));
    ASSERT_TRUE(SoundFixtures::writeWav(file("baik.wav"), 1500));
    // The output takes a few buffers, then fails as a sound server that died would.
    const char* dying = "identity error-after=5 ! fakesink sync=true";
    const struct
    {
        const char* output;
        const char* sound;
        SoundFailure expected;
    } cases[] = {
        {kNullSink, "tidak-ada.wav", SoundFailure::FileMissing},
        {kNullSink, "kosong.wav", SoundFailure::FileEmpty},
        {kNullSink, "teks.wav", SoundFailure::NotASound},
        {"alsasink device=hw:99", "baik.wav", SoundFailure::OutputUnavailable},
        {dying, "baik.wav", SoundFailure::OutputLost},
    };
    for (const auto& c : cases) {
        GstSoundDevice device{QString::fromLatin1(c.output)};
        device.play(file(c.sound));
        ASSERT_TRUE(
            eventually([&] { return device.lastPlay().outcome == SoundDevice::PlayReport::Outcome::Failed; }, 8000))
            << c.sound << " through " << c.output;
        EXPECT_EQ(device.lastPlay().failure, c.expected) << c.sound << " through " << c.output;
        EXPECT_EQ(device.lastPlay().path, file(c.sound));
    }
}

// `lakri --check` asks the probe: staff read why in Indonesian, never GStreamer's own text.
TEST(GstSoundFileProbeTest, SaysWhyAFileCannotBePlayedInIndonesian)
{
    QTemporaryDir dir;
    const auto file = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    ASSERT_TRUE(writeFile(file("kosong.wav"), {}));
    ASSERT_TRUE(writeFile(file("teks.mp3"), QByteArray(4096, 'x')));
    ASSERT_TRUE(SoundFixtures::writeWav(file("baik.wav"), 200));
    GstSoundFileProbe probe;
    EXPECT_EQ(probe.problems({file("tidak-ada.wav"), file("kosong.wav"), file("teks.mp3"), file("baik.wav")}),
              QStringList({QStringLiteral("berkas suara tidak ada"), QStringLiteral("berkas suara kosong"),
                           QStringLiteral("bukan berkas suara"), QString()}));
}

TEST(GstSoundDeviceOutputTest, AnOutputThatNeverAnswersIsGivenUpForTheNext)
{
    // A sound server that accepts the connection and never says a word.
    QTemporaryDir dir;
    QLocalServer server;
    ASSERT_TRUE(server.listen(dir.filePath(QStringLiteral("native"))));
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(SoundFixtures::writeWav(path, 300));

    GstSoundDevice device(QStringList{QStringLiteral("pulsesink server=unix:%1").arg(server.fullServerName()),
                                      QString::fromLatin1(kNullSink)});
    device.play(path); // waits for the output, then rings late rather than not at all
    ASSERT_TRUE(eventually([&] { return device.isReady(); }, 15000));
    ASSERT_TRUE(eventually(
        [&] { return device.lengthMs(path) > 0 && device.positionMs(path) == device.lengthMs(path); }, 5000));
}

// Outputs that hang on demand. The device gives an output up after
// kStepDeadline, so each hung attempt costs that long.
class GstSoundDeviceHangTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(SoundFixtures::writeWav(bell, 3000));
    }
    static bool failed(const GstSoundDevice& device)
    {
        return device.lastPlay().outcome == SoundDevice::PlayReport::Outcome::Failed;
    }
    // The bell plays through to its end with its whole length.
    static bool ringsWhole(GstSoundDevice& device, const QString& path, qint64 lengthMs)
    {
        return eventually(
                   [&] {
                       const qint64 length = device.lengthMs(path);
                       return length > 0 && device.positionMs(path) == length;
                   },
                   lengthMs + 8000) &&
               std::abs(device.lengthMs(path) - lengthMs) < 50 &&
               device.lastPlay().outcome == SoundDevice::PlayReport::Outcome::Started;
    }
    // Nothing of a thread that was given up may outlive the test.
    static void waitForStuckThreads(const GstSoundDevice& device)
    {
        EXPECT_TRUE(eventually([&] { return device.stuckWorkers() == 0; }, 8000));
    }

    QTemporaryDir dir;
    const QString bell = dir.filePath(QStringLiteral("bel.wav"));
};

TEST_F(GstSoundDeviceHangTest, AfterEightHungAttemptsTheNextBellRingsOnceTheOutputAnswers)
{
    HangingOutput hang;
    // Tried again at every bell, as the retry time allows.
    GstSoundDevice device(QStringList{HangingOutput::output()}, 0ms);
    for (int attempt = 1; attempt <= 8; ++attempt) {
        device.play(bell);
        ASSERT_TRUE(eventually([&] { return failed(device); }, 8000)) << attempt;
        EXPECT_TRUE(device.lastPlay().noOutput) << attempt;
        EXPECT_EQ(hang.held(), attempt);
    }
    // Eight threads stuck at once are the most it keeps: the ninth bell stays silent at once.
    EXPECT_EQ(device.stuckWorkers(), 8);
    device.play(bell);
    EXPECT_TRUE(failed(device));
    EXPECT_EQ(hang.held(), 8);

    hang.release();
    ASSERT_TRUE(eventually([&] { return device.isReady(); }, 8000));
    device.play(bell);
    EXPECT_TRUE(ringsWhole(device, bell, 3000));
    waitForStuckThreads(device);
}

TEST_F(GstSoundDeviceHangTest, AnOutputThatAnswersAgainRingsTheNextBellWithoutWaitingForTheRetryTime)
{
    HangingOutput hang;
    GstSoundDevice device(QStringList{HangingOutput::output()});
    device.play(bell);
    ASSERT_TRUE(eventually([&] { return failed(device); }, 8000));
    EXPECT_TRUE(device.outputsFailed());
    hang.release();
    ASSERT_TRUE(eventually([&] { return device.isReady(); }));
    device.play(bell);
    EXPECT_TRUE(ringsWhole(device, bell, 3000));
    waitForStuckThreads(device);
}

TEST_F(GstSoundDeviceHangTest, AStaleWorkersLateAnswerChangesNothingForTheCurrentPlay)
{
    for (const auto late : {HangingOutput::Mode::HangThenFail, HangingOutput::Mode::Hang}) {
        SCOPED_TRACE(late == HangingOutput::Mode::HangThenFail ? "late failure" : "late success");
        // Tried again at every sound, as the retry time allows.
        GstSoundDevice device(QStringList{HangingOutput::output("first"), HangingOutput::output("second")}, 0ms);
        std::atomic<int> started{0};
        device.setAudioStartedHook([&] { ++started; });
        {
            HangingOutput refuse(HangingOutput::Mode::Refuse);
            ASSERT_TRUE(eventually([&] { return device.outputsFailed(); }));
        }
        // The bell tries the first output again, which hangs; the second plays it.
        HangingOutput hang(late, "first");
        device.play(bell);
        ASSERT_TRUE(eventually([&] { return device.positionMs(bell) > 200; }, 8000));
        ASSERT_EQ(hang.held(), 1);

        // The thread given up answers now, about this very play.
        hang.release();
        EXPECT_FALSE(eventually(
            [&] { return device.lengthMs(bell) <= 0 || failed(device) || !device.isReady() || started != 1; }, 1000));
        EXPECT_TRUE(ringsWhole(device, bell, 3000));
        EXPECT_EQ(started.load(), 1);
        waitForStuckThreads(device);
    }
}

TEST_F(GstSoundDeviceHangTest, AStaleWorkersLateOpeningLeavesTheDeviceAsItIs)
{
    HangingOutput hang;
    // The first output hangs opening; the second cannot open at all.
    GstSoundDevice device(QStringList{HangingOutput::output(), QStringLiteral("alsasink device=hw:99")});
    device.play(bell);
    ASSERT_TRUE(eventually([&] { return failed(device); }, 8000));
    ASSERT_TRUE(device.outputsFailed());

    hang.release(); // the first output's thread, long given up, opens it after all
    EXPECT_FALSE(eventually([&] { return device.isReady() || !device.outputsFailed() || !failed(device); }, 2000));
    EXPECT_TRUE(device.lastPlay().noOutput);
    waitForStuckThreads(device);
}

class GstSoundDevicePrepareTest : public GstSoundDeviceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SoundFixtures::writeWav(file("masuk.wav"), 300));
        ASSERT_TRUE(SoundFixtures::writeWav(file("pulang.wav"), 700, 880));
        ASSERT_TRUE(eventually([&] { return device.isReady(); }));
    }
    bool waitForPrepared(const char* name)
    {
        return eventually([&] { return device.preparedPath() == file(name); });
    }
};

TEST_F(GstSoundDevicePrepareTest, APreparedFileStartsFromItsPipelineAndAnyOtherPlayPlaysItsOwnFile)
{
    std::atomic<int> started{0};
    device.setAudioStartedHook([&] { ++started; });
    device.prepare(file("masuk.wav"));
    ASSERT_TRUE(waitForPrepared("masuk.wav"));
    EXPECT_EQ(started.load(), 0) << "held at its first sound, not played";
    device.play(file("masuk.wav"));
    ASSERT_TRUE(waitForLength(file("masuk.wav")));
    EXPECT_EQ(device.preparedPlays(), 1);
    EXPECT_TRUE(device.preparedPath().isEmpty());
    EXPECT_NEAR(double(device.lengthMs(file("masuk.wav"))), 300.0, 50.0);
    ASSERT_TRUE(waitForEnd(file("masuk.wav")));
    EXPECT_EQ(started.load(), 1);
    EXPECT_EQ(device.lastPlay().outcome, SoundDevice::PlayReport::Outcome::Started);
    EXPECT_EQ(device.lastPlay().path, file("masuk.wav"));

    // A manual bell (another file) inside the window plays its own file.
    device.prepare(file("masuk.wav"));
    ASSERT_TRUE(waitForPrepared("masuk.wav"));
    device.play(file("pulang.wav"));
    ASSERT_TRUE(waitForLength(file("pulang.wav")));
    EXPECT_NEAR(double(device.lengthMs(file("pulang.wav"))), 700.0, 50.0);
    EXPECT_EQ(device.preparedPlays(), 1);
    EXPECT_TRUE(device.preparedPath().isEmpty());
    ASSERT_TRUE(waitForEnd(file("pulang.wav")));
    EXPECT_EQ(started.load(), 2);

    // ...and the prepared file played afterwards opens afresh, as before.
    device.play(file("masuk.wav"));
    ASSERT_TRUE(waitForEnd(file("masuk.wav")));
    EXPECT_NEAR(double(device.lengthMs(file("masuk.wav"))), 300.0, 50.0);
    EXPECT_EQ(device.preparedPlays(), 1);
}

TEST_F(GstSoundDevicePrepareTest, AStopOrASecondPrepareDropsThePreparedFile)
{
    device.prepare(file("masuk.wav"));
    ASSERT_TRUE(waitForPrepared("masuk.wav"));
    device.stop();
    ASSERT_TRUE(eventually([&] { return device.preparedPath().isEmpty(); }));

    device.prepare(file("masuk.wav"));
    device.prepare(file("pulang.wav"));
    ASSERT_TRUE(waitForPrepared("pulang.wav"));
    device.play(file("masuk.wav"));
    ASSERT_TRUE(waitForLength(file("masuk.wav")));
    EXPECT_NEAR(double(device.lengthMs(file("masuk.wav"))), 300.0, 50.0);
    EXPECT_EQ(device.preparedPlays(), 0);
    ASSERT_TRUE(waitForEnd(file("masuk.wav")));
}

TEST_F(GstSoundDevicePrepareTest, APrepareWaitsForTheSoundPlayingToEnd)
{
    device.play(file("pulang.wav"));
    ASSERT_TRUE(eventually([&] { return device.positionMs(file("pulang.wav")) > 50; }));
    device.prepare(file("masuk.wav"));
    // The bell playing is not cut short for the next one.
    ASSERT_TRUE(waitForEnd(file("pulang.wav")));
    EXPECT_NEAR(double(device.positionMs(file("pulang.wav"))), 700.0, 50.0);
    ASSERT_TRUE(waitForPrepared("masuk.wav"));
    device.play(file("masuk.wav"));
    // The same file rings again a few seconds on: prepared again once this play has ended.
    device.prepare(file("masuk.wav"));
    ASSERT_TRUE(waitForEnd(file("masuk.wav")));
    EXPECT_EQ(device.preparedPlays(), 1);
    ASSERT_TRUE(waitForPrepared("masuk.wav"));
    device.play(file("masuk.wav"));
    ASSERT_TRUE(waitForEnd(file("masuk.wav")));
    EXPECT_EQ(device.preparedPlays(), 2);
}

// 300 ms of a -12 dBFS tone after a lead-in at the given level: 0 is digital
// silence; about -47 dBFS is what MP3, AAC and WMA encoders leave before the
// first sound of a file without gapless information.
bool writeToneAfterLeadIn(const QString& path, int leadInMs, int leadInLevel)
{
    constexpr int rate = 44100;
    const int lead = rate * leadInMs / 1000, tone = rate * 300 / 1000;
    QByteArray data((lead + tone) * 2, '\0');
    for (int i = 0; i < lead; ++i)
        qToLittleEndian<qint16>(qint16(i % 7 < 3 ? leadInLevel : -leadInLevel), data.data() + 2 * i);
    for (int i = 0; i < tone; ++i)
        qToLittleEndian<qint16>(qint16(8000 * qSin(2 * M_PI * 440.0 * i / rate)), data.data() + 2 * (lead + i));
    const QByteArray wav = wavFile(data, rate);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

TEST(GstSoundDeviceSilenceTest, LeadingSilenceIsCutSoTheFirstSampleAtTheOutputSounds)
{
    const struct
    {
        const char* what;
        int leadInMs;
        int leadInLevel;
    } cases[] = {{"digital silence", 200, 0}, {"an encoder's pre-echo", 30, 150}};
    for (const auto& leadIn : cases) {
        SCOPED_TRACE(leadIn.what);
        QTemporaryDir dir;
        const QString sound = dir.filePath(QStringLiteral("sunyi.wav"));
        const QString heard = dir.filePath(QStringLiteral("heard.raw"));
        ASSERT_TRUE(writeToneAfterLeadIn(sound, leadIn.leadInMs, leadIn.leadInLevel));
        // The output writes what reaches it to a file, as 16-bit mono.
        GstSoundDevice device(
            QStringLiteral("audioconvert ! audio/x-raw,format=S16LE,channels=1 ! filesink location=\"%1\"").arg(heard));
        for (const bool prepared : {false, true}) {
            if (prepared) {
                device.prepare(sound);
                ASSERT_TRUE(eventually([&] { return device.preparedPath() == sound; }));
            }
            device.play(sound);
            ASSERT_TRUE(eventually([&] {
                return device.lengthMs(sound) > 0 && device.positionMs(sound) == device.lengthMs(sound);
            })) << prepared;
            QFile file(heard);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ASSERT_GE(bytes.size(), 8);
            const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
            EXPECT_GT(std::abs(int(samples[0])) + std::abs(int(samples[1])), 32)
                << "the first buffer sounds; " << prepared;
            // 300 ms of tone at 44.1 kHz; nothing of the lead-in.
            EXPECT_NEAR(double(bytes.size()) / 2 / 44.1, 300.0, 10.0) << prepared;
        }
    }
}

// Through a real sound server (a private PulseAudio with a null output). Its
// sink keeps time by a clock that runs from the moment the output opened: a
// sound held paused there and then started came out as many seconds late as
// it was held, and a sound fed ahead of that clock ended in the device before
// the server had played its last part.
TEST(GstSoundDeviceServerTest, ABellHeldPausedStartsAtOnceAndEndsOnlyOnceItHasPlayedOut)
{
    PrivateSoundServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "PulseAudio is not installed";
    const EnvironmentGuard address("PULSE_SERVER", server.address().toUtf8());
    QTemporaryDir dir;
    const QString bell = dir.filePath(QStringLiteral("masuk.wav"));
    ASSERT_TRUE(SoundFixtures::writeWav(bell, 1000));
    GstSoundDevice device(QStringLiteral("pulsesink"));
    ASSERT_TRUE(eventually([&] { return device.isReady(); }, 10000)) << "the sound server's output did not open";
    std::atomic<qint64> startedAt{-1};
    QElapsedTimer clock;
    device.setAudioStartedHook([&] { startedAt = clock.elapsed(); });

    device.prepare(bell);
    ASSERT_TRUE(eventually([&] { return device.preparedPath() == bell; }));
    QThread::msleep(3000); // the pre-roll window: held paused on the output
    clock.start();
    device.play(bell);
    ASSERT_TRUE(eventually(
        [&] { return device.lengthMs(bell) > 0 && device.positionMs(bell) == device.lengthMs(bell); }, 8000));
    const qint64 ended = clock.elapsed();
    EXPECT_EQ(device.preparedPlays(), 1);
    EXPECT_GE(startedAt.load(), 0) << "no sound reached the output";
    EXPECT_LT(startedAt.load(), 1000) << "the held bell started late";
    // The second of sound played out: not ended before it could have, nor after the time it was held.
    EXPECT_GE(ended, 970) << "ended while the server still had sound to play";
    EXPECT_LT(ended, 2500) << "the held bell came out late";
    EXPECT_EQ(device.lastPlay().outcome, SoundDevice::PlayReport::Outcome::Started);
}

// The rendering helper of the built program folder (the test runs from its own folder).
QString builtHelper()
{
    return ProgramRun::builtProgramFolder() + QStringLiteral("/lakri-render");
}

// A file copied in long ago: its stamp is old enough to be trusted.
bool age(const QString& path, int seconds)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

TEST(GstSoundDeviceMidiTest, AMidiFileIsRenderedOnceAndAgainWhenItChanges)
{
    if (!SoundRendering::canSynthesise())
        GTEST_SKIP() << "no MIDI synthesiser installed";
    QTemporaryDir dir;
    const QString midi = dir.filePath(QStringLiteral("lonceng.mid"));
    ASSERT_TRUE(SoundFixtures::writeMidi(midi, 72));
    // A file changed within the last second proves nothing by its stamp.
    const auto age = [&](int seconds) {
        QFile file(midi);
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(age(600));
    GstSoundDevice device(QString::fromLatin1(kNullSink));
    SoundRendering& rendering = device.rendering();
    rendering.useHelper(builtHelper());
    const auto playToEnd = [&] {
        device.play(midi);
        return eventually([&] { return device.lengthMs(midi) > 0 && device.positionMs(midi) == device.lengthMs(midi); },
                          15000);
    };
    ASSERT_TRUE(playToEnd());
    ASSERT_TRUE(eventually([&] { return !rendering.renderedPath(midi).isEmpty(); }, 15000));
    EXPECT_EQ(rendering.renders(), 1);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(playToEnd());
    EXPECT_EQ(rendering.renders(), 1) << "played from its rendering";

    ASSERT_TRUE(SoundFixtures::writeMidi(midi, 60));
    ASSERT_TRUE(age(300));
    EXPECT_TRUE(rendering.renderedPath(midi).isEmpty()) << "a changed file's old rendering is not played";
    ASSERT_TRUE(playToEnd());
    ASSERT_TRUE(eventually([&] { return !rendering.renderedPath(midi).isEmpty(); }, 15000));
    EXPECT_EQ(rendering.renders(), 2);

    // The schedule's MIDI files are rendered ahead of their bells.
    const QString other = dir.filePath(QStringLiteral("istirahat.mid"));
    ASSERT_TRUE(SoundFixtures::writeMidi(other, 67));
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(otherFile.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    device.expect({other});
    ASSERT_TRUE(eventually([&] { return !rendering.renderedPath(other).isEmpty(); }, 15000));
    EXPECT_EQ(rendering.renders(), 3);
}

class GstSoundDeviceRenderingTest : public GstSoundDeviceTest
{
protected:
    void SetUp() override
    {
        wma = file("lonceng.wma");
        if (!SoundFixtures::writeWma(wma, 1000))
            GTEST_SKIP() << "no WMA encoder (libav) installed";
        ASSERT_TRUE(age(wma, 600));
    }
    bool playsToEnd(const QString& path)
    {
        device.play(path);
        return eventually([&] { return device.lengthMs(path) > 0 && device.positionMs(path) == device.lengthMs(path); },
                          8000);
    }

    QString wma;
};

// A WMA bell is played from a WAV the helper rendered ahead of it: the bell's
// process loads no decoder for it (libav's plugin maps some 32 MB). The
// rendering is made once, kept while the file is the same, and made again
// (the old one removed) when the file changes.
TEST_F(GstSoundDeviceRenderingTest, AWmaBellPlaysFromItsRenderingMadeAgainWhenTheFileChanges)
{
    SoundRendering& rendering = device.rendering();
    rendering.useHelper(builtHelper());
    device.expect({wma});
    ASSERT_TRUE(eventually([&] { return !rendering.renderedPath(wma).isEmpty(); }, 20000)) << "never rendered";
    const QString first = rendering.renderedPath(wma);
    EXPECT_TRUE(bytesOf(first).startsWith("RIFF")) << "not a WAV file";
    EXPECT_EQ(bytesOf(first).mid(8, 4), QByteArray("WAVE"));
    EXPECT_EQ(rendering.renders(), 1);

    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(playsToEnd(wma));
    // The encoder's lead-in is cut; the tone's second stays.
    EXPECT_NEAR(device.lengthMs(wma), 1000, 120);
    EXPECT_EQ(rendering.renders(), 1) << "played from its rendering";
    EXPECT_FALSE(device.preparation().loadedFormats().contains(QStringLiteral("wma")))
        << "WMA's decoders were loaded into the bell's process";

    ASSERT_TRUE(SoundFixtures::writeWma(wma, 2000, 660.0));
    ASSERT_TRUE(age(wma, 300));
    EXPECT_TRUE(rendering.renderedPath(wma).isEmpty()) << "a changed file's old rendering is not played";
    device.expect({wma});
    ASSERT_TRUE(eventually([&] { return !rendering.renderedPath(wma).isEmpty(); }, 20000)) << "not rendered again";
    EXPECT_EQ(rendering.renders(), 2);
    EXPECT_NE(rendering.renderedPath(wma), first);
    // Removed once the helper has ended, a moment after the new rendering is in place.
    EXPECT_TRUE(eventually([&] { return !QFile::exists(first); })) << "the old rendering was left in the cache";
    ASSERT_TRUE(playsToEnd(wma));
    EXPECT_NEAR(device.lengthMs(wma), 2000, 120);

    // A new device, as after a restart, plays the rendering kept in the cache.
    GstSoundDevice again{QString::fromLatin1(kNullSink)};
    again.rendering().useHelper(builtHelper());
    EXPECT_EQ(again.rendering().renderedPath(wma), rendering.renderedPath(wma));
}

// A helper that fails, hangs or is missing costs no bell: the file is played
// directly at its second, the hung helper is killed at its time limit, and
// the file is not tried again until it changes.
TEST_F(GstSoundDeviceRenderingTest, ARenderingThatFailsOrHangsLeavesTheBellToPlayTheFileDirectly)
{
    QTemporaryDir helpers;
    const QString pidFile = helpers.filePath(QStringLiteral("pid"));
    struct Case
    {
        const char* name;
        QByteArray script; // empty: no helper at that path
    };
    const Case cases[] = {
        {"fails", "#!/bin/sh\necho 'rusak' >&2\nexit 1\n"},
        {"hangs", "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n"},
        {"missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString helper = helpers.filePath(QString::fromLatin1(c.name));
        if (!c.script.isEmpty()) {
            QFile script(helper);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly) && script.write(c.script) == c.script.size());
            script.close();
            ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        GstSoundDevice fresh{QString::fromLatin1(kNullSink)};
        SoundRendering& rendering = fresh.rendering();
        rendering.useHelper(helper, 2s);
        std::atomic<qint64> startedAt{-1};
        QElapsedTimer clock;
        fresh.setAudioStartedHook([&] { startedAt = clock.elapsed(); });
        ASSERT_TRUE(eventually([&] { return fresh.isReady(); }, 5000));
        fresh.expect({wma});
        QThread::msleep(200); // the helper is under way
        clock.start();
        fresh.play(wma);
        ASSERT_TRUE(eventually([&] { return startedAt >= 0; }, 3000)) << "the bell stayed silent";
        EXPECT_LT(startedAt.load(), 1000) << "the bell waited for the rendering";
        ASSERT_TRUE(eventually([&] { return rendering.cannotRender(wma); }, 5000));
        EXPECT_TRUE(rendering.renderedPath(wma).isEmpty());
        const int tried = rendering.renders();
        EXPECT_LE(tried, 1);
        fresh.expect({wma});
        QThread::msleep(300);
        EXPECT_EQ(rendering.renders(), tried) << "a file that failed is tried again while unchanged";
        if (QByteArray(c.name) == "hangs") {
            const QByteArray pid = bytesOf(pidFile).trimmed();
            ASSERT_FALSE(pid.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)))
                << "the hung helper was left running";
        }
    }
}

// A check of the schedule prerolls a WMA or MIDI file in the helper, so it
// loads no heavy decoder into the bells' process either; it says what the
// probe here would say, and a helper that does not start leaves the file to
// be prerolled here.
TEST_F(GstSoundDeviceRenderingTest, AFileTheBellsPlayFromARenderingIsCheckedByTheHelper)
{
    const QString broken = file("rusak.wma");
    ASSERT_TRUE(writeFile(broken, QByteArray(4096, 'x')));
    EXPECT_EQ(SoundRendering::problemOf(wma, builtHelper()), std::optional<QString>(QString()));
    const std::optional<QString> brokenAnswer = SoundRendering::problemOf(broken, builtHelper());
    ASSERT_TRUE(brokenAnswer.has_value());
    EXPECT_EQ(*brokenAnswer, GstSoundFileProbe::problemsHere({broken}).value(0));
    EXPECT_FALSE(brokenAnswer->isEmpty());
    EXPECT_FALSE(SoundRendering::problemOf(wma, file("tidak-ada")).has_value());
}

} // namespace
