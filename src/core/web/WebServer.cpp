/*
 * Serves the built-in page files and a small JSON API over libmicrohttpd, on a listening socket it
 * opens itself so bind errors can be reported in plain words. WebServerCalls::access gathers each
 * connection's request into a Request across the library's repeated calls, and answer then routes
 * it. Page files are served for GET outside /api/, and /api/masuk goes to login. Every other path
 * needs a session cookie, some need the administrator role, and actions also need a matching CSRF
 * token before any handler runs. Handlers, sessions and the throttle are reached from the
 * library's worker threads.
 */
#include "WebServer.h"

#include "platform/ErrorText.h"
#include "platform/Logging.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace {
// Every answer carries these: no inline script or style, nothing framed,
// nothing sniffed, no address leaked, nothing kept by a cache.
const std::pair<const char*, const char*> kStrictHeaders[] = {
    {"Content-Security-Policy", "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                                "frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
    {"Cache-Control", "no-store"},
};

const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");

QByteArray jsonText(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Every error body has the same shape, a single kesalahan field, which the page reads for its
// message.
QByteArray errorJson(const QString& text)
{
    return jsonText({{QStringLiteral("kesalahan"), text}});
}

QString roleName(WebRole role)
{
    return role == WebRole::Administrator ? QStringLiteral("administrator") : QStringLiteral("petugas");
}

QString clientAddress(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return {};
    QHostAddress address(info->client_addr);
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

QByteArray headerValue(MHD_Connection* connection, MHD_ValueKind kind, const char* name)
{
    const char* value = MHD_lookup_connection_value(connection, kind, name);
    // A missing header or cookie becomes an empty array, which callers treat as absent.
    return value ? QByteArray(value) : QByteArray();
}

void logFromLibrary(void*, const char* format, va_list arguments)
{
    // vsnprintf cuts longer library messages to 511 characters plus the terminating NUL.
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    // trimmed drops surrounding whitespace, such as a final newline.
    qCDebug(lcWeb).noquote() << QString::fromLocal8Bit(text).trimmed();
}

// The listening socket is ours, so a port in use or an address not of this
// machine is told by its errno.
int listenSocket(const WebConfig& config, int& port, QString& error)
{
    // An empty address listens on the IPv6 wildcard, which also takes IPv4 once IPV6_V6ONLY is
    // turned off below.
    QHostAddress address =
        config.address.isEmpty() ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(config.address);
    // Text that is not an IP literal gives a null QHostAddress, so host names are refused here.
    if (address.isNull()) {
        error = QStringLiteral("Alamat %1 bukan alamat IP.").arg(config.address);
        return -1;
    }
    // There are at most two rounds. The second exists only to fall back to the IPv4 wildcard when
    // no IPv6 socket can be created.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sockaddr_storage storage{};
        socklen_t length = 0;
        const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
        if (v6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(quint16(config.port));
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
            // scopeId is text, and toUInt gives 0 for an empty or non-numeric scope.
            in6->sin6_scope_id = address.scopeId().toUInt();
            length = sizeof(sockaddr_in6);
        } else {
            auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
            in4->sin_family = AF_INET;
            in4->sin_port = htons(quint16(config.port));
            in4->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof(sockaddr_in);
        }
        const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The fallback applies only when no address was configured. A configured address whose
        // socket fails reports its errno.
        if (fd < 0 && config.address.isEmpty() && v6 && attempt == 0) {
            address = QHostAddress(QHostAddress::AnyIPv4); // a machine without IPv6
            continue;
        }
        if (fd < 0) {
            error = ErrorText::forSystemError(errno);
            return -1;
        }
        // SO_REUSEADDR lets a restarted server bind the port again while old connections linger in
        // TIME_WAIT.
        const int on = 1;
        const int off = 0;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (v6 && config.address.isEmpty())
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off); // IPv4 too
        // bind and listen share one error path, with a backlog of 64. errno is saved before close
        // can overwrite it.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 64) != 0) {
            const int number = errno;
            ::close(fd);
            if (number == EADDRINUSE)
                error = QStringLiteral("Port %1 sudah dipakai program lain.").arg(config.port);
            else if (number == EADDRNOTAVAIL)
                error = QStringLiteral("Alamat %1 bukan alamat komputer ini.").arg(config.address);
            else
                error = QStringLiteral("Port %1 tidak dapat dibuka: %2")
                            .arg(config.port)
                            .arg(ErrorText::forSystemError(number));
            return -1;
        }
        // The bound port is read back, so a configured port 0 reports the port the system picked.
        sockaddr_storage bound{};
        socklen_t boundLength = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
        port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                 : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        return fd;
    }
    return -1;
}

