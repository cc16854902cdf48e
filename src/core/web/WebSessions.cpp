/*
 * Keeps the web page's sessions and the failed logins per address, each behind its own mutex
 * because the server's threads call in. A session opened after a good login gets two independent
 * random tokens. One is the hash key the cookie carries, the other the CSRF secret. Each find
 * renews the idle time. LoginThrottle keeps failure times per address in a sliding window, and
 * secondsToWait turns the oldest into a wait.
 */
#include "WebSessions.h"

#include <sodium.h>

#include <algorithm>

WebSessions::WebSessions(Now now) : m_now(std::move(now))
{
    if (sodium_init() < 0)
        qFatal("libsodium cannot start"); // no random bytes: no safe session
}

QByteArray WebSessions::randomToken()
{
    unsigned char bytes[32];
    // 32 bytes from libsodium, hex-encoded to 64 characters.
    randombytes_buf(bytes, sizeof bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
}

bool WebSessions::sameSecret(const QByteArray& a, const QByteArray& b)
{
    // Unequal sizes or empty input return false before comparing, so an empty secret never
    // matches, not even another empty one.
    return a.size() == b.size() && !a.isEmpty() && sodium_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

QByteArray WebSessions::open(WebRole role)
{
    const TimePoint now = m_now();
    QByteArray token = randomToken();
    const std::lock_guard lock(m_mutex);
    // Idle sessions are swept first, so the cap below counts only live ones.
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = now - it->lastSeen > kIdle ? m_sessions.erase(it) : std::next(it);
    // At kMaxSessions live sessions, the least recently seen one is erased to make room.
    if (m_sessions.size() >= kMaxSessions) {
        const auto oldest =
            std::min_element(m_sessions.begin(), m_sessions.end(),
                             [](const Session& a, const Session& b) { return a.lastSeen < b.lastSeen; });
        m_sessions.erase(oldest);
    }
    m_sessions.insert(token, Session{randomToken(), role, now});
    return token;
}

std::optional<WebSessions::Session> WebSessions::find(const QByteArray& token)
{
    if (token.isEmpty())
        return std::nullopt;
    const TimePoint now = m_now();
    const std::lock_guard lock(m_mutex);
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end())
        return std::nullopt;
    // An expired session found here is erased as well as refused.
    if (now - found->lastSeen > kIdle) {
        m_sessions.erase(found);
        return std::nullopt;
    }
    // Renews the idle time; the returned copy carries the new lastSeen.
    found->lastSeen = now;
    return *found;
}

void WebSessions::close(const QByteArray& token)
{
    const std::lock_guard lock(m_mutex);
    m_sessions.remove(token);
}

void LoginThrottle::forgetOld(const QString& address, TimePoint now)
{
    auto found = m_failures.find(address);
    if (found == m_failures.end())
        return;
    // Drops failures at least kWindow old, then erases an address left with none.
    found->removeIf([&](TimePoint at) { return now - at >= kWindow; });
    if (found->isEmpty())
        m_failures.erase(found);
}

int LoginThrottle::secondsToWait(const QString& address)
{
    const TimePoint now = m_now();
    const std::lock_guard lock(m_mutex);
    forgetOld(address, now);
    const QList<TimePoint> failures = m_failures.value(address);
    if (failures.size() < kAttempts)
        return 0;
    // For example, five failures with the oldest 42 seconds ago give a ceiling of 60 − 42 = 18
    // seconds. The floor of 1 keeps a refusal from ever reading 0.
    const auto left = std::chrono::ceil<std::chrono::seconds>(failures.first() + kWindow - now);
    return std::max<int>(1, int(left.count()));
}

void LoginThrottle::failed(const QString& address)
{
    const TimePoint now = m_now();
    const std::lock_guard lock(m_mutex);
    forgetOld(address, now);
    QList<TimePoint>& failures = m_failures[address];
    failures.append(now);
    // Only the newest kAttempts matter, since the wait rests on the oldest of them.
    while (failures.size() > kAttempts)
        failures.removeFirst();
    // An address book that only grows would be a way to fill memory: old ones go first.
    if (m_failures.size() > 4096) {
        // Only addresses whose newest failure has left the window go, so the map can stay above
        // 4096 while many are recent.
        for (auto it = m_failures.begin(); it != m_failures.end();)
            it = now - it->last() >= kWindow ? m_failures.erase(it) : std::next(it);
    }
}

void LoginThrottle::succeeded(const QString& address)
{
    const std::lock_guard lock(m_mutex);
    // A good login forgets every failure of that address.
    m_failures.remove(address);
}

QString LoginThrottle::waitText(int seconds)
{
    return QStringLiteral("Terlalu banyak percobaan. Coba lagi dalam %1 detik.").arg(seconds);
}
