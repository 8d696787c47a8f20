#include "Modules/Network/NetworkInformation/NetworkInformationView.h"

#include "Components/ViewKit/CenteredLoadingView.h"
#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QToolButton>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;

namespace {

TEST(NetworkInformationView, ShowsEveryValueAndCopiesOnlyRealOnes)
{
    LoopbackHttpServer server;
    server.setResponse("/", LoopbackHttpServer::Response::text(200, "203.0.113.7\n"));
    UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kPublicAddressKey), server.url(QStringLiteral("/")));
    NetworkInformationSources sources;
    sources.interfaces = [] {
        InterfaceAddress address;
        address.name = QStringLiteral("eth0");
        address.family = InterfaceAddress::Family::ipv4;
        address.address = QStringLiteral("192.0.2.10");
        address.netmask = QStringLiteral("255.255.255.0");
        return QList<InterfaceAddress> {address};
    };
    sources.routeTable = [] { return QByteArray(); };
    sources.readFile = [](const QString &path) -> std::optional<QByteArray> {
        if (path == QLatin1String("/etc/resolv.conf"))
            return QByteArray("nameserver 192.0.2.1\nnameserver 192.0.2.2\n");
        return std::nullopt;
    };
    NetworkInformationView view(sources);
    EXPECT_EQ(view.valueLabel(QStringLiteral("Local IP"))->text(), QStringLiteral("\u2014"));
    EXPECT_FALSE(view.copyButton(QStringLiteral("Local IP"))->isEnabled());
    view.show();
    EXPECT_EQ(view.valueLabel(QStringLiteral("Local IP"))->text(), QStringLiteral("192.0.2.10"));
    EXPECT_EQ(view.valueLabel(QStringLiteral("Gateway"))->text(), QStringLiteral("Unavailable"));
    EXPECT_FALSE(view.copyButton(QStringLiteral("Gateway"))->isEnabled());
    EXPECT_FALSE(view.copyButton(QStringLiteral("MAC Address"))->isEnabled());
    EXPECT_TRUE(view.publicIPSpinner()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return view.valueLabel(QStringLiteral("Public IP"))->text() == QLatin1String("203.0.113.7"); }));
    EXPECT_FALSE(view.publicIPSpinner()->isVisible());

    view.copyButton(QStringLiteral("DNS Servers"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("192.0.2.1, 192.0.2.2"));

    server.setResponse("/", LoopbackHttpServer::Response::text(404, "203.0.113.8\n"));
    view.refreshButton()->click();
    ASSERT_TRUE(waitUntil([&] { return view.valueLabel(QStringLiteral("Public IP"))->text() == QLatin1String("Unavailable"); }));
    UserDefaults::standard().remove(QString::fromLatin1(ServiceHosts::kPublicAddressKey));
}

} // namespace
