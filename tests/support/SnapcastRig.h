#pragma once

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A client's capture file (snapclient's file player: raw 48000:16:2, written
// as it plays, silence included), watched as it grows so that every byte
// offset can be given the moment it was played: a block is taken to play
// from the moment it appears.
class SnapcastCapture
{
public:
    explicit SnapcastCapture(QString path);
    ~SnapcastCapture();
    SnapcastCapture(const SnapcastCapture&) = delete;
    SnapcastCapture& operator=(const SnapcastCapture&) = delete;

    QString path() const { return m_path; }
    // When the first sound after notBefore began (ms since the epoch), or -1 when none did before notAfter.
    qint64 onsetMs(qint64 notBeforeMs, qint64 notAfterMs) const;

    static constexpr int kRate = 48000;
    static constexpr int kFrameBytes = 4;

private:
    struct Growth
    {
        qint64 atMs;
        qint64 from; // the block's first byte
        qint64 to;
    };
    void watch();
    double msAtOffset(qint64 offset) const;

    QString m_path;
    mutable std::mutex m_mutex;
    std::vector<Growth> m_growth;
    std::atomic<bool> m_quit = false;
    std::thread m_thread;
};

// Snapcast's own server and two clients on this machine, as a school would run
// them, but on private ports with every file in a folder of the rig's own:
// the server reads a FIFO (its buffer bufferMs), each client plays into a file.
class SnapcastRig
{
public:
    explicit SnapcastRig(int bufferMs = 1000);
    ~SnapcastRig();

    // Starts the server, then both clients; false when one cannot start (not installed).
    bool start();
    // Starts the server alone again (after kill).
    bool startServer();
    void killServer();
    QString fifo() const { return m_dir.filePath(QStringLiteral("snapfifo")); }
    int bufferMs() const { return m_bufferMs; }
    SnapcastCapture& capture(int client) { return *m_captures.at(size_t(client)); }
    // Both clients are playing (their captures grow).
    bool clientsPlaying() const;

    static bool installed();

private:
    QProcess& launch(const QString& program, const QStringList& arguments);

    QTemporaryDir m_dir;
    int m_bufferMs;
    int m_port = 0;
    QProcess* m_server = nullptr;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::vector<std::unique_ptr<SnapcastCapture>> m_captures;
};
