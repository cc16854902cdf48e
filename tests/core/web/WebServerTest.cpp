// The web page's server through real HTTP on 127.0.0.1 at a free port: login
// and its throttle, the cookie, the CSRF token, what a GET may do, limits,
// headers and the paths it answers.
#include "web/WebServer.h"
#include "HttpClient.h"
#include "support/RawConnection.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// The two passwords the test's login handler accepts; any other typed text maps to no role, which
// the server answers with 401 in the throttle test.
const QString kStaffPassword = QStringLiteral("petugas-piket");
const QString kAdminPassword = QStringLiteral("kepala-sekolah");

// A server with its handlers recorded: the bells and stops asked for.
class WebServerTest : public ::testing::Test
{
protected:
    // Every test starts with a running server on default limits. A test that needs other limits or
    // TLS calls start again, and the assignment to m_server destroys the earlier server first.
    void SetUp() override { start(); }

    // The handlers record requests as text lines in m_actions rather than acting, so each case can
    // compare exactly one new line, or none, against what it expected.
    void start(WebServer::Limits limits = {}, WebConfig config = {})
    {
        WebServer::Handlers handlers;
        // Administrator for the head's password, Staff for the duty password, and nullopt for
        // anything else, including an empty form field.
        handlers.login = [](const QString& typed) -> std::optional<WebRole> {
            if (typed == kAdminPassword)
                return WebRole::Administrator;
            if (typed == kStaffPassword)
                return WebRole::Staff;
            return std::nullopt;
        };
        // Returns a copy of m_state taken under the lock, so a test may change m_state between
        // requests while the server reads it.
        handlers.state = [this] {
            const std::lock_guard lock(m_mutex);
            return m_state;
        };
        handlers.ringBell = [this](int which, const QString& address) {
            const std::lock_guard lock(m_mutex);
            m_actions << QStringLiteral("bel %1 %2").arg(which).arg(address);
        };
        handlers.stopSound = [this](const QString& address) {
            const std::lock_guard lock(m_mutex);
            m_actions << QStringLiteral("hentikan %1").arg(address);
        };
        handlers.refreshCheck = [this] {
            const std::lock_guard lock(m_mutex);
            m_actions << QStringLiteral("periksa");
        };
        handlers.calendar = [this](const QByteArray& path, const QUrlQuery& form, const QString& address) {
            const std::lock_guard lock(m_mutex);
            m_actions << QStringLiteral("kalender %1 %2 %3")
                             .arg(QString::fromLatin1(path), form.queryItemValue(QStringLiteral("id")), address);
            return WebServer::CalendarAnswer{200, {{QStringLiteral("pesan"), QStringLiteral("ok")}}};
        };
        m_server = std::make_unique<WebServer>(std::move(handlers), limits);
        // The port is forced to 0 whatever the caller passed, so the system picks a free port;
        // m_server->port() reports the one it bound.
        config.port = 0;
        // An empty address falls back to loopback; the HTTPS test relies on this because it passes
        // an empty address.
        if (config.address.isEmpty())
            config.address = QStringLiteral("127.0.0.1");
        // start answers an empty string on success and a readable reason otherwise. On failure the
        // ASSERT leaves only this helper, so the test's body still runs against a stopped server.
        ASSERT_EQ(m_server->start(config), QString());
        // The scheme follows the config, so get, post and login work unchanged against a TLS
        // server.
        m_base =
            QByteArray(config.usesTls() ? "https" : "http") + "://127.0.0.1:" + QByteArray::number(m_server->port());
    }

    // Copied under the lock, so a caller can take the size before a request and compare it
    // afterwards.
    QStringList actions()
    {
        const std::lock_guard lock(m_mutex);
        return m_actions;
    }

    // Only the cookie is sent. A GET never carries a CSRF header through this helper.
    HttpAnswer get(const QByteArray& path, const QByteArray& cookie = {})
    {
        HttpRequest request;
        request.url = m_base + path;
        request.cookie = cookie;
        return fetch(request);
    }

    // The CSRF header is added only when csrf is non-empty, so passing nothing exercises the
    // missing-token refusal. from sets the client's source address, which the per-address throttle
    // counts.
    HttpAnswer post(const QByteArray& path, const QByteArray& body, const QByteArray& cookie = {},
                    const QByteArray& csrf = {}, const QByteArray& from = {})
    {
        HttpRequest request;
        request.method = "POST";
        request.url = m_base + path;
        request.body = body;
        request.cookie = cookie;
        request.fromAddress = from;
        request.headers << "Content-Type: application/x-www-form-urlencoded";
        if (!csrf.isEmpty())
            request.headers << "X-CSRF-Token: " + csrf;
        return fetch(request);
    }

