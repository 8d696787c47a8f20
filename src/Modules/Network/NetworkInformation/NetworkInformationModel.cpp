#include "Modules/Network/NetworkInformation/NetworkInformationModel.h"

#include "Services/HTTPTransport.h"
#include "Services/ServiceHosts.h"

#include <QFile>
#include <QHostAddress>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

namespace {

constexpr unsigned kRouteUp = 0x1;
constexpr unsigned kRouteGateway = 0x2;

template<typename T> void record(QList<std::pair<QString, T>> &records, const QString &name, T value)
{
    for (auto &entry : records) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    records.append({name, std::move(value)});
}

std::optional<QString> numericHost(const sockaddr *address)
{
    if (!address || address->sa_family != AF_INET)
        return std::nullopt;
    char host[NI_MAXHOST];
    if (getnameinfo(address, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return std::nullopt;
    return QString::fromLatin1(host);
}

QList<InterfaceAddress> systemInterfaces()
{
    QList<InterfaceAddress> list;
    ifaddrs *addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return list;
    for (const ifaddrs *entry = addresses; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr)
            continue;
        InterfaceAddress item;
        item.name = QString::fromLocal8Bit(entry->ifa_name);
        item.isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto host = numericHost(entry->ifa_addr);
            if (!host)
                continue;
            item.family = InterfaceAddress::Family::ipv4;
            item.address = *host;
            item.netmask = numericHost(entry->ifa_netmask);
        } else if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto *link = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
            item.family = InterfaceAddress::Family::link;
            item.hardwareAddress = QByteArray(reinterpret_cast<const char *>(link->sll_addr),
                                              std::min<int>(link->sll_halen, int(sizeof link->sll_addr)));
        } else {
            continue;
        }
        list.append(item);
    }
    freeifaddrs(addresses);
    return list;
}

} // namespace

namespace NetworkInformation {

QList<std::pair<QString, std::pair<QString, QString>>> ipv4Records(const QList<InterfaceAddress> &entries)
{
    QList<std::pair<QString, std::pair<QString, QString>>> records;
    for (const InterfaceAddress &entry : entries) {
        if (entry.family != InterfaceAddress::Family::ipv4 || entry.isLoopback || !entry.netmask)
            continue;
        record(records, entry.name, std::make_pair(entry.address, *entry.netmask));
    }
    return records;
}

QString hardwareAddressText(const QByteArray &bytes)
{
    QStringList parts;
    for (const char byte : bytes)
        parts.append(QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')));
    return parts.join(u':');
}

QList<std::pair<QString, QString>> hardwareRecords(const QList<InterfaceAddress> &entries)
{
    QList<std::pair<QString, QString>> records;
    for (const InterfaceAddress &entry : entries) {
        if (entry.family != InterfaceAddress::Family::link || entry.isLoopback || entry.hardwareAddress.isEmpty())
            continue;
        record(records, entry.name, hardwareAddressText(entry.hardwareAddress));
    }
    return records;
}

std::optional<DefaultRoute> defaultRoute(const QByteArray &procNetRoute)
{
    std::optional<DefaultRoute> best;
    qint64 bestMetric = 0;
    const QList<QByteArray> lines = procNetRoute.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok = true;
        const quint32 destination = fields.at(1).toUInt(&ok, 16);
        bool gatewayOk = false;
        const quint32 gateway = fields.at(2).toUInt(&gatewayOk, 16);
        bool flagsOk = false;
        const unsigned flags = fields.at(3).toUInt(&flagsOk, 16);
        bool metricOk = false;
        const qint64 metric = fields.at(6).toLongLong(&metricOk);
        bool maskOk = false;
        const quint32 mask = fields.at(7).toUInt(&maskOk, 16);
        if (!ok || !gatewayOk || !flagsOk || !metricOk || !maskOk || destination != 0 || mask != 0)
            continue;
        if ((flags & kRouteUp) == 0 || (flags & kRouteGateway) == 0 || gateway == 0)
            continue;
        if (best && metric >= bestMetric)
            continue;
        // The kernel writes the address in network order read as a host-order number.
        in_addr address {};
        address.s_addr = gateway;
        char text[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &address, text, sizeof text))
            continue;
        best = DefaultRoute {QString::fromLocal8Bit(fields.at(0)), QString::fromLatin1(text)};
        bestMetric = metric;
    }
    return best;
}

