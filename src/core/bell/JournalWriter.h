#pragma once

#include "platform/WriteResult.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Appends lines to a text file on a thread of its own, so a slow, full or
// read-only disk never holds up the caller: append() only queues the line.
// The file is capped: when a batch would take it past the cap it is renamed
// to ".1" (older ones move up to ".kept") and a fresh file is begun. Each
// batch goes in whole or not at all (AtomicFile::append); lines that cannot
// be written are dropped with one warning per run of failures.
class JournalWriter
{
public:
    static constexpr qint64 kDefaultCapBytes = 1024 * 1024;
    static constexpr int kDefaultKept = 4;
    // Lines queued beyond this while the disk lags are dropped.
    static constexpr size_t kMaxQueued = 10000;

    explicit JournalWriter(QString filePath, qint64 capBytes = kDefaultCapBytes, int kept = kDefaultKept);
    // Writes what is queued, then stops the thread.
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Queues one line (without its newline); never waits for the disk.
    void append(const QString& line);
    // Waits until every line queued so far has been written or dropped (tests, program end).
    void flush();

    QString filePath() const { return m_filePath; }
    // The rotated files, newest first: path.1, path.2, ...
    QStringList rotatedPaths() const;
    // The errno of the last batch that could not be written; 0 once one is written again.
    int lastError() const { return m_lastError.load(); }

private:
    void run();
    void write(const QByteArray& batch);
    void rotate();

    const QString m_filePath;
    const qint64 m_capBytes;
    const int m_kept;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<QString> m_queue;
    bool m_writing = false;
    bool m_quit = false;
    bool m_failing = false; // writer thread only
    size_t m_dropped = 0;
    std::atomic<int> m_lastError = 0;
    std::thread m_thread;
};