    // cookie holds only the name=value pair to send back. setCookie keeps the whole header so that
    // its attributes can be checked.
    struct Login
    {
        QByteArray cookie; // "lakri_sesi=…"
        QByteArray csrf;
        QByteArray setCookie;
    };
    // Checks with EXPECT rather than ASSERT, so a failed login still returns a Login with empty
    // fields and the test goes on to report later mismatches.
    Login login(const QString& password = kStaffPassword, const QByteArray& from = {})
    {
        const HttpAnswer answer = post("/api/masuk", "sandi=" + QUrl::toPercentEncoding(password), {}, {}, from);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        const QByteArray setCookie = answer.header("set-cookie");
        // The text before the first ';' is "lakri_sesi=" followed by the token. The CSRF token is
        // read from the JSON body, not from a header.
        return {setCookie.split(';').first(), QJsonDocument::fromJson(answer.body)["csrf"].toString().toLatin1(),
                setCookie};
    }

    std::mutex m_mutex;
    // Seeded with jam=07:00:00, which the first test reads back through /api/keadaan.
    QJsonObject m_state{{QStringLiteral("jam"), QStringLiteral("07:00:00")}};
    QStringList m_actions;
    std::unique_ptr<WebServer> m_server;
    QByteArray m_base;
};

} // namespace

// Five wrong passwords from one address, then that address waits (said in
// Indonesian) while another still logs in; the session cookie is HttpOnly,
// SameSite=Strict, for the whole site, and not Secure over plain HTTP.
TEST_F(WebServerTest, WrongPasswordsAreThrottledPerAddressAndTheCookieIsStrict)
{
    // Five wrong passwords from the default address; each answers 401 and sets no cookie.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const HttpAnswer wrong = post("/api/masuk", "sandi=salah" + QByteArray::number(attempt));
        EXPECT_EQ(wrong.status, 401) << attempt;
        EXPECT_TRUE(wrong.header("set-cookie").isEmpty());
    }
    // Even the right password waits now, from this address.
    const HttpAnswer refused = post("/api/masuk", "sandi=" + kStaffPassword.toUtf8());
    // The sixth attempt is refused with 429 even though the password is right, because the block
    // is per address, not per password.
    EXPECT_EQ(refused.status, 429);
    const QString text = QJsonDocument::fromJson(refused.body)["kesalahan"].toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Terlalu banyak percobaan. Coba lagi dalam ")) &&
                text.endsWith(QStringLiteral(" detik.")))
        << text.toStdString();
    // Retry-After must lie in 51..60 seconds, leaving room for the time that has passed since the
    // fifth failure.
    const int wait = refused.header("retry-after").toInt();
    EXPECT_TRUE(wait > 50 && wait <= 60) << wait;

    const Login staff = login(kStaffPassword, "127.0.0.2");
    // 11 is the length of "lakri_sesi=", so the value is a 64-character token.
    EXPECT_TRUE(staff.cookie.startsWith("lakri_sesi=") && staff.cookie.size() == 11 + 64) << staff.cookie.toStdString();
    const QList<QByteArray> flags = staff.setCookie.split(';');
    // Attributes follow "; ", so each part is trimmed before it is compared.
    for (const char* flag : {"HttpOnly", "SameSite=Strict", "Path=/"})
        EXPECT_TRUE(std::any_of(flags.begin(), flags.end(), [&](const QByteArray& f) { return f.trimmed() == flag; }))
            << flag << " in " << staff.setCookie.toStdString();
    // Over plain HTTP the cookie has no Secure flag; the HTTPS test checks the opposite.
    EXPECT_FALSE(staff.setCookie.contains("Secure"));
    EXPECT_EQ(staff.csrf.size(), 64);

    // The session reads the state with its token and role; the administrator's password gives that role.
    const QJsonObject state = QJsonDocument::fromJson(get("/api/keadaan", staff.cookie).body).object();
    EXPECT_EQ(state["jam"].toString(), QStringLiteral("07:00:00"));
    EXPECT_EQ(state["csrf"].toString().toLatin1(), staff.csrf);
    EXPECT_EQ(state["peran"].toString(), QStringLiteral("petugas"));
    // Logs in from a third address so that this login is kept apart from the throttled address.
    const Login admin = login(kAdminPassword, "127.0.0.3");
    EXPECT_EQ(QJsonDocument::fromJson(get("/api/keadaan", admin.cookie).body)["peran"].toString(),
              QStringLiteral("administrator"));

    // Logging out ends the session: its cookie reads nothing more.
    EXPECT_EQ(post("/api/keluar", {}, staff.cookie, staff.csrf).status, 200);
    // After logout the same cookie is no longer recognised and gets 401, not stale state.
    EXPECT_EQ(get("/api/keadaan", staff.cookie).status, 401);
}