QStringList nameservers(const QByteArray &resolvConf)
{
    QStringList servers;
    for (const QByteArray &rawLine : resolvConf.split('\n')) {
        const QList<QByteArray> fields = rawLine.simplified().split(' ');
        if (fields.size() >= 2 && fields.at(0) == "nameserver") {
            const QString server = QString::fromLatin1(fields.at(1));
            if (!QHostAddress(server).isNull())
                servers.append(server);
        }
    }
    return servers;
}

bool isResolvedStub(const QStringList &servers)
{
    return !servers.isEmpty()
           && std::all_of(servers.begin(), servers.end(), [](const QString &server) {
                  return server == QLatin1String("127.0.0.53") || server == QLatin1String("127.0.0.54");
              });
}

bool canCopy(const QString &value)
{
    return !value.isEmpty() && value != QString(placeholder) && value != QLatin1String(unavailable);
}

} // namespace NetworkInformation

NetworkInformationSources NetworkInformationSources::system()
{
    NetworkInformationSources sources;
    sources.interfaces = systemInterfaces;
    sources.readFile = [](const QString &path) -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.read(1 << 20);
    };
    sources.routeTable = [read = sources.readFile] { return read(QStringLiteral("/proc/net/route")).value_or(QByteArray()); };
    return sources;
}

NetworkInformationModel::NetworkInformationModel(NetworkInformationSources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_localIPAddress(NetworkInformation::placeholder),
      m_subnetMask(NetworkInformation::placeholder), m_gateway(NetworkInformation::placeholder),
      m_publicIPAddress(NetworkInformation::placeholder), m_macAddress(NetworkInformation::placeholder)
{
}

QString NetworkInformationModel::dnsServersText() const
{
    return m_dnsServers.isEmpty() ? QString::fromLatin1(NetworkInformation::unavailable) : m_dnsServers.join(QStringLiteral(", "));
}

void NetworkInformationModel::refresh()
{
    const QString unavailable = QString::fromLatin1(NetworkInformation::unavailable);
    const auto route = NetworkInformation::defaultRoute(m_sources.routeTable());
    const std::optional<QString> routeInterface = route ? std::optional<QString>(route->interfaceName) : std::nullopt;
    m_gateway = route ? route->gateway : unavailable;

    // systemd-resolved's stub stands for the servers it forwards to, which it lists apart.
    QStringList servers = NetworkInformation::nameservers(
        m_sources.readFile(QStringLiteral("/etc/resolv.conf")).value_or(QByteArray()));
    if (NetworkInformation::isResolvedStub(servers)) {
        if (const auto upstream = m_sources.readFile(QStringLiteral("/run/systemd/resolve/resolv.conf"))) {
            const QStringList forwarded = NetworkInformation::nameservers(*upstream);
            if (!forwarded.isEmpty())
                servers = forwarded;
        }
    }
    m_dnsServers = servers;

    const QList<InterfaceAddress> entries = m_sources.interfaces();
    const auto address = NetworkInformation::primary(NetworkInformation::ipv4Records(entries), routeInterface);
    m_localIPAddress = address ? address->first : unavailable;
    m_subnetMask = address ? address->second : unavailable;
    m_macAddress = NetworkInformation::primary(NetworkInformation::hardwareRecords(entries), routeInterface)
                       .value_or(unavailable);
    Q_EMIT changed();
    fetchPublicIP();
}

void NetworkInformationModel::fetchPublicIP()
{
    m_isLoadingPublicIP = true;
    Q_EMIT changed();
    http_transport::Request request;
    request.url = QUrl(ServiceHosts::publicAddressServiceURL());
    request.maxBodyBytes = 4096;
    request.timeout = std::chrono::milliseconds(30000);
    http_transport::send(request, this, [this](http_transport::Result result) {
        m_isLoadingPublicIP = false;
        m_publicIPAddress = QString::fromLatin1(NetworkInformation::unavailable);
        // Only a 200 whose body is an address is the machine's address.
        if (result.ok() && result.value().status == 200 && http_transport::isValidUtf8(result.value().body)) {
            const QString text = QString::fromUtf8(result.value().body).trimmed();
            if (!QHostAddress(text).isNull())
                m_publicIPAddress = text;
        }
        Q_EMIT changed();
    });
}
