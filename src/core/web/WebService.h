#pragma once

#include "CheckCache.h"
#include "PageState.h"
#include "WebConfig.h"
#include "WebSessions.h"

#include <QObject>
#include <QTimer>

#include <QHash>

#include <memory>
#include <mutex>
#include <optional>

class BellService;
class WebServer;
struct EngineServices;

// The web page, run beside the bells on the engine's thread: it reads the
// network settings at the start and every kFollowMs (the settings tab only
// writes them) and starts, restarts or stops the server. It serves when
// "Jaringan" is on, a staff password is set and this copy holds the bell lock
// (beside another copy that rings, that one serves). A port in use, an address
// not of this machine or a certificate that cannot be read is logged and
// journaled once, then tried again when the settings change; it never shows a
// box and never holds a bell up. The page's requests reach the bell service by
// queued calls; the page's data is PageState's published copy.
class WebService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFollowMs = 2000;

    WebService(EngineServices& services, BellService& bells, CheckCache::Run check, QObject* parent = nullptr);
    ~WebService() override;

    // Looks at the settings now and then every kFollowMs.
    void start();
    // One look at the settings (the timer's; tests call it).
    void follow();
    void stop();

    bool isServing() const;
    int port() const;
    PageState& state() { return m_state; }

    // Reads the network settings as stored.
    static WebConfig configFrom(const EngineServices& services);

signals:
    // The server started (on port) or stopped.
    void servingChanged(bool serving, int port);

private:
    // The role a typed password gives (on the server's thread), against the passwords copied last.
    std::optional<WebRole> roleFor(const QString& typed) const;
    // Copies the passwords' stored forms for the server's thread (engine thread).
    void copyPasswords();
    // Why this copy does not serve; empty when it should.
    QString whyNotServing() const;
    void serve(const WebConfig& config);
    void stopServing(const QString& why);

    EngineServices& m_services;
    BellService& m_bells;
    PageState m_state;
    CheckCache m_check;
    std::unique_ptr<WebServer> m_server;
    WebConfig m_config;
    // The settings a start failed with: tried again only when they change.
    std::optional<WebConfig> m_failedWith;
    QString m_whyNot;
    QTimer m_follow;
    mutable std::mutex m_passwordsMutex;
    QHash<QString, QString> m_passwords;
};