// Nothing changes without a POST carrying the session's own CSRF token (in
// the header or the form); a GET never changes anything.
TEST_F(WebServerTest, ChangesNeedAPostWithTheSessionsToken)
{
    // Two sessions from different addresses; the second's token is used against the first session
    // to show that tokens are bound to their own session.
    const Login mine = login();
    const Login other = login(kStaffPassword, "127.0.0.2");
    struct Case
    {
        const char* what;
        QByteArray method;
        QByteArray path;
        QByteArray body;
        QByteArray cookie;
        QByteArray csrfHeader;
        long status;
        // nullptr means the request must leave m_actions unchanged.
        const char* action; // recorded, or none
    };
    const Case cases[] = {
        {"GET never rings", "GET", "/api/bel?bel=1", {}, mine.cookie, mine.csrf, 405, nullptr},
        {"GET never stops", "GET", "/api/hentikan", {}, mine.cookie, mine.csrf, 405, nullptr},
        {"no session", "POST", "/api/bel", "bel=1", {}, mine.csrf, 401, nullptr},
        {"forged session", "POST", "/api/bel", "bel=1", "lakri_sesi=" + QByteArray(64, 'a'), mine.csrf, 401, nullptr},
        {"no token", "POST", "/api/bel", "bel=1", mine.cookie, {}, 403, nullptr},
        {"another session's token", "POST", "/api/bel", "bel=1", mine.cookie, other.csrf, 403, nullptr},
        {"a shortened token", "POST", "/api/hentikan", {}, mine.cookie, mine.csrf.left(10), 403, nullptr},
        {"a bell that is not 1 or 2", "POST", "/api/bel", "bel=3", mine.cookie, mine.csrf, 400, nullptr},
        {"token in the header", "POST", "/api/bel", "bel=1", mine.cookie, mine.csrf, 200, "bel 1 127.0.0.1"},
        {"token in the form", "POST", "/api/bel", "bel=2&csrf=" + mine.csrf, mine.cookie, {}, 200, "bel 2 127.0.0.1"},
        {"stop", "POST", "/api/hentikan", {}, mine.cookie, mine.csrf, 200, "hentikan 127.0.0.1"},
        {"check again", "POST", "/api/periksa", {}, mine.cookie, mine.csrf, 200, "periksa"},
    };
    // Each case compares the number of recorded actions before and after its request, so the cases
    // need no reset between them.
    for (const Case& c : cases) {
        const qsizetype before = actions().size();
        HttpRequest request;
        request.method = c.method;
        request.url = m_base + c.path;
        request.cookie = c.cookie;
        if (c.method == "POST")
            request.body = c.body.isNull() ? QByteArray("") : c.body;
        request.headers << "Content-Type: application/x-www-form-urlencoded";
        // An empty csrfHeader sends no header, which is how the "no token" and "token in the form"
        // cases are built.
        if (!c.csrfHeader.isEmpty())
            request.headers << "X-CSRF-Token: " + c.csrfHeader;
        const HttpAnswer answer = fetch(request);
        EXPECT_EQ(answer.status, c.status) << c.what;
        const QStringList after = actions();
        if (c.action)
            EXPECT_TRUE(after.size() == before + 1 && after.last() == QLatin1String(c.action)) << c.what;
        else
            EXPECT_EQ(after.size(), before) << c.what;
    }
}

