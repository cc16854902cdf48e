/*
 * Runs snapserver and two snapclients as child processes in a temporary folder of the rig's own,
 * and times what the clients play. The server gets a written config that reads the FIFO and serves
 * only the audio stream on a loopback port. Each client plays into a raw file. For each client a
 * SnapcastCapture thread polls that file's size and records every growth with the wall-clock time,
 * under a mutex. onsetMs later finds the first loud sample and maps its byte offset back to a play
 * time through those records. Captures exist only once start has launched the clients, so
 * capture() and clientsPlaying depend on it.
 */
#include "SnapcastRig.h"

#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <cstdlib>

namespace {
// A free TCP port on the loopback, for a moment.
int freePort()
{
    // The port is read while probe listens and is released when probe is destroyed on return; 0
    // when listening fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

constexpr int kLoud = 2000; // a sample above this is the bell, not noise
// snapclient's file player writes each block this long before it counts it as played.
constexpr double kPlayerAheadMs = 10;
} // namespace

SnapcastCapture::SnapcastCapture(QString path) : m_path(std::move(path))
{
    // The watcher starts at once and reads m_path, m_growth and m_quit, which are constructed
    // first because they are declared before m_thread.
    m_thread = std::thread([this] { watch(); });
}

SnapcastCapture::~SnapcastCapture()
{
    // Set before the join so the loop ends within about one poll.
    m_quit = true;
    m_thread.join();
}

void SnapcastCapture::watch()
{
    // Starts at 0 so the first record covers whatever the file already holds; a file not yet made
    // reads as size 0 and records nothing.
    qint64 size = 0;
    while (!m_quit) {
        const qint64 now = QFileInfo(m_path).size();
        // A poll can merge several writes into one record: atMs is when the growth was seen, from
        // and to the byte range it added.
        if (now > size) {
            const std::lock_guard lock(m_mutex);
            m_growth.push_back({QDateTime::currentMSecsSinceEpoch(), size, now});
            size = now;
        }
        // The 500 µs poll bounds how late a block's appearance can be seen.
        QThread::usleep(500);
    }
}

// Called by onsetMs with m_mutex held, so it reads m_growth without locking.
double SnapcastCapture::msAtOffset(qint64 offset) const
{
    // The block holding the offset, and the blocks around it: the median of
    // their start times against their offsets evens out a late look.
    std::vector<double> starts;
    for (const Growth& growth : m_growth) {
        // 48000 frames of 4 bytes make 192000 bytes a second, so the window is 576000 bytes, about
        // 3 s of audio each side of the offset.
        if (std::llabs(growth.from - offset) <= 3 * kRate * kFrameBytes)
            starts.push_back(double(growth.atMs) - double(growth.from) * 1000.0 / (kRate * kFrameBytes));
    }
    // -1 when no block lies near the offset, so the time is unknown.
    if (starts.empty())
        return -1;
    // Each entry estimates when byte 0 played: a block from byte 192000 seen at 10000 ms gives
    // 9000; the middle entry is taken, the upper one of two for an even count.
    std::nth_element(starts.begin(), starts.begin() + long(starts.size() / 2), starts.end());
    // With a start of 9000 and offset 384000 this gives 9000 + 10 + 2000 = 11010 ms.
    return starts[starts.size() / 2] + kPlayerAheadMs + double(offset) * 1000.0 / (kRate * kFrameBytes);
}

qint64 SnapcastCapture::onsetMs(qint64 notBeforeMs, qint64 notAfterMs) const
{
    // Read outside the lock; the watcher may append more records meanwhile, which the lock then
    // holds off while they are used.
    const QByteArray bytes = bytesOf(m_path);
    const std::lock_guard lock(m_mutex);
    qint64 from = 0;
    for (const Growth& growth : m_growth) {
        // Records are in time order, so from ends as the end of the last block seen before
        // notBeforeMs, and sound written earlier is skipped.
        if (growth.atMs < notBeforeMs)
            from = growth.to;
    }
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    // i counts 16-bit samples, so i * 2 is the byte offset.
    for (qint64 i = from / 2; i < bytes.size() / 2; ++i) {
        if (std::abs(int(samples[i])) <= kLoud)
            continue;
        // Rounded down to its frame's first byte: sample 7 at byte 14 maps to byte 12.
        const double at = msAtOffset(i * 2 / kFrameBytes * kFrameBytes);
        // The first loud sample decides: when its time is unknown or past notAfterMs, later
        // samples, which play later, are not looked at.
        if (at < 0 || at > double(notAfterMs))
            return -1;
        if (at >= double(notBeforeMs))
            return qint64(at + 0.5);
    }
    return -1;
}

SnapcastRig::SnapcastRig(int bufferMs) : m_bufferMs(bufferMs) {}

SnapcastRig::~SnapcastRig()
{
    // Every process is killed, the server too even after killServer; the watchers are stopped
    // afterwards, before m_dir's destructor removes the folder.
    for (auto& process : m_processes) {
        process->kill();
        process->waitForFinished(3000);
    }
    m_captures.clear();
}

bool SnapcastRig::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("snapserver")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("snapclient")).isEmpty();
}

