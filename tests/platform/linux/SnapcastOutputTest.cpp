// The Snapcast output against a stand-in server: a reader of a private FIFO
// (or nothing listening), with a recording device as the local output.
#include "platform/linux/SnapcastOutput.h"
#include "platform/linux/GstSoundDevice.h"
#include "platform/linux/SnapcastLink.h"
#include "platform/linux/SoundRendering.h"
#include "support/Eventually.h"
#include "support/Fakes.h"
#include "support/ProgramRun.h"
#include "support/SoundFixtures.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Reads a FIFO as the server does, noting when the first byte came and how many came.
class StandInServer
{
public:
    explicit StandInServer(const QString& fifo)
    {
        m_fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread = std::thread([this] { read(); });
    }
    ~StandInServer() { goAway(); }
    // The server ends: its end of the FIFO closes.
    void goAway()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    qint64 bytes() const { return m_bytes; }
    qint64 firstByteAtMs() const { return m_firstAt; }
    // What came after the silence a scheduled bell's stream begins with.
    qint64 soundBytes() const
    {
        const std::lock_guard lock(m_mutex);
        const auto sound = std::find_if(m_stream.begin(), m_stream.end(), [](char byte) { return byte != 0; });
        return sound == m_stream.end() ? 0 : m_stream.end() - sound + (sound - m_stream.begin()) % 4;
    }

private:
    void read()
    {
        char buffer[65536];
        while (!m_quit) {
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, 5) <= 0)
                continue;
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got > 0) {
                if (m_bytes == 0)
                    m_firstAt = QDateTime::currentMSecsSinceEpoch();
                m_bytes += got;
                const std::lock_guard lock(m_mutex);
                m_stream.append(buffer, got);
            } else {
                QThread::msleep(2); // no writer (yet): poll says hang-up
            }
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_quit = false;
    std::atomic<qint64> m_bytes = 0;
    std::atomic<qint64> m_firstAt = 0;
    mutable std::mutex m_mutex;
    QByteArray m_stream;
    std::thread m_thread;
};

// Reads a FIFO as the Snapcast server does: one chunk a tick, its first read
// of a new stream some time after the data came. The stream's time starts at
// that first read less one chunk; each sample's follows from its place in it.
class TickingServer
{
public:
    TickingServer(const QString& fifo, int firstReadAfterMs) : m_firstReadAfterMs(firstReadAfterMs)
    {
        m_fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread = std::thread([this] { read(); });
    }
    ~TickingServer()
    {
        m_quit = true;
        m_thread.join();
        ::close(m_fd);
    }
    // The stream time (ms since the epoch) of the first sample above silence; 0 before it came.
    double soundStampMs() const { return m_soundStamp; }

private:
    static double nowMs()
    {
        return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    void read()
    {
        constexpr int kChunkBytes = 48 * SnapcastOutput::kChunkMs * 4;
        pollfd entry{m_fd, POLLIN, 0};
        while (!m_quit && ::poll(&entry, 1, 5) <= 0) {
        }
        QThread::usleep(m_firstReadAfterMs * 1000);
        const double first = nowMs();
        QByteArray stream;
        for (int tick = 0; !m_quit && m_soundStamp == 0; ++tick) {
            char chunk[kChunkBytes];
            const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
            stream.append(chunk, got > 0 ? int(got) : 0);
            const auto sound = std::find_if(stream.begin(), stream.end(), [](char byte) { return byte != 0; });
            if (sound != stream.end())
                m_soundStamp = first - SnapcastOutput::kChunkMs + double(sound - stream.begin()) / (48.0 * 4);
            const double next = first + (tick + 1) * SnapcastOutput::kChunkMs;
            QThread::usleep(std::max<qint64>(0, qint64((next - nowMs()) * 1000)));
        }
    }

    const int m_firstReadAfterMs;
    int m_fd = -1;
    std::atomic<bool> m_quit = false;
    std::atomic<double> m_soundStamp = 0;
    std::thread m_thread;
};

class SnapcastOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        GstSoundDevice::initialise(); // GStreamer's first start (its plugin registry) is no part of any bell's time
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ASSERT_TRUE(SoundFixtures::writeWav(bell, kBellMs));
        target.address = fifo;
        target.leadMs = 300;
    }
    // The bell's raw size at 48000:16:2, give or take its first frames cut as silence.
    static bool isOneBell(qint64 bytes)
    {
        const qint64 whole = qint64(kBellMs) * 48 * 4;
        return bytes <= whole && bytes > whole - 48 * 4;
    }

    static constexpr int kBellMs = 300;
    // A server that does not read is waited for this long before the local output stands in.
    static constexpr int kServerWait = int(SnapcastLink::kOpenWait.count()) + 5000;
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("snapfifo"));
    const QString bell = dir.filePath(QStringLiteral("bel.wav"));
    SnapcastTarget target;
    RecordingSoundDevice local;
};

