#include "BellHeartbeat.h"

#include "platform/Clock.h"
#include "platform/LocaleInfo.h"
#include "platform/Logging.h"
#include "shell/ProgramEnd.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "store/TimeText.h"

BellHeartbeat::BellHeartbeat(EngineServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_ticker(services.clock)
    , m_watcher(services.sound)
    , m_trigger(services, m_watcher)
{
    setObjectName(QStringLiteral("BellHeartbeat"));
    m_ticker.setObjectName(QStringLiteral("Timer1"));
    connect(&m_ticker, &SecondTicker::tick, this, &BellHeartbeat::beat);
}

QString BellHeartbeat::powerOffFailedText()
{
    return QStringLiteral("Komputer tidak dapat dimatikan: perintah \"%1 %2\" tidak dapat dijalankan.\r\n"
                          "Lakri tetap berjalan dan bel tetap berbunyi.")
        .arg(QString::fromLatin1(BellTrigger::kPowerOffProgram), BellTrigger::powerOffArguments().join(QLatin1Char(' ')));
}

void BellHeartbeat::start()
{
    beat();
    if (!m_services.end.hasEnded())
        m_ticker.start();
}

void BellHeartbeat::beat()
{
    if (m_services.end.hasEnded())
        return; // a beat already queued when the program ended
    const QDateTime now = m_services.clock.now();
    emit secondShown(now, TimeText::from(now.time()));
    const QList<QDateTime> seconds = m_catchUp.secondsUpTo(now);
    if (seconds.size() > 1)
        qCDebug(lcBell) << "caught up" << seconds.size() - 1 << "second(s) a late beat had passed";
    for (const QDateTime& second : seconds) {
        if (!lookUp(second))
            return;
    }
}

bool BellHeartbeat::lookUp(const QDateTime& second)
{
    const QString day = m_services.locale.longDayName(second.date().dayOfWeek());
    emit dayLookedUp(day);
    const QString timeText = TimeText::from(second.time());
    try {
        m_trigger.ring(day, timeText);
        m_databaseFailing = false;
    } catch (const DatabaseError& error) {
        qCWarning(lcBell) << "lookup of" << day << timeText << "failed:" << error.number() << error.description();
        // One report per outage: a schedule locked for minutes is not a box every second.
        if (!m_databaseFailing) {
            m_databaseFailing = true;
            emit databaseFailed(error.number(), error.description());
        }
        return true;
    }
    switch (m_trigger.powerOffIfDue(timeText)) {
    case BellTrigger::PowerOff::NotDue:
        return true;
    case BellTrigger::PowerOff::Started:
        return false;
    case BellTrigger::PowerOff::Failed:
        emit powerOffFailed(powerOffFailedText());
        return true;
    }
    return true;
}
