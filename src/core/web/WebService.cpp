/*
 * Decides, on the engine's thread, whether the web page is served, and starts, restarts or stops
 * the WebServer to match. Each follow copies the stored password forms, asks whyNotServing, and
 * then either stops serving or calls serve when the settings differ from the running ones and from
 * the ones that last failed. serve builds the server's handlers once. A login checks against the
 * copied passwords under m_passwordsMutex, while bells, stops and calendar journaling are queued
 * back to this object's thread. stopServing keeps the last reason so each reason is logged once.
 */
#include "WebService.h"

#include "bell/BellEvents.h"
#include "bell/BellService.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/RegistryStore.h"
#include "services/AdminPassword.h"
#include "services/StaffPassword.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "WebCalendar.h"
#include "WebServer.h"

#include <cerrno>

namespace {
// The two passwords as stored, copied from the registry at the last look: a
// login on the server's thread checks against this copy with the passwords'
// own checks, and the engine's registry is never shared across threads.
class StoredPasswords final : public RegistryStore
{
public:
    // Keyed by the value name alone; the root and key path passed to the reads are ignored.
    QHash<QString, QString> values; // by value name

    QString readText(RegistryRoot, const QString&, const QString& valueName) const override
    {
        return values.value(valueName);
    }
    // Writes and deletes both fail with EROFS, so this copy is read-only.
    WriteResult writeText(RegistryRoot, const QString&, const QString&, const QString&) override
    {
        return WriteResult::failed(EROFS, QStringLiteral("a copy of the passwords is not written"));
    }
    WriteResult deleteValue(RegistryRoot, const QString&, const QString&) override
    {
        return WriteResult::failed(EROFS, QStringLiteral("a copy of the passwords is not written"));
    }
};
} // namespace

std::optional<WebRole> WebService::roleFor(const QString& typed) const
{
    // Each login takes its own copy under the mutex, so copyPasswords can replace m_passwords
    // while the slow check runs outside the lock.
    StoredPasswords stored;
    {
        const std::lock_guard lock(m_passwordsMutex);
        stored.values = m_passwords;
    }
    // The administrator's password counts once it is set; it is checked first (it may do more).
    const AdminPassword admin(stored);
    // An empty administrator stored form skips the administrator check, so only the staff password
    // can then log in.
    if (!admin.storedForm().isEmpty() && admin.matches(typed))
        return WebRole::Administrator;
    if (StaffPassword(stored).matches(typed))
        return WebRole::Staff;
    return std::nullopt;
}

void WebService::copyPasswords()
{
    // The registry is read and the hash built before locking, so the lock is held only for the
    // move.
    QHash<QString, QString> values{{AdminPassword::valueName(), AdminPassword(m_services.registry).storedForm()},
                                   {StaffPassword::valueName(), StaffPassword(m_services.registry).storedForm()}};
    const std::lock_guard lock(m_passwordsMutex);
    m_passwords = std::move(values);
}

WebService::WebService(EngineServices& services, BellService& bells, CheckCache::Run check, QObject* parent)
    : QObject(parent), m_services(services), m_bells(bells), m_state(bells, services.locale), m_check(std::move(check))
{
    setObjectName(QStringLiteral("WebService"));
    // The timer runs only after start; each timeout is one follow.
    m_follow.setInterval(kFollowMs);
    connect(&m_follow, &QTimer::timeout, this, &WebService::follow);
    // The program ends at once (Exit, power-off, a restore): no phone is told a
    // bell rang or a day changed that no one will ring or journal any more.
    m_services.end.setCleanup(this, [this] { stop(); });
    // Queued: the page's data is made after the beat, so the second's bell never waits for it.
    connect(
        &bells, &BellService::secondShown, this,
        [this](const QDateTime& now) {
            // The snapshot is only made while the server runs, since nothing reads it otherwise.
            if (isServing())
                m_state.publish(now);
        },
        Qt::QueuedConnection);
}

WebService::~WebService()
{
    // Clears the cleanup, so the program's end no longer calls stop on this destroyed object.
    m_services.end.setCleanup(this, {});
    m_server.reset(); // its threads end before what they call into goes
}

WebConfig WebService::configFrom(const EngineServices& services)
{
    WebConfig config;
    // A stored text that is not a number gives port 0.
    config.port = services.settings.value(SettingsKeys::JaringanPort).toInt();
    config.address = services.settings.value(SettingsKeys::JaringanAlamat).trimmed();
    config.certificate = services.settings.value(SettingsKeys::JaringanSertifikat);
    config.key = services.settings.value(SettingsKeys::JaringanKunci);
    return config;
}

void WebService::start()
{
    // One look at once, so serving need not wait kFollowMs for the first tick.
    follow();
    m_follow.start();
}

void WebService::stop()
{
    m_follow.stop();
    stopServing(QStringLiteral("the program ends"));
}

bool WebService::isServing() const
{
    return m_server && m_server->isRunning();
}

int WebService::port() const
{
    return isServing() ? m_server->port() : 0;
}

