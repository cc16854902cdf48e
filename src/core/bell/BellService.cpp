/*
 * Keeps the bell engine's schedule open and its heartbeat running. start() begins the heartbeat at
 * once if the connection is open or opens now; otherwise a timer retries every kScheduleRetryMs
 * and starts the heartbeat on the first success. The heartbeat's signals are forwarded unchanged,
 * so faces connect only here. Open failures are logged and journaled once per distinct error, and
 * the recovery once after them.
 */
#include "BellService.h"

#include "BellEvents.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"

#include <QFileInfo>

BellService::BellService(EngineServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_heartbeat(services)
{
    setObjectName(QStringLiteral("BellService"));
    // Forwarded one for one, so a window never needs the heartbeat itself.
    connect(&m_heartbeat, &BellHeartbeat::secondShown, this, &BellService::secondShown);
    connect(&m_heartbeat, &BellHeartbeat::dayLookedUp, this, &BellService::dayLookedUp);
    connect(&m_heartbeat, &BellHeartbeat::databaseFailed, this, &BellService::databaseFailed);
    connect(&m_heartbeat, &BellHeartbeat::powerOffFailed, this, &BellService::powerOffFailed);
    connect(&m_heartbeat, &BellHeartbeat::scheduleReplaced, this, &BellService::scheduleReplaced);
    connect(&m_heartbeat, &BellHeartbeat::ringerChanged, this, &BellService::ringerChanged);
    connect(&m_heartbeat, &BellHeartbeat::dayChosen, this, &BellService::dayChosen);
    m_retry.setInterval(kScheduleRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &BellService::retrySchedule);
}

void BellService::start()
{
    // A connection opened elsewhere is used as it is, without reopening.
    if (m_services.connection.isOpen() || openSchedule()) {
        m_heartbeat.start();
        return;
    }
    m_retry.start();
}

void BellService::stop()
{
    m_retry.stop();
    m_heartbeat.ticker().stop();
}

void BellService::retrySchedule()
{
    // Once the program has ended, a retry tick does nothing.
    if (m_services.end.hasEnded() || !openSchedule())
        return;
    // Stopped before the heartbeat starts, so later ticks do not start it again.
    m_retry.stop();
    m_heartbeat.start();
}

bool BellService::openSchedule()
{
    const QString path = m_services.folder.databasePath();
    // Taken before the attempt, so the journal line carries the second of the try.
    const QDateTime now = m_services.clock.now();
    try {
        m_services.connection.open(path);
    } catch (const DatabaseError& error) {
        // Said once per kind of failure: a box left without its schedule for a night is not a line every few seconds.
        const QString failure = QString::number(error.number()) + QLatin1Char(' ') + error.description();
        // The number and description together decide what is new. A missing file followed by a
        // different error is reported twice; the same error repeated every 3 s is reported once.
        if (failure != m_failure) {
            qCWarning(lcBell).noquote()
                << "the schedule" << path << (QFileInfo::exists(path) ? "cannot be opened:" : "is missing:") << failure
                << QStringLiteral("- no bell rings; trying again every %1 s").arg(kScheduleRetryMs / 1000);
            if (m_services.events)
                m_services.events->databaseFailed(now, error.number(), error.description());
            m_failure = failure;
        }
        return false;
    }
    // Recovery is said only after a failure was reported, never at a first successful open.
    if (!m_failure.isEmpty()) {
        qCInfo(lcBell).noquote() << "the schedule" << path << "is open now; its bells ring";
        if (m_services.events)
            m_services.events->databaseRecovered(now);
        m_failure.clear();
    }
    return true;
}