QByteArray readAsset(const QString& name)
{
    // Assets come from Qt resources under :/web/. A missing one ends the program when the server
    // is constructed, instead of serving an empty page.
    QFile file(QStringLiteral(":/web/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the web page's file %s is not built in", qPrintable(name));
    return file.readAll();
}
} // namespace

// Per-request state, kept in the library's context pointer from the first access call until
// completed deletes it.
struct WebServer::Request
{
    QByteArray method;
    QByteArray path;
    QByteArray body;
    // Set once a reply is queued, so later calls for the same request only drain upload data.
    bool answered = false;
};

struct WebServer::Reply
{
    // Replies default to 200 with a JSON content type; only page files and the plain-text cases
    // change these.
    unsigned status = MHD_HTTP_OK;
    QByteArray contentType = kJson;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// libmicrohttpd's callbacks, on its threads.
struct WebServerCalls
{
    static MHD_Result send(MHD_Connection* connection, const WebServer::Reply& reply)
    {
        // MUST_COPY makes the library copy the body, so the Reply may be destroyed as soon as this
        // returns. The const_cast only satisfies the C signature.
        MHD_Response* response = MHD_create_response_from_buffer(
            size_t(reply.body.size()), const_cast<char*>(reply.body.constData()), MHD_RESPMEM_MUST_COPY);
        if (!response)
            return MHD_NO;
        for (const auto& [name, value] : kStrictHeaders)
            MHD_add_response_header(response, name, value);
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.constData());
        for (const auto& [name, value] : reply.headers)
            MHD_add_response_header(response, name.constData(), value.constData());
        const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
        // Queueing keeps its own reference to the response, so releasing ours here does not cancel
        // it.
        MHD_destroy_response(response);
        return queued;
    }

    // Used both for a Content-Length declared too large and for a body whose running total grows
    // too large.
    static WebServer::Reply tooLarge()
    {
        return {MHD_HTTP_CONTENT_TOO_LARGE, kJson, errorJson(QStringLiteral("Permintaan terlalu besar.")), {}};
    }

    static MHD_Result access(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char* uploadData, size_t* uploadSize, void** context)
    {
        auto* server = static_cast<WebServer*>(self);
        auto* request = static_cast<WebServer::Request*>(*context);
        // The first call for a request carries only headers. The Request is made and the declared
        // Content-Length is checked before any body is read.
        if (!request) {
            request = new WebServer::Request{method, url, {}, false};
            *context = request;
            bool counted = false;
            const qint64 length =
                headerValue(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH).toLongLong(&counted);
            // A body declared too large is refused at once. A missing or unparsable length leaves
            // the check to the running total below.
            if (counted && length > WebServer::kMaxBody) {
                request->answered = true;
                return send(connection, tooLarge());
            }
            // A POST must return here without answering, because its body and the final empty call
            // come later. Other methods fall through and are answered in this same call.
            if (request->method == MHD_HTTP_METHOD_POST)
                return MHD_YES; // the body comes in the next calls
        }
        // After a refusal the library keeps delivering the body. Setting uploadSize to 0 marks
        // each chunk as consumed, so it is discarded.
        if (request->answered) {
            *uploadSize = 0; // the rest of a refused body is dropped
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            // The total is checked before appending. For example, with 4000 bytes held and a
            // 200-byte chunk arriving against a 4096-byte limit, the request is refused and the
            // chunk is never stored.
            if (request->body.size() + qint64(*uploadSize) > WebServer::kMaxBody) {
                *uploadSize = 0;
                request->answered = true;
                return send(connection, tooLarge());
            }
            request->body.append(uploadData, qsizetype(*uploadSize));
            *uploadSize = 0;
            return MHD_YES;
        }
        // An empty upload after the first call marks the end of the request, so the complete body
        // is answered exactly once.
        request->answered = true;
        return send(connection, server->answer(connection, *request));
    }

    static void completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode)
    {
        // The library calls this whenever a request ends, for any reason, so each Request is freed
        // once whichever path it took.
        delete static_cast<WebServer::Request*>(*context);
        *context = nullptr;
    }
};

WebServer::WebServer(Handlers handlers) : WebServer(std::move(handlers), Limits()) {}