// A day off and its cancel are everyone's (a POST with the token, like the
// bells); the calendar's list is the administrator's alone: staff are refused
// it, reading or changing, before it is asked.
TEST_F(WebServerTest, DaysOffAreEveryonesAndTheCalendarIsTheAdministrators)
{
    const Login staff = login();
    const Login admin = login(kAdminPassword);
    struct Case
    {
        const char* what;
        QByteArray method;
        QByteArray path;
        // Points at the two local Login objects above, which outlive the loop.
        const Login* who;
        bool withToken;
        long status;
        const char* action; // recorded, or none
    };
    const Case cases[] = {
        {"a day off by GET", "GET", "/api/libur", &staff, true, 405, nullptr},
        {"a day off without the token", "POST", "/api/libur", &staff, false, 403, nullptr},
        {"a day off", "POST", "/api/libur", &staff, true, 200, "kalender /api/libur 7 127.0.0.1"},
        {"its cancel", "POST", "/api/batal-libur", &staff, true, 200, "kalender /api/batal-libur 7 127.0.0.1"},
        {"staff read the list", "GET", "/api/kalender", &staff, false, 403, nullptr},
        {"staff add a range", "POST", "/api/kalender/simpan", &staff, true, 403, nullptr},
        {"staff remove a range", "POST", "/api/kalender/hapus", &staff, true, 403, nullptr},
        {"the list changed by GET", "GET", "/api/kalender/hapus?id=7", &admin, true, 405, nullptr},
        {"the administrator removes without the token", "POST", "/api/kalender/hapus", &admin, false, 403, nullptr},
        {"the administrator reads the list", "GET", "/api/kalender", &admin, false, 200,
         "kalender /api/kalender  127.0.0.1"},
        {"the administrator removes", "POST", "/api/kalender/hapus", &admin, true, 200,
         "kalender /api/kalender/hapus 7 127.0.0.1"},
        {"an unknown calendar path", "POST", "/api/kalender/lain", &admin, true, 404, nullptr},
    };
    for (const Case& c : cases) {
        const qsizetype before = actions().size();
        const HttpAnswer answer = c.method == "GET"
                                      ? get(c.path, c.who->cookie)
                                      : post(c.path, "id=7", c.who->cookie, c.withToken ? c.who->csrf : "");
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.toStdString();
        // A 403 that came with a valid token can only be the role check, so its text must be the
        // administrators-only message. A 403 without a token is the CSRF refusal and its text is
        // not checked.
        if (c.status == 403 && c.withToken) {
            EXPECT_EQ(QJsonDocument::fromJson(answer.body)["kesalahan"].toString(), WebServer::administratorsOnlyText())
                << c.what;
        }
        const QStringList after = actions();
        if (c.action)
            EXPECT_TRUE(after.size() == before + 1 && after.last() == QLatin1String(c.action))
                << c.what << ": " << after.join(',').toStdString();
        else
            EXPECT_EQ(after.size(), before) << c.what;
    }
}

