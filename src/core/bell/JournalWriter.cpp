/*
 * One writer thread drains a mutex-guarded queue that append() fills. Each drained batch is joined
 * into UTF-8 lines and written outside the lock, rotating the file first when the batch would push
 * it past the cap. flush() waits on m_drained, which run() signals once the queue is empty and no
 * batch is in flight. The destructor sets m_quit and joins, and run() returns only when the queue
 * is empty, so everything queued is written or dropped first.
 */
#include "JournalWriter.h"

#include "platform/AtomicFile.h"
#include "platform/Logging.h"

#include <QFileInfo>

JournalWriter::JournalWriter(QString filePath, qint64 capBytes, int kept)
    : m_filePath(std::move(filePath)), m_capBytes(capBytes), m_kept(std::max(1, kept))
{
    // Started in the body, after every member is constructed, because run() takes the mutex and
    // reads the queue at once.
    m_thread = std::thread([this] { run(); });
}

JournalWriter::~JournalWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void JournalWriter::append(const QString& line)
{
    {
        const std::lock_guard lock(m_mutex);
        // Past kMaxQueued the line is only counted. The writer reports the count once, with its
        // next batch.
        if (m_queue.size() >= kMaxQueued) {
            ++m_dropped;
            return;
        }
        m_queue.push_back(line);
    }
    m_wake.notify_one();
}

void JournalWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // m_writing is needed because run() empties the queue before writing. An empty queue alone
    // would let flush() return while a batch is still going to disk.
    m_drained.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

QStringList JournalWriter::rotatedPaths() const
{
    QStringList paths;
    for (int n = 1; n <= m_kept; ++n)
        paths << m_filePath + QStringLiteral(".%1").arg(n);
    return paths;
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
        // A wake with nothing queued either ends the thread on quit or waits again.
        if (m_queue.empty()) {
            if (m_quit)
                return;
            continue;
        }
        QByteArray batch;
        while (!m_queue.empty()) {
            batch += m_queue.front().toUtf8();
            batch += '\n';
            m_queue.pop_front();
        }
        const size_t dropped = std::exchange(m_dropped, 0);
        m_writing = true;
        // Unlocked during the disk write, so append() keeps queuing. Lines that arrive then form
        // the next batch.
        lock.unlock();
        if (dropped > 0)
            qCWarning(lcBell) << "bell journal fell behind; dropped" << dropped << "line(s)";
        write(batch);
        lock.lock();
        m_writing = false;
        // Notified only when nothing arrived during the write; otherwise the loop takes the next
        // batch first.
        if (m_queue.empty())
            m_drained.notify_all();
    }
}

void JournalWriter::write(const QByteArray& batch)
{
    const QFileInfo info(m_filePath);
    // A missing or empty file is never rotated, so a batch larger than the cap still starts a
    // fresh file. E.g. with a cap of 1,048,576, a file of 1,048,000 bytes and a batch of 600:
    // 1,048,600 is over the cap, so rotate first.
    if (info.exists() && info.size() > 0 && info.size() + batch.size() > m_capBytes)
        rotate();
    WriteResult result = AtomicFile::makeFolder(info.absolutePath());
    // A batch goes in whole or not at all: a full disk leaves no half line.
    if (result)
        result = AtomicFile::append(m_filePath, batch);
    // Warns only on the first failure of a run; m_failing clears once a batch is written.
    if (!result && !m_failing)
        qCWarning(lcBell).noquote() << "bell journal:" << result.failure;
    m_failing = !result;
    m_lastError.store(result.error);
}

void JournalWriter::rotate()
{
    const QStringList rotated = rotatedPaths();
    // The oldest file is removed, then each file moves up one from the end. With kept 4: .3→.4,
    // .2→.3, .1→.2, then the journal→.1.
    WriteResult result = AtomicFile::remove(rotated.last());
    for (int n = int(rotated.size()) - 1; result && n > 0; --n) {
        // A missing file in the chain is skipped rather than ending the rotation.
        if (QFileInfo::exists(rotated.at(n - 1)))
            result = AtomicFile::rename(rotated.at(n - 1), rotated.at(n));
    }
    // The journal is renamed whole; the batch then begins a fresh one. A rotation
    // that failed part way leaves every file whole, and the batch goes to the
    // journal as it is rather than being lost.
    if (result)
        result = AtomicFile::rename(m_filePath, rotated.first());
    if (!result)
        qCWarning(lcBell).noquote() << "bell journal not rotated:" << result.failure;
}
