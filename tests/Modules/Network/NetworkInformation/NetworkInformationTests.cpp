#include "Modules/Network/NetworkInformation/NetworkInformationModel.h"

#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;
namespace NI = NetworkInformation;

namespace {

InterfaceAddress ipv4(const QString &name, const QString &address, std::optional<QString> netmask,
                      bool loopback = false)
{
    InterfaceAddress entry;
    entry.name = name;
    entry.family = InterfaceAddress::Family::ipv4;
    entry.address = address;
    entry.netmask = std::move(netmask);
    entry.isLoopback = loopback;
    return entry;
}

InterfaceAddress link(const QString &name, const QByteArray &bytes, bool loopback = false)
{
    InterfaceAddress entry;
    entry.name = name;
    entry.family = InterfaceAddress::Family::link;
    entry.hardwareAddress = bytes;
    entry.isLoopback = loopback;
    return entry;
}

struct SelectionCase
{
    const char *name;
    QList<InterfaceAddress> entries;
    std::optional<QString> route;
    std::optional<std::pair<QString, QString>> chosen;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const SelectionCase &c, std::ostream *os) { *os << c.name; }

class InterfaceSelection : public testing::TestWithParam<SelectionCase> { };

TEST_P(InterfaceSelection, PrefersTheDefaultRoutesInterface)
{
    const auto chosen = NI::primary(NI::ipv4Records(GetParam().entries), GetParam().route);
    EXPECT_EQ(chosen, GetParam().chosen);
}

const QString kMask = QStringLiteral("255.255.255.0");

INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceSelection,
    testing::Values(
        SelectionCase {"RouteInterfaceListedSecond",
                       {ipv4(QStringLiteral("docker0"), QStringLiteral("172.17.0.1"), QStringLiteral("255.255.0.0")),
                        ipv4(QStringLiteral("enp3s0"), QStringLiteral("192.168.1.20"), kMask)},
                       QStringLiteral("enp3s0"),
                       std::make_pair(QStringLiteral("192.168.1.20"), kMask)},
        SelectionCase {"NoRouteTakesTheFirstRecord",
                       {ipv4(QStringLiteral("lo"), QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"), true),
                        ipv4(QStringLiteral("tun0"), QStringLiteral("10.8.0.2"), QStringLiteral("255.255.255.255"))},
                       std::nullopt,
                       std::make_pair(QStringLiteral("10.8.0.2"), QStringLiteral("255.255.255.255"))},
        SelectionCase {"LoopbackOnly",
                       {ipv4(QStringLiteral("lo"), QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"), true)},
                       QStringLiteral("lo"),
                       std::nullopt},
        SelectionCase {"WithoutANetmaskIgnoredEvenOnTheRoute",
                       {ipv4(QStringLiteral("eth0"), QStringLiteral("192.0.2.5"), std::nullopt),
                        ipv4(QStringLiteral("wlan0"), QStringLiteral("192.0.2.9"), kMask)},
                       QStringLiteral("eth0"),
                       std::make_pair(QStringLiteral("192.0.2.9"), kMask)},
        SelectionCase {"AnAliasShowsTheLastListed",
                       {ipv4(QStringLiteral("eth0"), QStringLiteral("192.0.2.5"), kMask),
                        ipv4(QStringLiteral("eth0"), QStringLiteral("198.51.100.7"), QStringLiteral("255.255.255.128"))},
                       QStringLiteral("eth0"),
                       std::make_pair(QStringLiteral("198.51.100.7"), QStringLiteral("255.255.255.128"))},
        SelectionCase {"NoInterfaces", {}, QStringLiteral("eth0"), std::nullopt}),
    [](const testing::TestParamInfo<SelectionCase> &info) { return std::string(info.param.name); });

TEST(HardwareAddresses, AreLowerCaseHexPairsAndSkipLoopbackAndEmptyOnes)
{
    const QByteArray mac("\x3C\x22\xFB\x01\x0A\xB0", 6);
    EXPECT_EQ(NI::hardwareAddressText(mac), QStringLiteral("3c:22:fb:01:0a:b0"));
    const QList<InterfaceAddress> entries {link(QStringLiteral("lo"), QByteArray(6, '\0'), true),
                                           link(QStringLiteral("wg0"), QByteArray()),
                                           link(QStringLiteral("wlan0"), QByteArray("\x01\x02\x03\x04\x05\x06", 6)),
                                           link(QStringLiteral("eth0"), mac)};
    EXPECT_EQ(NI::primary(NI::hardwareRecords(entries), QStringLiteral("eth0")), QStringLiteral("3c:22:fb:01:0a:b0"));
    EXPECT_EQ(NI::primary(NI::hardwareRecords(entries), std::nullopt), QStringLiteral("01:02:03:04:05:06"));
    EXPECT_FALSE(NI::primary(NI::hardwareRecords({entries[0], entries[1]}), std::nullopt));
}

TEST(RouteTable, TheLowestMetricUsableDefaultRouteWins)
{
    const QByteArray table
        = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
          "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
          "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
          "down0\t00000000\t0200000A\t0002\t0\t0\t1\t00000000\t0\t0\t0\n"
          "eth0\t0000000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    const auto route = NI::defaultRoute(table);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->interfaceName, QStringLiteral("eth0"));
    EXPECT_EQ(route->gateway, QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(NI::defaultRoute("Iface\tDestination\n"));
    EXPECT_FALSE(NI::defaultRoute(QByteArray()));
}

TEST(ResolverConfiguration, ListsNameserversInOrder)
{
    const QByteArray conf = "# generated\nsearch example.test\nnameserver 192.0.2.1\n  nameserver\t192.0.2.2  \n"
                            "nameserver not-an-address\nnameserver 2001:db8::1\noptions edns0\n";
    EXPECT_EQ(NI::nameservers(conf), QStringList({QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2"),
                                                  QStringLiteral("2001:db8::1")}));
    EXPECT_TRUE(NI::isResolvedStub({QStringLiteral("127.0.0.53")}));
    EXPECT_FALSE(NI::isResolvedStub({QStringLiteral("127.0.0.53"), QStringLiteral("192.0.2.1")}));
    EXPECT_FALSE(NI::isResolvedStub({}));
}

TEST(Copying, SkipsPlaceholdersAndEmptyValues)
{
    EXPECT_FALSE(NI::canCopy(QString(NI::placeholder)));
    EXPECT_FALSE(NI::canCopy(QStringLiteral("Unavailable")));
    EXPECT_FALSE(NI::canCopy(QString()));
    EXPECT_TRUE(NI::canCopy(QStringLiteral("192.0.2.1, 192.0.2.2")));
}

class NetworkModel : public testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kPublicAddressKey), server.url(QStringLiteral("/")));
        server.setResponse("/", LoopbackHttpServer::Response::text(200, "203.0.113.7\n"));
        sources.interfaces = [this] { return interfaces; };
        sources.routeTable = [] {
            return QByteArray("Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                              "eth0\t00000000\t0102000A\t0003\t0\t0\t100\t00000000\n");
        };
        sources.readFile = [this](const QString &path) -> std::optional<QByteArray> {
            const auto it = files.find(path);
            if (it == files.end())
                return std::nullopt;
            return it->second;
        };
    }
    void TearDown() override { UserDefaults::standard().remove(QString::fromLatin1(ServiceHosts::kPublicAddressKey)); }

    LoopbackHttpServer server;
    NetworkInformationSources sources;
    QList<InterfaceAddress> interfaces {ipv4(QStringLiteral("eth0"), QStringLiteral("10.0.2.15"), kMask),
                                        link(QStringLiteral("eth0"), QByteArray("\x52\x54\x00\x12\x34\x56", 6))};
    std::map<QString, QByteArray> files {{QStringLiteral("/etc/resolv.conf"), "nameserver 127.0.0.53\n"},
                                         {QStringLiteral("/run/systemd/resolve/resolv.conf"),
                                          "nameserver 192.0.2.1\nnameserver 192.0.2.2\n"}};
};

TEST_F(NetworkModel, StartsWithPlaceholdersAndReadsEverythingOnRefresh)
{
    NetworkInformationModel model(sources);
    EXPECT_EQ(model.localIPAddress(), QString(NI::placeholder));
    EXPECT_EQ(model.dnsServersText(), QStringLiteral("Unavailable"));
    model.refresh();
    EXPECT_EQ(model.localIPAddress(), QStringLiteral("10.0.2.15"));
    EXPECT_EQ(model.subnetMask(), kMask);
    EXPECT_EQ(model.gateway(), QStringLiteral("10.0.2.1"));
    EXPECT_EQ(model.dnsServersText(), QStringLiteral("192.0.2.1, 192.0.2.2"));
    EXPECT_EQ(model.macAddress(), QStringLiteral("52:54:00:12:34:56"));
    EXPECT_TRUE(model.isLoadingPublicIP());
    ASSERT_TRUE(waitUntil([&] { return !model.isLoadingPublicIP(); }));
    EXPECT_EQ(model.publicIPAddress(), QStringLiteral("203.0.113.7"));
}

TEST_F(NetworkModel, AnythingButA200WithAnAddressIsUnavailable)
{
    files.erase(QStringLiteral("/run/systemd/resolve/resolv.conf"));
    interfaces.clear();
    NetworkInformationModel model(sources);
    for (const auto &response : {LoopbackHttpServer::Response::text(500, "203.0.113.7\n"),
                                 LoopbackHttpServer::Response::text(200, "  \n"),
                                 LoopbackHttpServer::Response::text(200, "<html>rate limited</html>"),
                                 LoopbackHttpServer::Response::dropped()}) {
        server.setResponse("/", response);
        model.refresh();
        ASSERT_TRUE(waitUntil([&] { return !model.isLoadingPublicIP(); }));
        EXPECT_EQ(model.publicIPAddress(), QStringLiteral("Unavailable"));
    }
    EXPECT_EQ(model.localIPAddress(), QStringLiteral("Unavailable"));
    EXPECT_EQ(model.macAddress(), QStringLiteral("Unavailable"));
    // The stub alone stays when the forwarded list cannot be read.
    EXPECT_EQ(model.dnsServersText(), QStringLiteral("127.0.0.53"));
}

TEST(SystemInterfaces, ThisMachineListsNoLoopbackRecord)
{
    const auto sources = NetworkInformationSources::system();
    for (const auto &[name, value] : NI::ipv4Records(sources.interfaces()))
        EXPECT_FALSE(value.first.startsWith(QStringLiteral("127."))) << name.toStdString();
}

} // namespace
