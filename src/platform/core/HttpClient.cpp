#include "platform/core/HttpClient.h"

#include <QHostAddress>

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpClient::isWebAddress(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool HttpClient::mayFollowRedirect(const QUrl& from, const QUrl& to)
{
    if (!isWebAddress(to))
        return false;
    const bool fromSecure = from.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const bool toSecure = to.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    return (toSecure || !fromSecure) && mayReach(from, to);
}

namespace {

HostScope scopeOfIPv4(quint32 address)
{
    const auto within = [address](quint32 network, int bits) {
        return (address >> (32 - bits)) == (network >> (32 - bits));
    };
    // 0.0.0.0/8 is "this host": connecting to it reaches the loopback interface on Linux.
    if (within(0x7f000000, 8) || within(0x00000000, 8))
        return HostScope::thisMachine;
    if (within(0x0a000000, 8) || within(0xac100000, 12) || within(0xc0a80000, 16) || within(0xa9fe0000, 16) ||
        within(0x64400000, 10))
        return HostScope::localNetwork;
    return HostScope::internet;
}

HostScope scopeOfIPv6(const Q_IPV6ADDR& address)
{
    bool zeroPrefix = true; // the first 80 bits
    for (int i = 0; i < 10; ++i)
        zeroPrefix = zeroPrefix && address[i] == 0;
    const auto lastFour = [&address] {
        return quint32(address[12]) << 24 | quint32(address[13]) << 16 | quint32(address[14]) << 8 |
               address[15];
    };
    if (zeroPrefix && address[10] == 0xff && address[11] == 0xff) // an IPv4 address written as IPv6
        return scopeOfIPv4(lastFour());
    if (zeroPrefix && address[10] == 0 && address[11] == 0) {
        if (lastFour() <= 1) // :: and ::1
            return HostScope::thisMachine;
        return scopeOfIPv4(lastFour()); // the old IPv4-compatible form
    }
    if ((address[0] & 0xfe) == 0xfc) // fc00::/7, unique local
        return HostScope::localNetwork;
    if (address[0] == 0xfe && (address[1] & 0xc0) != 0) // fe80::/10 link-local, fec0::/10 the old site-local
        return HostScope::localNetwork;
    return HostScope::internet;
}

} // namespace

HostScope HttpClient::scopeOf(const QUrl& url)
{
    // QUrl has already written every IPv4 form (one number, hexadecimal, short) as four decimals.
    QString host = url.host().toLower();
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host == u"localhost" || host.endsWith(u".localhost"))
        return HostScope::thisMachine;
    QHostAddress address;
    if (!address.setAddress(host))
        return HostScope::internet; // a name: where it leads is the resolver's answer, not looked at here
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return scopeOfIPv4(address.toIPv4Address());
    return scopeOfIPv6(address.toIPv6Address());
}

bool HttpClient::mayReach(const QUrl& origin, const QUrl& target)
{
    const HostScope from = scopeOf(origin);
    switch (scopeOf(target)) {
    case HostScope::internet:
        return true;
    case HostScope::localNetwork:
        return from != HostScope::internet;
    case HostScope::thisMachine:
        return from == HostScope::thisMachine;
    }
    return false;
}