QProcess& SnapcastRig::launch(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path()); // nothing of theirs in the real home
    process->setProcessEnvironment(env);
    // Errors reach the test's output and standard output is discarded.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    // The rig owns each process; the returned reference stays valid while the rig lives.
    m_processes.push_back(std::move(process));
    return *m_processes.back();
}

bool SnapcastRig::startServer()
{
    // Chosen once, so a server restarted after killServer listens on the port the clients already
    // use.
    if (m_port == 0)
        m_port = freePort();
    const QString config = m_dir.filePath(QStringLiteral("snapserver.conf"));
    // No control ports, no web page: only the audio stream, on a port of its own.
    const QString text = QStringLiteral("[server]\ndatadir = %1\n[http]\nenabled = false\n[tcp]\nenabled = false\n"
                                        "[stream]\nport = %2\nsource = pipe://%3?name=bel\nbuffer = %4\n"
                                        "[logging]\nsink = null\n")
                             .arg(m_dir.path())
                             .arg(m_port)
                             .arg(fifo())
                             .arg(m_bufferMs);
    if (!writeFile(config, text.toUtf8()))
        return false;
    // m_server points into m_processes, and the process stays there after killServer.
    m_server = &launch(QStringLiteral("snapserver"), {QStringLiteral("-c"), config});
    // Only proves the program started, not that its port is open.
    return m_server->waitForStarted(5000);
}

void SnapcastRig::killServer()
{
    if (!m_server)
        return;
    m_server->kill();
    m_server->waitForFinished(3000);
    m_server = nullptr;
}

bool SnapcastRig::start()
{
    if (!startServer())
        return false;
    QThread::msleep(300); // its stream port open before the clients knock
    // Each client gets its own hostID; capture 0 is gedung-a, capture 1 gedung-b.
    for (const char* host : {"gedung-a", "gedung-b"}) {
        const QString file = m_dir.filePath(QStringLiteral("%1.raw").arg(QLatin1String(host)));
        QProcess& client =
            launch(QStringLiteral("snapclient"),
                   {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                    QStringLiteral("--hostID"), QLatin1String(host), QStringLiteral("--player"),
                    QStringLiteral("file:filename=%1").arg(file), QStringLiteral("--logsink"), QStringLiteral("null")});
        // On failure the processes already started run on until the destructor kills them.
        if (!client.waitForStarted(5000))
            return false;
        // Watching begins only after the client started.
        m_captures.push_back(std::make_unique<SnapcastCapture>(file));
    }
    return true;
}

bool SnapcastRig::clientsPlaying() const
{
    // True as well when there are no captures, before start or after it failed early.
    return std::all_of(m_captures.begin(), m_captures.end(),
                       [](const auto& capture) { return QFileInfo(capture->path()).size() > 0; });
}
