#pragma once

#include "WebConfig.h"
#include "WebSessions.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

struct MHD_Connection;
struct MHD_Daemon;
struct MHD_Response;

// The web page's HTTP server (libmicrohttpd, on threads of its own, never the
// bell's): the page's embedded files, the login, and the JSON the page polls.
// Nothing a request names reaches the file system. Every change is a POST
// carrying the session's CSRF token; a GET never changes anything. What the
// page shows and does goes through Handlers, which must return at once (the
// bells and the stop are handed to the engine's thread, the page's data is a
// snapshot the engine published).
class WebServer
{
public:
    // A calendar request's answer: its status and JSON.
    struct CalendarAnswer
    {
        unsigned status = 200;
        QJsonObject body;
    };

    struct Handlers
    {
        // The role a typed password gives, none when it is wrong. Slow
        // (Argon2id): runs on the server's thread.
        std::function<std::optional<WebRole>(const QString& typed)> login;
        // The page's data: time, day, today's bells, the check's summary.
        std::function<QJsonObject()> state;
        std::function<void(int which, const QString& address)> ringBell;
        std::function<void(const QString& address)> stopSound;
        // Asks for a fresh run of the check.
        std::function<void()> refreshCheck;
        // The school calendar's requests, by path (after the role's check): "/api/libur" and
        // "/api/batal-libur" for everyone logged in, "/api/kalender" and its "/simpan" and
        // "/hapus" for the administrator. On the server's thread; may open the schedule.
        std::function<CalendarAnswer(const QByteArray& path, const QUrlQuery& form, const QString& address)> calendar;
    };

    struct Limits
    {
        int connections = 64;
        int connectionsPerAddress = 8;
        int idleSeconds = 15;
        // A connection's memory, so a request's headers too.
        int memoryPerConnection = 32 * 1024;
        int threads = 2;
    };

    static constexpr qint64 kMaxBody = 64 * 1024;
    static QByteArray cookieName() { return QByteArrayLiteral("lakri_sesi"); }
    static QByteArray csrfHeader() { return QByteArrayLiteral("X-CSRF-Token"); }
    // The paths only the administrator may use.
    static bool isAdministrators(const QByteArray& path) { return path.startsWith("/api/kalender"); }
    static QString administratorsOnlyText()
    {
        return QStringLiteral("Hanya administrator yang dapat membuka kalender. Masuk dengan password administrator.");
    }

    explicit WebServer(Handlers handlers);
    WebServer(Handlers handlers, Limits limits);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Listens as config says; an empty text when it serves, else why not (in Indonesian).
    QString start(const WebConfig& config);
    void stop();
    bool isRunning() const { return m_daemon != nullptr; }
    // The port listened on (the one chosen when config asked for any).
    int port() const { return m_port; }

    WebSessions& sessions() { return m_sessions; }
    LoginThrottle& throttle() { return m_throttle; }

private:
    friend struct WebServerCalls;
    struct Request;
    struct Reply;
    Reply answer(MHD_Connection* connection, const Request& request);
    Reply login(const Request& request, const QString& address);
    Reply page(const QByteArray& path) const;
    Reply calendar(const QByteArray& path, const QUrlQuery& form, const QString& address);

    Handlers m_handlers;
    Limits m_limits;
    WebSessions m_sessions;
    LoginThrottle m_throttle;
    MHD_Daemon* m_daemon = nullptr;
    int m_listenSocket = -1;
    int m_port = 0;
    bool m_tls = false;
    QByteArray m_certificate;
    QByteArray m_key;
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> m_assets; // path: content type, content
};