// Every answer, refusals included, carries the strict headers; only the
// page's own three files are served, whatever path is asked for.
TEST_F(WebServerTest, OnlyThePagesOwnFilesAreServedWithStrictHeaders)
{
    struct Case
    {
        QByteArray method;
        QByteArray path;
        long status;
        QByteArray type;
    };
    // Refusals (401, 404, 405) are listed alongside the three served files, so that the header
    // checks below cover error answers too.
    const Case cases[] = {
        {"GET", "/", 200, "text/html; charset=utf-8"},
        {"HEAD", "/", 200, "text/html; charset=utf-8"},
        {"GET", "/index.html", 200, "text/html; charset=utf-8"},
        {"GET", "/app.js", 200, "text/javascript; charset=utf-8"},
        {"GET", "/style.css", 200, "text/css; charset=utf-8"},
        {"GET", "/api/keadaan", 401, "application/json; charset=utf-8"},
        {"GET", "/../../../etc/passwd", 404, "application/json; charset=utf-8"},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd", 404, "application/json; charset=utf-8"},
        {"GET", "/assets/app.js", 404, "application/json; charset=utf-8"},
        {"GET", "/CMakeLists.txt", 404, "application/json; charset=utf-8"},
        {"GET", "/api/tidak-ada", 404, "application/json; charset=utf-8"},
        {"DELETE", "/", 405, "application/json; charset=utf-8"},
        {"PUT", "/api/bel", 405, "application/json; charset=utf-8"},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.method = c.method;
        request.url = m_base + c.path;
        // No cookie is sent, so the /api/keadaan case answers 401 while still carrying the
        // security headers.
        const HttpAnswer answer = fetch(request);
        const std::string what = (c.method + ' ' + c.path).toStdString();
        EXPECT_EQ(answer.status, c.status) << what;
        EXPECT_EQ(answer.header("content-type"), c.type) << what;
        // The policy is compared as one exact string, so any reordering or added directive fails
        // every case.
        EXPECT_EQ(answer.header("content-security-policy"),
                  "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                  "frame-ancestors 'none'")
            << what;
        EXPECT_EQ(answer.header("x-content-type-options"), "nosniff") << what;
        EXPECT_EQ(answer.header("referrer-policy"), "no-referrer") << what;
        EXPECT_EQ(answer.header("cache-control"), "no-store") << what;
    }
    // The page builds what it shows from text, never from markup, and has no inline script or style.
    const QByteArray script = get("/app.js").body;
    // These are the DOM calls that parse text as markup; the script may use none of them.
    for (const char* markup : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write"})
        EXPECT_FALSE(script.contains(markup)) << markup;
    const QByteArray page = get("/").body;
    EXPECT_FALSE(page.contains("<script>") || page.contains("style=") || page.contains("<style") ||
                 page.contains("onclick"));
}

// The engine's data reaches the page as JSON text: a note with markup in it
// stays text, in an answer no browser takes for a page.
TEST_F(WebServerTest, TheStateIsJsonWithMarkupKeptAsText)
{
    // The note mixes a tag, an event attribute, both kinds of quote, an ampersand and a closing
    // script tag.
    const QString note = QStringLiteral("<img src=x onerror=alert(1)>\"&'</script>");
    {
        // Locked because the state handler reads m_state under the same mutex.
        const std::lock_guard lock(m_mutex);
        m_state.insert(QStringLiteral("bel"),
                       QJsonArray{QJsonObject{{QStringLiteral("jam"), QStringLiteral("07:00:00")},
                                              {QStringLiteral("ket"), note}}});
    }
    const HttpAnswer answer = get("/api/keadaan", login().cookie);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.header("content-type"), "application/json; charset=utf-8");
    // Comparing after a JSON parse shows the note came through as the same text, with no markup
    // stripped or altered.
    EXPECT_EQ(QJsonDocument::fromJson(answer.body)["bel"][0]["ket"].toString(), note);
}

// A 10 MB body is refused at once, with or without its length said; 200
// connections held open and a client sending a byte at a time from one
// address keep nobody else out; a connection left idle is closed; headers
// beyond the memory allowed are refused.
TEST_F(WebServerTest, FloodsAndLargeRequestsAreRefusedWhileOthersAreServed)
{
    // Restarts with tight limits: 64 connections in all, 8 per address, a 2-second idle limit, 32
    // KiB per connection and 2 threads. The SetUp server is replaced.
    start({.connections = 64,
           .connectionsPerAddress = 8,
           .idleSeconds = 2,
           .memoryPerConnection = 32 * 1024,
           .threads = 2});
    const Login staff = login(kStaffPassword, "127.0.0.2");
    // The 10 MB body is sent once with a Content-Length and once chunked, so both ways of giving
    // its size are refused.
    for (const bool chunked : {false, true}) {
        HttpRequest request;
        request.method = "POST";
        request.url = m_base + "/api/bel";
        request.body = QByteArray(10 * 1024 * 1024, 'a');
        request.chunked = chunked;
        request.cookie = staff.cookie;
        request.headers << "X-CSRF-Token: " + staff.csrf;
        request.fromAddress = "127.0.0.2";
        const auto started = std::chrono::steady_clock::now();
        const HttpAnswer answer = fetch(request);
        // Answered before the body was taken in (or the connection closed on it).
        EXPECT_TRUE(answer.status == 413 || answer.status == 0)
            << chunked << " " << answer.status << answer.error.toStdString();
        // Taking in 10 MB would take longer, so the 5-second bound shows the refusal came early.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << chunked;
    }
    // Neither oversized POST may reach the bell handler, even though both carried a valid session
    // and token.
    EXPECT_TRUE(actions().isEmpty());

    HttpRequest bigHeaders;
    bigHeaders.url = m_base + "/";
    // A 64 KiB header is twice the 32 KiB allowed per connection; anything but 200 passes.
    bigHeaders.headers << "X-Isi: " + QByteArray(64 * 1024, 'b');
    const HttpAnswer tooBig = fetch(bigHeaders);
    EXPECT_NE(tooBig.status, 200);

    std::vector<std::unique_ptr<RawConnection>> held;
    // 200 unfinished requests, more than three times the 64-connection limit; they stay open until
    // held is cleared.
    for (int i = 0; i < 200; ++i) {
        held.push_back(std::make_unique<RawConnection>(m_server->port()));
        held.back()->send("GET / HTTP/1.1\r\nHost: x\r\n"); // never finished
    }
    std::atomic<bool> dripping = true;
    // Sends one byte every 300 ms. The 61-byte request would take about 18 seconds, so the
    // dripping flag ends it once the checks are done.
    std::thread slow([&] {
        RawConnection drip(m_server->port());
        const QByteArray request = "POST /api/masuk HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n";
        for (int i = 0; dripping && i < request.size(); ++i) {
            drip.send(request.mid(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    for (int i = 0; i < 3; ++i) {
        HttpRequest request;
        request.url = m_base + "/api/keadaan";
        request.cookie = staff.cookie;
        request.fromAddress = "127.0.0.2";
        request.timeoutMs = 3000;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(fetch(request).status, 200) << i;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << i;
    }
    // The held ones that got in are closed once idle for the limit.
    RawConnection idle(m_server->port(), "127.0.0.4");
    ASSERT_TRUE(idle.connected());
    idle.send("GET / HT");
    EXPECT_TRUE(idle.closedByServer(6000));
    // The flag is cleared before join so the drip loop stops within one sleep. The thread must be
    // joined before scope ends, because destroying a joinable std::thread terminates the program.
    dripping = false;
    slow.join();
    held.clear();
}

// HTTPS only when a certificate and key are set: the plain request gets no
// page, and the cookie is Secure.
TEST_F(WebServerTest, WithACertificateOnlyHttpsIsServed)
{
    // The certificate and key live in a temporary directory that is removed when the test ends.
    QTemporaryDir dir;
    const QString certificate = dir.filePath(QStringLiteral("sertifikat.pem"));
    const QString key = dir.filePath(QStringLiteral("kunci.pem"));
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    // The test is skipped rather than failed when openssl is missing or does not finish within 30
    // s.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl cannot make a test certificate";
    start({}, {0, {}, certificate, key});
    ASSERT_TRUE(m_base.startsWith("https://"));
    EXPECT_EQ(get("/").status, 200);
    const Login staff = login();
    // Over HTTPS the cookie carries Secure; the plain-HTTP test checks that it does not.
    EXPECT_TRUE(staff.setCookie.contains("; Secure")) << staff.setCookie.toStdString();

    HttpRequest plain;
    // Plain HTTP to the same port that serves TLS. Any outcome but 200 passes, including a closed
    // connection with status 0.
    plain.url = "http://127.0.0.1:" + QByteArray::number(m_server->port()) + "/";
    plain.timeoutMs = 3000;
    EXPECT_NE(fetch(plain).status, 200);
}

// What keeps it from serving is said in Indonesian, and nothing listens.
TEST_F(WebServerTest, APortInUseABadAddressOrAMissingCertificateIsSaid)
{
    // The SetUp server still listens on this port, which makes the first case's port already
    // taken.
    const int taken = m_server->port();
    // Empty handlers are enough, because each case only checks that start fails.
    WebServer second(WebServer::Handlers{});
    struct Case
    {
        WebConfig config;
        QString text;
    };
    // The cases cover a port in use, an address this machine does not have, text that is no IP
    // address, and certificate files that cannot be read.
    const Case cases[] = {
        {{taken, QStringLiteral("127.0.0.1"), {}, {}},
         QStringLiteral("Port %1 sudah dipakai program lain.").arg(taken)},
        {{0, QStringLiteral("192.0.2.1"), {}, {}}, QStringLiteral("Alamat 192.0.2.1 bukan alamat komputer ini.")},
        {{0, QStringLiteral("bukan-alamat"), {}, {}}, QStringLiteral("Alamat bukan-alamat bukan alamat IP.")},
        {{0, QStringLiteral("127.0.0.1"), QStringLiteral("/tidak/ada.pem"), QStringLiteral("/tidak/ada-kunci.pem")},
         QStringLiteral("Sertifikat /tidak/ada.pem tidak dapat dibaca")},
    };
    // The same object is reused across the cases, so each failed start must leave it not running
    // for the next case.
    for (const Case& c : cases) {
        const QString said = second.start(c.config);
        // startsWith, because the certificate message may continue after the file name.
        EXPECT_TRUE(said.startsWith(c.text)) << said.toStdString();
        EXPECT_FALSE(second.isRunning());
    }
}
