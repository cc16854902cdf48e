#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// The addresses the web page can be opened at: which of the machine's
// addresses to offer for listening, and the page's address on each.
namespace PageAddresses {

// One network interface as far as the choice goes.
struct Interface
{
    bool upOrRunning = false;
    bool loopback = false;
    QList<QHostAddress> addresses;
};

// The machine's interfaces now (QNetworkInterface).
QList<Interface> machineInterfaces();

// The addresses to offer: of interfaces up or running, IPv4 and IPv6
// except link-local IPv6 (a phone cannot open those without naming the
// link), each once; the loopback ones last, as no phone reaches them.
QList<QHostAddress> offered(const QList<Interface>& interfaces);

// "http(s)://ADDRESS:PORT/", an IPv6 address in brackets.
QString pageAddress(const QHostAddress& address, int port, bool https);

// The page's addresses: on the one address listened on, or (listening on
// every address) on each offered one that is not loopback, the loopback
// ones only when there is no other.
QStringList pageAddresses(const QString& listenAddress, const QList<QHostAddress>& offeredAddresses, int port,
                          bool https);

} // namespace PageAddresses