QString WebService::whyNotServing() const
{
    // The first reason found is the one used. The texts go only to the log and m_whyNot, and they
    // change nothing else.
    if (m_services.end.hasEnded())
        return QStringLiteral("the program ends");
    if (!m_services.settings.isOn(SettingsKeys::Jaringan))
        return QStringLiteral("it is switched off");
    if (!StaffPassword(m_services.registry).isSet())
        return QStringLiteral("no staff password is set");
    if (!m_bells.ringsHere())
        return QStringLiteral("another copy of Lakri rings this schedule and serves the page");
    return {};
}

void WebService::follow()
{
    // Done on every look, even when not serving, so a password changed in the options reaches
    // logins within kFollowMs.
    copyPasswords();
    const QString whyNot = whyNotServing();
    if (!whyNot.isEmpty()) {
        stopServing(whyNot);
        return;
    }
    // Cleared so a later stop for the same reason as before is logged again.
    m_whyNot.clear();
    const WebConfig config = configFrom(m_services);
    if (isServing() && config == m_config)
        return;
    // A failed config is retried only once it changes. For example, a port in use stays failed
    // until the port setting is edited or serving stops, because stopServing resets m_failedWith.
    if (!isServing() && m_failedWith == config)
        return;
    serve(config);
}

void WebService::serve(const WebConfig& config)
{
    // The server object and its handlers are made once and reused; later changes only call start
    // again.
    if (!m_server) {
        WebServer::Handlers handlers;
        handlers.login = [this](const QString& typed) { return roleFor(typed); };
        handlers.state = [this] {
            QJsonObject state = m_state.current();
            state.insert(QStringLiteral("periksa"), m_check.summary());
            return state;
        };
        // Only queues the ring to this object's thread, so the handler returns at once and the
        // bell service is touched only on the engine's thread.
        handlers.ringBell = [this](int which, const QString& address) {
            QMetaObject::invokeMethod(
                this, [this, which, address] { m_bells.ringManualBell(which, ActionSource::web(address)); },
                Qt::QueuedConnection);
        };
        handlers.stopSound = [this](const QString& address) {
            QMetaObject::invokeMethod(
                this, [this, address] { m_bells.stopSound(ActionSource::web(address)); }, Qt::QueuedConnection);
        };
        handlers.refreshCheck = [this] { m_check.refresh(); };
        // The WebCalendar is built once from the database path and kept inside the handler.
        handlers.calendar = [this, calendar = WebCalendar(m_services.folder.databasePath())](
                                const QByteArray& path, const QUrlQuery& form, const QString& address) {
            // Today comes from the published snapshot, not the clock, so it matches the day the
            // page shows.
            const QDate today = m_state.today();
            WebCalendar::Outcome outcome;
            // The server has already checked the role. Any path not named here, such as
            // "/api/kalender" itself, gets the list.
            if (path == "/api/libur")
                outcome = calendar.dayOff(today);
            else if (path == "/api/batal-libur")
                outcome = calendar.cancelDayOff(today);
            else if (path == "/api/kalender/simpan")
                outcome = calendar.store(form);
            else if (path == "/api/kalender/hapus")
                outcome = calendar.remove(form);
            else
                outcome = calendar.list();
            // Journaled only when something changed; the changes are copied into the queued call,
            // so events are raised on the engine's thread.
            if (!outcome.changes.isEmpty())
                QMetaObject::invokeMethod(
                    this,
                    [this, changes = outcome.changes, address] {
                        // Events may be absent; then the changes are not journaled.
                        if (m_services.events) {
                            for (const auto& [change, range] : changes)
                                m_services.events->calendarChanged(change, range, ActionSource::web(address));
                        }
                    },
                    Qt::QueuedConnection);
            return WebServer::CalendarAnswer{outcome.status, outcome.body};
        };
        m_server = std::make_unique<WebServer>(std::move(handlers));
    }
    // A snapshot is published before listening, so the first poll has data rather than waiting for
    // the next second.
    m_state.publish(m_services.clock.now());
    m_config = config;
    // m_config is set even when start fails. Because isServing stays false, the unchanged-settings
    // shortcut in follow is not taken and m_failedWith decides instead.
    if (const QString failure = m_server->start(config); !failure.isEmpty()) {
        qCWarning(lcWeb).noquote() << "the web page cannot be served:" << failure
                                   << "- tried again when the network settings change";
        if (m_services.events)
            m_services.events->webServerFailed(failure);
        m_failedWith = config;
        emit servingChanged(false, 0);
        return;
    }
    m_failedWith.reset();
    qCInfo(lcWeb).noquote() << "the web page is served on port" << m_server->port()
                            << (config.address.isEmpty() ? QStringLiteral("of every address") : config.address)
                            << (config.usesTls() ? "over HTTPS" : "over HTTP");
    emit servingChanged(true, m_server->port());
}

void WebService::stopServing(const QString& why)
{
    m_failedWith.reset();
    // A reason is logged only when it differs from the last one, and only if the page was served
    // or Jaringan is on. A program left switched off logs nothing on each look.
    if (why != m_whyNot) {
        if (isServing() || m_services.settings.isOn(SettingsKeys::Jaringan))
            qCInfo(lcWeb).noquote() << "the web page is not served:" << why;
        m_whyNot = why;
    }
    // The server is stopped and the signal sent only when it was running, so repeated stops emit
    // nothing.
    if (isServing()) {
        m_server->stop();
        emit servingChanged(false, 0);
    }
}
