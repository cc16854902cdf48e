/*
 * Runs the supplied check on a worker QThread and keeps its last result as JSON, so summary
 * returns at once with whatever finished last. A new run starts only when none is under way and
 * the result is missing or older than kFresh. m_mutex guards every field shared with the worker,
 * and startLocked must be called with it held.
 */
#include "CheckCache.h"

#include <QJsonArray>
#include <QTime>

CheckCache::~CheckCache()
{
    // Waits for a running check so the thread never outlives the object it writes into.
    if (m_worker)
        m_worker->wait();
}

QJsonObject CheckCache::summary()
{
    const std::lock_guard lock(m_mutex);
    // Until the first run finishes, the default object with siap false is returned.
    if (!m_running && (!m_hasRun || std::chrono::steady_clock::now() - m_ranAt >= kFresh))
        startLocked();
    return m_last;
}

void CheckCache::refresh()
{
    const std::lock_guard lock(m_mutex);
    if (!m_running)
        startLocked();
}

void CheckCache::startLocked()
{
    if (m_worker)
        m_worker->wait(); // finished: it cleared m_running as its last step
    m_running = true;
    m_worker.reset(QThread::create([this] {
        const CheckReport report = m_run();
        QJsonArray lines;
        for (const CheckFinding& finding : report.findings)
            lines.append(QJsonObject{{QStringLiteral("masalah"), finding.kind == CheckFinding::Kind::Problem},
                                     {QStringLiteral("teks"), finding.text}});
        QJsonObject summary{{QStringLiteral("siap"), true},
                            {QStringLiteral("masalah"), report.problemCount()},
                            {QStringLiteral("waktu"), QTime::currentTime().toString(QStringLiteral("HH:mm"))},
                            {QStringLiteral("baris"), lines}};
        // The check runs unlocked, and only storing its result takes the mutex, so summary never
        // waits on a slow check.
        const std::lock_guard lock(m_mutex);
        m_last = std::move(summary);
        m_ranAt = std::chrono::steady_clock::now();
        m_hasRun = true;
        m_running = false;
    }));
    m_worker->start();
}
