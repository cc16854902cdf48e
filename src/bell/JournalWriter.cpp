/*
 * Appends text lines to a journal file from a background thread, so callers never wait on the
 * disk. append queues a line under the mutex and wakes the thread. run takes the whole queue as
 * one UTF-8 batch, writes it without holding the lock, and notifies m_drained when the queue is
 * empty again, which is what flush waits for. Before a write that would pass the size cap, the
 * file is rotated into numbered copies. The destructor sets m_quit and joins, and the thread
 * writes whatever is still queued before it returns.
 */
#include "JournalWriter.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

JournalWriter::JournalWriter(QString filePath, qint64 capBytes, int kept)
    : m_filePath(std::move(filePath)), m_capBytes(capBytes), m_kept(std::max(1, kept))
{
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
        // When the queue is full the line is counted instead of queued, and the writer thread logs
        // the count with its next batch.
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
    // Waits for an empty queue with no batch in flight. A batch that has been taken from the queue
    // but is still being written keeps flush waiting.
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
        // The thread leaves only when quitting with nothing queued, so lines queued before
        // destruction are still written.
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
        // The dropped count is reset together with taking the batch, so each count is logged once.
        const size_t dropped = std::exchange(m_dropped, 0);
        m_writing = true;
        lock.unlock();
        if (dropped > 0)
            qCWarning(lcBell) << "bell journal fell behind; dropped" << dropped << "line(s)";
        write(batch);
        lock.lock();
        m_writing = false;
        if (m_queue.empty())
            m_drained.notify_all();
    }
}

void JournalWriter::write(const QByteArray& batch)
{
    const QFileInfo info(m_filePath);
    // A missing or empty file is never rotated, so a batch larger than the cap still goes into a
    // fresh file. E.g. cap 1000, file 900 bytes, batch 200: the file is rotated first.
    if (info.exists() && info.size() > 0 && info.size() + batch.size() > m_capBytes)
        rotate();
    QDir().mkpath(info.absolutePath());
    const QByteArray name = QFile::encodeName(m_filePath);
    // O_APPEND: a line is never interleaved with another writer's.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    int error = written ? 0 : errno;
    qint64 done = 0;
    while (written && done < batch.size()) {
        // Short writes loop on from where they stopped, and EINTR retries. A zero or negative
        // result ends the batch and keeps errno for the log.
        const ssize_t n = ::write(fd, batch.constData() + done, size_t(batch.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = errno;
            written = false;
            break;
        }
        done += n;
    }
    if (fd >= 0)
        ::close(fd);
    // Logged once per run of failures; m_failing is cleared by the next successful write.
    if (!written && !m_failing)
        qCWarning(lcBell) << "bell journal" << m_filePath << "cannot be written:" << std::strerror(error);
    m_failing = !written;
}

void JournalWriter::rotate()
{
    const QStringList rotated = rotatedPaths();
    QFile::remove(rotated.last());
    // Oldest first: with three kept, .2 moves to .3 and .1 to .2, then the live file becomes .1.
    // The former .3 was removed just above.
    for (int n = int(rotated.size()) - 1; n > 0; --n)
        QFile::rename(rotated.at(n - 1), rotated.at(n));
    QFile::rename(m_filePath, rotated.first());
}
