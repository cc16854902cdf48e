/*
 * Tests GstSoundDevice, a player addressed by file path. play starts a file from its beginning and
 * replaces whatever was playing. lengthMs and positionMs report on the named file and open it
 * without playing when it is closed. stop closes the file. End of play is detected the way the
 * repeat watcher detects it, as position equal to length. A synchronised fakesink consumes audio
 * at real-time speed, so timing is realistic without a sound card.
 */
#include "platform/GstSoundDevice.h"
#include "support/SoundFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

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
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (device.positionMs(path) == device.lengthMs(path))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir dir;
    // Declared after dir, so the device is destroyed first and releases its files before the
    // temporary folder is removed.
    GstSoundDevice device{QString::fromLatin1(kNullSink)};
};

TEST_F(GstSoundDeviceTest, KnowsLengthAndReachesItAtTheEndForWavAndMp3)
{
    ASSERT_TRUE(SoundFixtures::writeWav(file("nada.wav"), 600));
    ASSERT_TRUE(SoundFixtures::writeMp3(file("nada.mp3"), 600));
    for (const char* name : {"nada.wav", "nada.mp3"}) {
        const QString path = file(name);
        device.play(path);
        const qint64 length = device.lengthMs(path);
        // Allows 60 ms either way around the 600 ms that was written, for both formats.
        EXPECT_NEAR(double(length), 600.0, 60.0) << name;
        // Checked right after play, so the sound has not yet reached its end.
        EXPECT_LT(device.positionMs(path), length) << name;
        ASSERT_TRUE(waitForEnd(path)) << name;
        EXPECT_EQ(device.positionMs(path), length) << name;
        // Guards the end check: a file that failed to open reports 0 and 0, which would also pass
        // the equality.
        EXPECT_GT(length, 0) << name;
    }
}

TEST_F(GstSoundDeviceTest, ANewPlayReplacesTheOldOneFromItsBeginning)
{
    ASSERT_TRUE(SoundFixtures::writeWav(file("long.wav"), 3000));
    ASSERT_TRUE(SoundFixtures::writeWav(file("short.wav"), 400, 880));
    device.play(file("long.wav"));
    QThread::msleep(300);
    EXPECT_NEAR(double(device.lengthMs(file("long.wav"))), 3000.0, 50.0);
    device.play(file("short.wav"));
    EXPECT_NEAR(double(device.lengthMs(file("short.wav"))), 400.0, 50.0);
    // About 300 ms of the long sound had played; a position under 200 shows the short one started
    // from zero rather than carrying on the old position.
    EXPECT_LT(device.positionMs(file("short.wav")), 200);
    // The old sound's end never counts for the new one.
    ASSERT_TRUE(waitForEnd(file("short.wav")));
}

TEST_F(GstSoundDeviceTest, StopSilencesAndLengthOpensWithoutPlaying)
{
    ASSERT_TRUE(SoundFixtures::writeWav(file("bel.wav"), 2000));
    device.play(file("bel.wav"));
    QThread::msleep(300);
    device.stop();
    device.stop(); // stopping twice is harmless
    // Closed: asking opens the file again, at its start, without playing it.
    EXPECT_NEAR(double(device.lengthMs(file("bel.wav"))), 2000.0, 50.0);
    // After a wait, the position is still 0, which shows lengthMs opened the file without starting
    // it.
    QThread::msleep(300);
    EXPECT_EQ(device.positionMs(file("bel.wav")), 0);
}

TEST_F(GstSoundDeviceTest, MissingEmptyOrBrokenFilesAreSilentWithLengthAndPositionZero)
{
    QFile empty(file("kosong.wav"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile junk(file("rusak.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes that match no audio format, so the file is broken rather than empty.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    for (const char* name : {"tidak-ada.wav", "kosong.wav", "rusak.mp3"}) {
        // Each file is tried from a stopped device, so no sound from an earlier case is still open
        // when it is checked.
        device.stop();
        device.play(file(name));
        EXPECT_EQ(device.lengthMs(file(name)), 0) << name;
        EXPECT_EQ(device.positionMs(file(name)), 0) << name;
        device.stop();
        EXPECT_EQ(device.lengthMs(file(name)), 0) << name;
    }
}

TEST_F(GstSoundDeviceTest, PathsWithBlanksAndOtherLettersPlayAsTheyAre)
{
    // Blanks, '#', '%' and parentheses have special meaning in URIs, so the path must reach the
    // player without being reinterpreted.
    const QString path = file("Bel Sekolah #1 (pagi) 100%.wav");
    ASSERT_TRUE(SoundFixtures::writeWav(path, 300));
    device.play(path);
    EXPECT_NEAR(double(device.lengthMs(path)), 300.0, 50.0);
    EXPECT_TRUE(waitForEnd(path));
}

TEST_F(GstSoundDeviceTest, ReportsTheFirstAudioBufferOfEachPlay)
{
    ASSERT_TRUE(SoundFixtures::writeWav(file("a.wav"), 300));
    // Atomic, so increments from whatever thread the hook runs on are seen correctly by this
    // thread.
    std::atomic<int> started{0};
    device.setAudioStartedHook([&] { ++started; });
    device.play(file("a.wav"));
    ASSERT_TRUE(waitForEnd(file("a.wav")));
    // Exactly one call for each play, and a second play of the same file counts again.
    EXPECT_EQ(started.load(), 1);
    device.play(file("a.wav"));
    ASSERT_TRUE(waitForEnd(file("a.wav")));
    EXPECT_EQ(started.load(), 2);
}

TEST(GstSoundDeviceWithoutOutputTest, AMachineWithoutSoundNeitherCrashesNorHangs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(SoundFixtures::writeWav(path, 300));
    // A sink that can never open stands for a machine with no sound device.
    GstSoundDevice device(QStringLiteral("alsasink device=hw:99"));
    QElapsedTimer timer;
    timer.start();
    device.play(path);
    device.lengthMs(path);
    device.positionMs(path);
    device.stop();
    EXPECT_LT(timer.elapsed(), 3000);
}

} // namespace
