#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One entry of the system's interface list, as getifaddrs gives it.
struct InterfaceAddress
{
    enum class Family { ipv4, link, other };

    QString name;
    Family family = Family::other;
    bool isLoopback = false;
    QString address; // IPv4: dotted decimal
    std::optional<QString> netmask; // IPv4 only; nothing when absent or not IPv4
    QByteArray hardwareAddress; // link entries
};

// The route the system sends traffic without a more specific route through.
struct DefaultRoute
{
    QString interfaceName;
    QString gateway;
};

// What the network information tool reads, and how it chooses among interfaces. Pure functions
// over texts and lists; any thread.
namespace NetworkInformation {

// Per interface name, in order of first appearance, a later entry replacing an earlier one:
// the IPv4 address with its netmask (loopback and entries without an IPv4 netmask skipped),
// and the hardware address ("3c:22:fb:01:0a:b0"; loopback and empty ones skipped).
[[nodiscard]] QList<std::pair<QString, std::pair<QString, QString>>> ipv4Records(const QList<InterfaceAddress> &entries);
[[nodiscard]] QList<std::pair<QString, QString>> hardwareRecords(const QList<InterfaceAddress> &entries);
[[nodiscard]] QString hardwareAddressText(const QByteArray &bytes);

// The record of the default route's interface when it has one, else the first record.
template<typename T>
[[nodiscard]] std::optional<T> primary(const QList<std::pair<QString, T>> &records,
                                       const std::optional<QString> &routeInterface)
{
    if (routeInterface) {
        for (const auto &[name, value] : records) {
            if (name == *routeInterface)
                return value;
        }
    }
    if (records.isEmpty())
        return std::nullopt;
    return records.first().second;
}

// The usable default route of lowest metric in the text of /proc/net/route.
[[nodiscard]] std::optional<DefaultRoute> defaultRoute(const QByteArray &procNetRoute);
// The "nameserver" addresses of a resolv.conf text, in order.
[[nodiscard]] QStringList nameservers(const QByteArray &resolvConf);
// True when every server is systemd-resolved's local stub.
[[nodiscard]] bool isResolvedStub(const QStringList &servers);

// A shown value worth copying: not the placeholder, not "Unavailable", not empty.
[[nodiscard]] bool canCopy(const QString &value);

// U+2014, a value not read yet.
inline constexpr QChar placeholder {0x2014};
inline constexpr const char *unavailable = "Unavailable";

} // namespace NetworkInformation

// Where the values come from; the defaults read this machine.
struct NetworkInformationSources
{
    std::function<QList<InterfaceAddress>()> interfaces;
    std::function<QByteArray()> routeTable;
    // The text of a file (resolv.conf, the systemd-resolved upstream list); nothing when absent.
    std::function<std::optional<QByteArray>(const QString &path)> readFile;

    [[nodiscard]] static NetworkInformationSources system();
};

// The state of the network information view: read afresh on every refresh, the public address
// fetched from the public-address service. Main thread.
class NetworkInformationModel final : public QObject
{
    Q_OBJECT
public:
    explicit NetworkInformationModel(NetworkInformationSources sources = NetworkInformationSources::system(),
                                     QObject *parent = nullptr);

    [[nodiscard]] const QString &localIPAddress() const { return m_localIPAddress; }
    [[nodiscard]] const QString &subnetMask() const { return m_subnetMask; }
    [[nodiscard]] const QString &gateway() const { return m_gateway; }
    [[nodiscard]] const QStringList &dnsServers() const { return m_dnsServers; }
    // The servers joined by ", ", or "Unavailable" for none.
    [[nodiscard]] QString dnsServersText() const;
    [[nodiscard]] const QString &publicIPAddress() const { return m_publicIPAddress; }
    [[nodiscard]] bool isLoadingPublicIP() const { return m_isLoadingPublicIP; }
    [[nodiscard]] const QString &macAddress() const { return m_macAddress; }

    void refresh();
    void fetchPublicIP();

Q_SIGNALS:
    void changed();

private:
    NetworkInformationSources m_sources;
    QString m_localIPAddress;
    QString m_subnetMask;
    QString m_gateway;
    QStringList m_dnsServers;
    QString m_publicIPAddress;
    bool m_isLoadingPublicIP = false;
    QString m_macAddress;
};
