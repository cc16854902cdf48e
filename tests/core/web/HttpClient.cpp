/*
 * Sends a single HTTP request with libcurl's easy interface and collects the answer in an
 * HttpAnswer. Three callbacks work with curl during the transfer: one appends body bytes, one
 * splits each header line into a lower-case name and a value, and one feeds a chunked upload from
 * the request body. fetch turns the HttpRequest fields into curl options, runs the transfer
 * synchronously, then fills in either the status or curl's error text. Global initialisation runs
 * once per process through a function-local static; if it failed, every call returns an error
 * without sending anything.
 */
#include "HttpClient.h"

#include <curl/curl.h>

#include <cstring>

namespace {
// Read position in the request body for a chunked upload; body points into the request, which
// outlives the transfer inside fetch.
struct Upload
{
    const QByteArray* body;
    qsizetype sent = 0;
};

// Returning anything other than the full byte count would make curl stop the transfer with a write
// error.
size_t keepBody(char* data, size_t size, size_t count, void* answer)
{
    static_cast<HttpAnswer*>(answer)->body.append(data, qsizetype(size * count));
    return size * count;
}

// curl passes one header line at a time, the status line and the blank closing line included;
// those have no colon past the first character and are skipped. "Content-Type: text/html\r\n" is
// stored as "content-type" with "text/html"; the multi-map keeps repeated headers such as
// Set-Cookie.
size_t keepHeader(char* data, size_t size, size_t count, void* answer)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        static_cast<HttpAnswer*>(answer)->headers.insert(line.left(colon).trimmed().toLower(),
                                                         line.mid(colon + 1).trimmed());
    return size * count;
}

// Copies as much of the rest of the body as curl's buffer holds; a 10-byte body gives 10 on the
// first call and 0 on the next, which curl takes as the end of the upload.
size_t sendBody(char* into, size_t size, size_t count, void* upload)
{
    auto* state = static_cast<Upload*>(upload);
    const qsizetype chunk = std::min<qsizetype>(qsizetype(size * count), state->body->size() - state->sent);
    std::memcpy(into, state->body->constData() + state->sent, size_t(chunk));
    state->sent += chunk;
    return size_t(chunk);
}
} // namespace

HttpAnswer fetch(const HttpRequest& request)
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    HttpAnswer answer;
    CURL* curl = ready ? curl_easy_init() : nullptr;
    if (!curl) {
        answer.error = "curl did not start";
        return answer;
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    // The method is sent exactly as given; HEAD also needs NOBODY, otherwise curl would wait for a
    // body that never comes.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (request.method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &keepHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    // Timeouts are then handled without signals, which libcurl requires when it is used from
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L); // "/../" reaches the server as typed
    // A test certificate made on the spot: no authority vouches for it.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    // Binds the connection to the given local address, so a test can appear to come from another
    // address on the same machine.
    if (!request.fromAddress.isEmpty())
        curl_easy_setopt(curl, CURLOPT_INTERFACE, request.fromAddress.constData());
    if (!request.cookie.isEmpty())
        curl_easy_setopt(curl, CURLOPT_COOKIE, request.cookie.constData());
    // Declared outside the branch below so it still exists while curl_easy_perform reads from it.
    Upload upload{&request.body};
    curl_slist* headers = nullptr;
    for (const QByteArray& header : request.headers)
        headers = curl_slist_append(headers, header.constData());
    // With UPLOAD and no size given, curl sends the body in chunks; the custom method set above
    // replaces the PUT that UPLOAD would otherwise use. A non-null body, even an empty one, is
    // sent with its explicit size, and a null body sends none.
    if (request.chunked) {
        headers = curl_slist_append(headers, "Transfer-Encoding: chunked");
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &sendBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    } else if (!request.body.isNull()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode result = curl_easy_perform(curl);
    // On a transport failure the status stays 0 and error holds curl's text.
    if (result == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    else
        answer.error = curl_easy_strerror(result);
    // The header list is freed only after the transfer has finished using it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}