TEST(SnapcastTargetTest, SettingsFirstThenTheServersConfigurationThenItsDefaults)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("snapserver.conf"));
    struct Case
    {
        const char* name;
        const char* config; // nullptr: no file
        const char* address;
        const char* lead;
        const char* wantAddress;
        int wantLead;
        int wantRate;
        int wantChannels;
        int wantBuffer = SnapcastTarget::kDefaultBufferMs;
        int wantDryout = SnapcastTarget::kDefaultDryoutMs;
    };
    const Case cases[] = {
        {"no server file, no settings", nullptr, "", "", "/tmp/snapfifo", 1016, 48000, 2},
        {"the server's pipe and buffer",
         "[stream]\nsource = pipe:///run/bel/fifo?name=bel&sampleformat=44100:16:1&dryout_ms=3000\n"
         "buffer = 1500\n",
         "", "", "/run/bel/fifo", 1516, 44100, 1, 1500, 3000},
        {"a tcp source, its default port", "[stream]\nsource = tcp://127.0.0.1?name=bel&mode=server\n", "", "",
         "127.0.0.1:4953", 1016, 48000, 2},
        {"the server-wide sample format", "[stream]\nsource = tcp://10.0.0.2:5000?name=x\nsampleformat = 32000:16:2\n",
         "", "", "10.0.0.2:5000", 1016, 32000, 2},
        {"a format other than 16-bit is not taken", "[stream]\nsource = pipe:///f?sampleformat=48000:24:2\n", "", "",
         "/f", 1016, 48000, 2},
        {"settings win over the server's file", "[stream]\nsource = pipe:///srv/fifo\nbuffer = 400\n",
         " 192.168.1.5:4953 ", "250", "192.168.1.5:4953", 250, 48000, 2, 400},
        {"a lead that is no number keeps the server's", "[stream]\nbuffer = 800\n", "", "lama", "/tmp/snapfifo", 816,
         48000, 2, 800},
    };
    for (const Case& c : cases) {
        QFile::remove(config);
        if (c.config) {
            ASSERT_TRUE(writeFile(config, c.config));
        }
        const SnapcastTarget target =
            SnapcastTarget::resolve(QString::fromUtf8(c.address), QString::fromUtf8(c.lead), config);
        EXPECT_EQ(target.address, QString::fromUtf8(c.wantAddress)) << c.name;
        EXPECT_EQ(target.leadMs, c.wantLead) << c.name;
        EXPECT_EQ(target.rate, c.wantRate) << c.name;
        EXPECT_EQ(target.channels, c.wantChannels) << c.name;
        EXPECT_EQ(target.bufferMs, c.wantBuffer) << c.name;
        EXPECT_EQ(target.dryoutMs, c.wantDryout) << c.name;
    }
}

TEST_F(SnapcastOutputTest, ABellGoesWholeIntoTheStreamWhileTheServerReads)
{
    StandInServer server(fifo);
    SnapcastOutput output(target, local);
    output.play(bell);
    ASSERT_TRUE(eventually([&] { return isOneBell(server.bytes()); })) << server.bytes();
    const SoundDevice::PlayReport report = output.lastPlay();
    EXPECT_EQ(report.outcome, SoundDevice::PlayReport::Outcome::Started);
    EXPECT_EQ(report.path, bell);
    EXPECT_TRUE(output.networkFailure().isEmpty());
    EXPECT_TRUE(local.plays.isEmpty());
}

TEST_F(SnapcastOutputTest, WithoutTheServerTheBellRingsOnTheLocalOutputAndSaysWhy)
{
    QTcpServer closed; // a port nobody listens on: taken, then let go
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const QString plainFile = dir.filePath(QStringLiteral("berkas"));
    ASSERT_TRUE(writeFile(plainFile, "x"));
    struct Case
    {
        const char* name;
        QString address;
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO nobody reads", fifo, "tidak membaca pipa"},
        {"no FIFO at all", dir.filePath(QStringLiteral("tidak-ada")), "tidak ada"},
        {"a file that is no FIFO", plainFile, "bukan pipa"},
        {"a TCP source refusing", refused, "tidak dapat dihubungi"},
        {"an undecodable sound", fifo, "tidak dapat diurai"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        local.plays.clear();
        SnapcastTarget where = target;
        where.address = c.address;
        SnapcastOutput output(where, local);
        const QString sound = QString::fromUtf8(c.why) == QLatin1String("tidak dapat diurai") ? plainFile : bell;
        output.play(sound);
        ASSERT_TRUE(eventually([&] { return local.plays == QStringList{sound}; }))
            << local.plays.join(',').toStdString();
        EXPECT_TRUE(output.networkFailure().contains(QString::fromUtf8(c.why)))
            << output.networkFailure().toStdString();
    }
}

// A WMA bell goes out from its rendering, as the local output plays it, so its
// heavy decoder never comes into the bell's process for the network either.
TEST_F(SnapcastOutputTest, ABellPlayedFromItsRenderingIsDecodedFromThatRendering)
{
    const QString wma = dir.filePath(QStringLiteral("bel.wma"));
    ASSERT_TRUE(SoundFixtures::writeWma(wma, 1000, 440.0));
    QFile file(wma);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // an old file: its stamp is trusted
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-300), QFileDevice::FileModificationTime));
    file.close();
    SoundRendering rendering;
    rendering.useHelper(ProgramRun::builtProgramFolder() + QStringLiteral("/lakri-render"));
    ASSERT_TRUE(rendering.render(wma)) << "the helper did not render it";
    // Told apart by length: the rendering now holds 400 ms, the file a second.
    ASSERT_TRUE(SoundFixtures::writeWav(rendering.renderedPath(wma), 400));

    StandInServer server(fifo);
    SnapcastOutput output(target, local);
    output.play(wma);
    const qint64 perSecond = 48 * 4 * 1000;
    ASSERT_TRUE(eventually([&] { return server.bytes() >= perSecond * 3 / 10; })) << server.bytes();
    QThread::msleep(800); // a second's file would go on
    EXPECT_NEAR(double(server.bytes()), double(perSecond) * 0.4, perSecond * 0.05) << "not the rendering";
    EXPECT_TRUE(local.plays.isEmpty());
}

