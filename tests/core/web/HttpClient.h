#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

// A small HTTP client for the server's tests (libcurl): one request, its
// status, headers (names in lower case) and body.
struct HttpRequest
{
    QByteArray method = "GET";
    QByteArray url;
    QByteArray body;
    QList<QByteArray> headers; // "Name: value"
    QByteArray cookie;         // "name=value"
    QByteArray fromAddress;    // the local address to connect from ("127.0.0.2"); any when empty
    bool chunked = false;      // the body sent without a length
    long timeoutMs = 10000;
};

struct HttpAnswer
{
    long status = 0; // 0: no answer (refused, reset, timed out)
    QMultiMap<QByteArray, QByteArray> headers;
    QByteArray body;
    QByteArray error;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

HttpAnswer fetch(const HttpRequest& request);
