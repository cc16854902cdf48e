#pragma once

#include <QString>

// How the web page is served: the port, the address to listen on ("" every
// address of the machine) and, when both are set, the PEM certificate and key
// files that make it HTTPS only.
struct WebConfig
{
    int port = 8080; // 0: any free port (tests)
    QString address;
    QString certificate;
    QString key;

    bool usesTls() const { return !certificate.isEmpty() && !key.isEmpty(); }
    friend bool operator==(const WebConfig&, const WebConfig&) = default;
};