TEST_F(SnapcastOutputTest, AScheduledBellIsWrittenItsLeadEarlyAndItsSecondDoesNotStartItAgain)
{
    StandInServer server(fifo);
    SnapcastOutput output(target, local);
    const QDateTime due = QDateTime::currentDateTime().addMSecs(1500);
    output.playAhead(bell, due);
    output.playAhead(bell, due); // told again at the next beat
    ASSERT_TRUE(eventually([&] { return QDateTime::currentDateTime() >= due; }));
    output.play(bell); // the bell's second
    ASSERT_TRUE(eventually([&] { return isOneBell(server.soundBytes()); })) << server.soundBytes();
    const qint64 start = due.toMSecsSinceEpoch() - target.leadMs - SnapcastOutput::kLeadInMs;
    EXPECT_GE(server.firstByteAtMs(), start);
    EXPECT_LT(server.firstByteAtMs(), start + 200) << "written late";
    QThread::msleep(2 * kBellMs);
    EXPECT_TRUE(isOneBell(server.soundBytes())) << "played twice: " << server.soundBytes();
    EXPECT_TRUE(local.plays.isEmpty());
}

// Whenever in its 20 ms the server happens to read the new stream first, the
// bell's first sample is stamped its lead before its second.
TEST_F(SnapcastOutputTest, AScheduledBellIsHeardAtItsSecondWhateverThePhaseOfTheServersReads)
{
    for (const int firstReadAfterMs : {2, 17}) {
        SCOPED_TRACE(firstReadAfterMs);
        TickingServer server(fifo, firstReadAfterMs);
        SnapcastOutput output(target, local);
        const QDateTime due = QDateTime::currentDateTime().addMSecs(1200);
        output.playAhead(bell, due);
        ASSERT_TRUE(eventually([&] { return server.soundStampMs() > 0; }, 5000)) << "no bell came";
        EXPECT_NEAR(server.soundStampMs() + double(target.leadMs), double(due.toMSecsSinceEpoch()), 6.0);
    }
}

TEST_F(SnapcastOutputTest, AScheduledBellTheServerCannotTakeRingsOnTheLocalOutputAtItsSecond)
{
    target.leadMs = 1000;                 // long enough to find out before the second
    SnapcastOutput output(target, local); // nobody reads the FIFO
    const QDateTime due = QDateTime::currentDateTime().addMSecs(SnapcastLink::kOpenWait.count() + 1500);
    output.playAhead(bell, due);
    // The failure is known well before the second (the FIFO is tried for a moment only) and
    // its news handled here; the local output still waits for the second.
    const QDeadlineTimer failureKnown(SnapcastLink::kOpenWait.count() + 700);
    while (!failureKnown.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(local.plays.isEmpty()) << "rang before its second";
    ASSERT_TRUE(eventually([&] { return QDateTime::currentDateTime() >= due; }));
    output.play(bell);
    EXPECT_EQ(local.plays, QStringList{bell}) << "not at once at its second";
    EXPECT_FALSE(output.networkFailure().isEmpty());
}

TEST_F(SnapcastOutputTest, AServerThatWentAndCameBackTakesTheNextBell)
{
    SnapcastOutput output(target, local);
    auto server = std::make_unique<StandInServer>(fifo);
    output.play(bell);
    ASSERT_TRUE(eventually([&] { return isOneBell(server->bytes()); }));

    server->goAway();
    output.play(bell);
    ASSERT_TRUE(eventually([&] { return local.plays == QStringList{bell}; }, kServerWait))
        << "the local output did not stand in";
    EXPECT_FALSE(output.networkFailure().isEmpty());

    server = std::make_unique<StandInServer>(fifo);
    output.play(bell);
    ASSERT_TRUE(eventually([&] { return isOneBell(server->bytes()); })) << "the server back got no bell";
    EXPECT_EQ(local.plays, QStringList{bell});
    EXPECT_TRUE(output.networkFailure().isEmpty());
    EXPECT_GE(local.stops, 1) << "the stand-in's sound was not stopped for the next bell";
}

} // namespace
