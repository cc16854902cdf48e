/*
 * Turns the machine's network interfaces into the addresses a phone can open the page at.
 * machineInterfaces takes each interface's up, running and loopback flags with its IP addresses.
 * offered filters and orders those addresses. pageAddresses then formats them as page addresses,
 * or gives only the one address listened on when there is one.
 */
#include "PageAddresses.h"

#include <QNetworkInterface>

namespace PageAddresses {

QList<Interface> machineInterfaces()
{
    QList<Interface> interfaces;
    for (const QNetworkInterface& found : QNetworkInterface::allInterfaces()) {
        Interface one;
        // Either flag is enough, so an interface that is up but not running is still offered.
        one.upOrRunning = (found.flags() & (QNetworkInterface::IsUp | QNetworkInterface::IsRunning)) != 0;
        one.loopback = (found.flags() & QNetworkInterface::IsLoopBack) != 0;
        for (const QNetworkAddressEntry& entry : found.addressEntries())
            one.addresses.append(entry.ip());
        interfaces.append(one);
    }
    return interfaces;
}

QList<QHostAddress> offered(const QList<Interface>& interfaces)
{
    QList<QHostAddress> outward;
    QList<QHostAddress> loopback;
    for (const Interface& interface : interfaces) {
        if (!interface.upOrRunning)
            continue;
        for (const QHostAddress& address : interface.addresses) {
            const auto family = address.protocol();
            if (family != QAbstractSocket::IPv4Protocol && family != QAbstractSocket::IPv6Protocol)
                continue;
            if (family == QAbstractSocket::IPv6Protocol && address.isLinkLocal())
                continue;
            QList<QHostAddress>& list = interface.loopback || address.isLoopback() ? loopback : outward;
            // Both lists are checked, so an address found on two interfaces keeps the group of its
            // first interface.
            if (!outward.contains(address) && !loopback.contains(address))
                list.append(address);
        }
    }
    return outward + loopback;
}

QString pageAddress(const QHostAddress& address, int port, bool https)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1://%2:%3/")
        .arg(https ? QStringLiteral("https") : QStringLiteral("http"), host, QString::number(port));
}

QStringList pageAddresses(const QString& listenAddress, const QList<QHostAddress>& offeredAddresses, int port,
                          bool https)
{
    // A set listen address gives exactly one page address, and the offered list is ignored.
    if (!listenAddress.isEmpty())
        return {pageAddress(QHostAddress(listenAddress), port, https)};
    QStringList outward;
    QStringList loopback;
    for (const QHostAddress& address : offeredAddresses)
        (address.isLoopback() ? loopback : outward).append(pageAddress(address, port, https));
    return outward.isEmpty() ? loopback : outward;
}

} // namespace PageAddresses