// The three assets are loaded into memory once, and index.html is also served for /.
WebServer::WebServer(Handlers handlers, Limits limits) : m_handlers(std::move(handlers)), m_limits(limits)
{
    const QByteArray html = QByteArrayLiteral("text/html; charset=utf-8");
    m_assets.insert("/", {html, readAsset(QStringLiteral("index.html"))});
    m_assets.insert("/app.js",
                    {QByteArrayLiteral("text/javascript; charset=utf-8"), readAsset(QStringLiteral("app.js"))});
    m_assets.insert("/style.css",
                    {QByteArrayLiteral("text/css; charset=utf-8"), readAsset(QStringLiteral("style.css"))});
}

WebServer::~WebServer()
{
    stop();
}

QString WebServer::start(const WebConfig& config)
{
    // Stopping first wipes the key and closes any running daemon, so start can be called again
    // with a new configuration.
    stop();
    m_tls = config.usesTls();
    if (m_tls) {
        if (!MHD_is_feature_supported(MHD_FEATURE_TLS))
            return QStringLiteral("HTTPS tidak tersedia di komputer ini.");
        // The certificate and key are read into members because the library is handed their
        // memory. Each gets a terminating NUL because the library reads them as C strings.
        for (const auto& [path, into, what] :
             {std::tuple{config.certificate, &m_certificate, "Sertifikat"}, std::tuple{config.key, &m_key, "Kunci"}}) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QStringLiteral("%1 %2 tidak dapat dibaca: %3")
                    .arg(QLatin1String(what), path, file.errorString());
            *into = file.readAll();
            into->append('\0');
        }
    }
    QString error;
    m_listenSocket = listenSocket(config, m_port, error);
    if (m_listenSocket < 0)
        return error;
    // The library runs its own polling thread with a pool of m_limits.threads workers, so every
    // handler runs off the Qt event loop.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG;
    if (m_tls)
        flags |= MHD_USE_TLS;
    // The TLS options are spliced in through MHD_OPTION_ARRAY, so one start call serves both HTTP
    // and HTTPS.
    const MHD_OptionItem tlsOptions[] = {
        {MHD_OPTION_HTTPS_MEM_CERT, 0, m_certificate.data()},
        {MHD_OPTION_HTTPS_MEM_KEY, 0, m_key.data()},
        {MHD_OPTION_END, 0, nullptr},
    };
    const MHD_OptionItem noOptions[] = {{MHD_OPTION_END, 0, nullptr}};
    // The daemon takes the socket opened above instead of binding its own, and this object is
    // passed to both callbacks as their context.
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &WebServerCalls::access, this, MHD_OPTION_EXTERNAL_LOGGER, &logFromLibrary, nullptr,
        MHD_OPTION_LISTEN_SOCKET, m_listenSocket, MHD_OPTION_CONNECTION_LIMIT, unsigned(m_limits.connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, unsigned(m_limits.connectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(m_limits.idleSeconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(m_limits.memoryPerConnection),
        MHD_OPTION_THREAD_POOL_SIZE, unsigned(m_limits.threads), MHD_OPTION_NOTIFY_COMPLETED,
        &WebServerCalls::completed, this, MHD_OPTION_ARRAY, m_tls ? tlsOptions : noOptions, MHD_OPTION_END);
    // If the daemon did not start, the socket is still this object's to close.
    if (!m_daemon) {
        ::close(m_listenSocket);
        m_listenSocket = -1;
        return m_tls ? QStringLiteral("Sertifikat atau kunci tidak dapat dipakai untuk HTTPS.")
                     : QStringLiteral("Server web tidak dapat dimulai.");
    }
    return {};
}

void WebServer::stop()
{
    if (m_daemon) {
        MHD_stop_daemon(m_daemon); // closes the listening socket too
        m_daemon = nullptr;
        m_listenSocket = -1;
    }
    m_key.fill('\0'); // the private key stays in memory no longer than it serves
    m_key.clear();
}

WebServer::Reply WebServer::page(const QByteArray& path) const
{
    // /index.html and / name the same asset. Any other path not in the map gets 404.
    const auto found = m_assets.constFind(path == "/index.html" ? QByteArrayLiteral("/") : path);
    if (found == m_assets.cend())
        return {MHD_HTTP_NOT_FOUND, kJson, errorJson(QStringLiteral("Halaman tidak ada.")), {}};
    return {MHD_HTTP_OK, found->first, found->second, {}};
}

WebServer::Reply WebServer::answer(MHD_Connection* connection, const Request& request)
{
    // HEAD is routed like GET.
    const bool isGet = request.method == MHD_HTTP_METHOD_GET || request.method == MHD_HTTP_METHOD_HEAD;
    const bool isPost = request.method == MHD_HTTP_METHOD_POST;
    const bool isData = request.path.startsWith("/api/");
    // Anything outside /api/ is a page file and needs no session.
    if (!isData) {
        if (!isGet)
            return {MHD_HTTP_METHOD_NOT_ALLOWED,
                    kJson,
                    errorJson(QStringLiteral("Cara permintaan tidak dikenal.")),
                    {{"Allow", "GET, HEAD"}}};
        return page(request.path);
    }

    const QString address = clientAddress(connection);
    // Login is the only API path reachable without a session.
    if (request.path == "/api/masuk") {
        if (!isPost)
            return {MHD_HTTP_METHOD_NOT_ALLOWED,
                    kJson,
                    errorJson(QStringLiteral("Cara permintaan tidak dikenal.")),
                    {{"Allow", "POST"}}};
        return login(request, address);
    }
    static const QList<QByteArray> actions{"/api/keluar",          "/api/bel",           "/api/hentikan",
                                           "/api/periksa",         "/api/libur",         "/api/batal-libur",
                                           "/api/kalender/simpan", "/api/kalender/hapus"};
    const bool isAction = actions.contains(request.path);
    // Unknown API paths answer 404 before the method or the session is checked.
    if (request.path != "/api/keadaan" && request.path != "/api/kalender" && !isAction)
        return {MHD_HTTP_NOT_FOUND, kJson, errorJson(QStringLiteral("Halaman tidak ada.")), {}};
    // Actions need POST. keadaan and kalender are reads that need GET or HEAD, and the Allow
    // header names whichever applies.
    if (isAction ? !isPost : !isGet)
        return {MHD_HTTP_METHOD_NOT_ALLOWED,
                kJson,
                errorJson(QStringLiteral("Cara permintaan tidak dikenal.")),
                {{"Allow", isAction ? "POST" : "GET, HEAD"}}};

    // The session token comes from the cookie named by cookieName. An empty or unknown token gets
    // 401.
    const QByteArray token = headerValue(connection, MHD_COOKIE_KIND, cookieName().constData());
    const std::optional<WebSessions::Session> session = m_sessions.find(token);
    if (!session)
        return {MHD_HTTP_UNAUTHORIZED, kJson, errorJson(QStringLiteral("Silakan masuk dahulu.")), {}};
    // isAdministrators decides which paths need the administrator role, and a petugas session is
    // refused with 403.
    if (isAdministrators(request.path) && session->role != WebRole::Administrator) {
        qCWarning(lcWeb).noquote() << "the calendar's list refused to" << address << "(not the administrator)";
        return {MHD_HTTP_FORBIDDEN, kJson, errorJson(administratorsOnlyText()), {}};
    }
    // The body is parsed as form data. '+' becomes a space before QUrlQuery decodes percent
    // escapes, so a%2Bb stays a+b while a+b becomes "a b".
    const QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    // The calendar list is a read and is handled without a CSRF token.
    if (request.path == "/api/kalender")
        return calendar(request.path, form, address);
    if (!isAction) {
        // The session's CSRF token and role are added to the state, which is how the page learns
        // the token it must send with actions.
        QJsonObject state = m_handlers.state ? m_handlers.state() : QJsonObject();
        state.insert(QStringLiteral("csrf"), QString::fromLatin1(session->csrf));
        state.insert(QStringLiteral("peran"), roleName(session->role));
        return {MHD_HTTP_OK, kJson, jsonText(state), {}};
    }

    // The token may come in a header or, failing that, in the form's csrf field. sameSecret
    // compares it with the session's token.
    QByteArray csrf = headerValue(connection, MHD_HEADER_KIND, csrfHeader().constData());
    if (csrf.isEmpty())
        csrf = form.queryItemValue(QStringLiteral("csrf"), QUrl::FullyDecoded).toLatin1();
    if (!WebSessions::sameSecret(csrf, session->csrf)) {
        qCWarning(lcWeb).noquote() << "a change from" << address << "without its session's token was refused";
        return {MHD_HTTP_FORBIDDEN, kJson, errorJson(QStringLiteral("Permintaan ditolak. Muat ulang halaman.")), {}};
    }
    if (request.path == "/api/keluar") {
        // The session is closed, and the cookie is overwritten with an empty one that expires at
        // once.
        m_sessions.close(token);
        return {MHD_HTTP_OK,
                kJson,
                jsonText({{QStringLiteral("keluar"), true}}),
                {{"Set-Cookie",
                  cookieName() + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0" + (m_tls ? "; Secure" : "")}}};
    }
    if (request.path == "/api/bel") {
        const QString which = form.queryItemValue(QStringLiteral("bel"));
        // Only the texts 1 and 2 pass, so toInt below is always 1 or 2.
        if (which != QLatin1String("1") && which != QLatin1String("2"))
            return {MHD_HTTP_BAD_REQUEST, kJson, errorJson(QStringLiteral("Bel tidak dikenal.")), {}};
        qCInfo(lcWeb).noquote() << "Bel" << which << "from" << address;
        // A handler that is not set is skipped, but the request still answers success.
        if (m_handlers.ringBell)
            m_handlers.ringBell(which.toInt(), address);
        return {MHD_HTTP_OK, kJson, jsonText({{QStringLiteral("bel"), which.toInt()}}), {}};
    }
    if (request.path == "/api/hentikan") {
        qCInfo(lcWeb).noquote() << "stop from" << address;
        if (m_handlers.stopSound)
            m_handlers.stopSound(address);
        return {MHD_HTTP_OK, kJson, jsonText({{QStringLiteral("dihentikan"), true}}), {}};
    }
    if (request.path == "/api/periksa") {
        if (m_handlers.refreshCheck)
            m_handlers.refreshCheck();
        return {MHD_HTTP_OK, kJson, jsonText({{QStringLiteral("diperiksa"), true}}), {}};
    }
    // The remaining actions are libur, batal-libur and the two kalender changes, all passed to the
    // calendar handler with their path.
    qCInfo(lcWeb).noquote() << request.path << "from" << address;
    return calendar(request.path, form, address);
}

WebServer::Reply WebServer::calendar(const QByteArray& path, const QUrlQuery& form, const QString& address)
{
    // Without a calendar handler, every calendar path answers 503.
    if (!m_handlers.calendar)
        return {MHD_HTTP_SERVICE_UNAVAILABLE, kJson, errorJson(QStringLiteral("Kalender tidak tersedia.")), {}};
    const CalendarAnswer answer = m_handlers.calendar(path, form, address);
    return {answer.status, kJson, jsonText(answer.body), {}};
}

WebServer::Reply WebServer::login(const Request& request, const QString& address)
{
    // The throttle is checked before the body is parsed. Retry-After tells the client how many
    // seconds remain.
    if (const int wait = m_throttle.secondsToWait(address); wait > 0) {
        qCWarning(lcWeb).noquote() << "login from" << address << "refused: too many failed tries; wait" << wait << "s";
        return {MHD_HTTP_TOO_MANY_REQUESTS,
                kJson,
                errorJson(LoginThrottle::waitText(wait)),
                {{"Retry-After", QByteArray::number(wait)}}};
    }
    const QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    const QString typed = form.queryItemValue(QStringLiteral("sandi"), QUrl::FullyDecoded);
    // Argon2id takes its time here, on the server's thread.
    const std::optional<WebRole> role = typed.isEmpty() || !m_handlers.login ? std::nullopt : m_handlers.login(typed);
    if (!role) {
        m_throttle.failed(address);
        qCWarning(lcWeb).noquote() << "failed login from" << address;
        return {MHD_HTTP_UNAUTHORIZED, kJson, errorJson(QStringLiteral("Password salah.")), {}};
    }
    // The throttle is told of the success. A fresh session is then opened and looked up again to
    // read its CSRF token for the answer.
    m_throttle.succeeded(address);
    const QByteArray token = m_sessions.open(*role);
    const std::optional<WebSessions::Session> session = m_sessions.find(token);
    qCInfo(lcWeb).noquote() << "login from" << address << "as" << roleName(*role);
    // The cookie is HttpOnly and SameSite=Strict, and Secure only when serving HTTPS, since a
    // Secure cookie would not be sent back over plain HTTP.
    return {MHD_HTTP_OK,
            kJson,
            jsonText({{QStringLiteral("csrf"), QString::fromLatin1(session ? session->csrf : QByteArray())},
                      {QStringLiteral("peran"), roleName(*role)}}),
            {{"Set-Cookie",
              cookieName() + '=' + token + "; HttpOnly; SameSite=Strict; Path=/" + (m_tls ? "; Secure" : "")}}};
}
