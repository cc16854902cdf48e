#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// Who logged in on the web page: staff (the staff password) or the
// administrator (the options' password), who may do more.
enum class WebRole
{
    Staff,
    Administrator
};

// The web page's logged-in sessions: a random token in the cookie, a random
// CSRF token every change must carry, forgotten after kIdle without a
// request. Called from the server's threads (a mutex inside).
class WebSessions
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Now = std::function<TimePoint()>;

    static constexpr std::chrono::hours kIdle{12};
    // More sessions than a school has phones: the oldest idle one goes.
    static constexpr int kMaxSessions = 256;

    struct Session
    {
        QByteArray csrf;
        WebRole role = WebRole::Staff;
        TimePoint lastSeen;
    };

    explicit WebSessions(Now now = &std::chrono::steady_clock::now);

    // A new session; its token (for the cookie).
    QByteArray open(WebRole role);
    // The session of token, seen now; none when unknown or idle too long.
    std::optional<Session> find(const QByteArray& token);
    void close(const QByteArray& token);

    // Compares two secrets in constant time (of their length).
    static bool sameSecret(const QByteArray& a, const QByteArray& b);
    // 32 random bytes as 64 hex digits.
    static QByteArray randomToken();

private:
    Now m_now;
    std::mutex m_mutex;
    QHash<QByteArray, Session> m_sessions;
};

// Failed logins per address: kAttempts within kWindow, then refused until the
// oldest of them leaves the window.
class LoginThrottle
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Now = std::function<TimePoint()>;

    static constexpr int kAttempts = 5;
    static constexpr std::chrono::seconds kWindow{60};

    explicit LoginThrottle(Now now = &std::chrono::steady_clock::now) : m_now(std::move(now)) {}

    // Seconds address must wait before its next try; 0 when it may try now.
    int secondsToWait(const QString& address);
    void failed(const QString& address);
    void succeeded(const QString& address);

    // "Terlalu banyak percobaan. Coba lagi dalam N detik."
    static QString waitText(int seconds);

private:
    void forgetOld(const QString& address, TimePoint now);

    Now m_now;
    std::mutex m_mutex;
    QHash<QString, QList<TimePoint>> m_failures;
};
