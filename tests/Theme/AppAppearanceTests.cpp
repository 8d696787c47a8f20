// Runs inside a private D-Bus session (see CMakeLists.txt) with a stand-in for the desktop's
// settings portal registered on a second connection.
#include "Platform/UserDefaults.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

using testing_support::TemporaryXdgFolders;
using testing_support::waitUntil;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

class FakeSettingsPortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 1;
    int reads = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &settingNamespace, const QString &key)
    {
        ++reads;
        if (settingNamespace != QLatin1String("org.freedesktop.appearance")
            || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        // The portal answers a variant inside a variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

class AppAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
    }
    void TearDown() override
    {
        if (m_registered) {
            m_portalBus.unregisterObject(kPath);
            m_portalBus.unregisterService(kService);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    void startPortal()
    {
        m_portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        ASSERT_TRUE(m_portalBus.isConnected());
        ASSERT_TRUE(m_portalBus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_portalBus.registerService(kService));
        m_registered = true;
    }

    void announce(uint scheme)
    {
        portal.scheme = scheme;
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        ASSERT_TRUE(m_portalBus.send(signal));
    }

    FakeSettingsPortal portal;

private:
    QDBusConnection m_portalBus{QStringLiteral("unused")};
    bool m_registered = false;
};

} // namespace

TEST_F(AppAppearanceTest, SystemModeFollowsTheDesktopColourScheme)
{
    startPortal();
    AppAppearance appearance;
    QSignalSpy system(&appearance, &AppAppearance::systemAppearanceChanged);
    QSignalSpy effective(&appearance, &AppAppearance::effectiveAppearanceChanged);
    appearance.connectToDesktop(QDBusConnection::sessionBus());
    appearance.apply(AppearanceMode::system);

    ASSERT_TRUE(waitUntil([&] { return appearance.desktopPrefersDark().has_value(); }));
    EXPECT_EQ(appearance.desktopPrefersDark(), true);
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(portal.reads, 1);
    EXPECT_EQ(system.count(), 1);
    EXPECT_EQ(effective.count(), 1);

    announce(2);
    ASSERT_TRUE(waitUntil([&] { return appearance.desktopPrefersDark() == false; }));
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(system.count(), 2);

    // A forced choice wins over the desktop, which is still followed underneath.
    appearance.apply(AppearanceMode::dark);
    EXPECT_TRUE(appearance.isDark());
    announce(0); // no preference: the palette's lightness decides (light here)
    ASSERT_TRUE(waitUntil([&] { return !appearance.desktopPrefersDark().has_value(); }));
    EXPECT_TRUE(appearance.isDark());
    appearance.apply(AppearanceMode::system);
    EXPECT_FALSE(appearance.isDark());
}

TEST_F(AppAppearanceTest, TheCurrentThemeFollowsADesktopChange)
{
    startPortal();
    portal.scheme = 2;
    AppAppearance appearance;
    appearance.connectToDesktop(QDBusConnection::sessionBus());
    appearance.apply(AppearanceMode::system);
    ASSERT_TRUE(waitUntil([&] { return appearance.desktopPrefersDark().has_value(); }));

    TemporaryXdgFolders xdg;
    UserDefaults defaults(xdg.configHome() + QStringLiteral("/defaults.json"));
    ThemeManager::Options options;
    options.print = [](const QString &) {};
    options.appearance = &appearance;
    ThemeManager manager(defaults, options);
    manager.initializeTheme();
    EXPECT_EQ(manager.theme(), Theme::light());

    announce(1);
    ASSERT_TRUE(waitUntil([&] { return manager.theme() == Theme::dark(); }));
}

TEST_F(AppAppearanceTest, WithoutAPortalThePaletteDecides)
{
    AppAppearance appearance;
    appearance.connectToDesktop(QDBusConnection::sessionBus());
    appearance.apply(AppearanceMode::system);
    testing_support::spinEventLoop(200);
    EXPECT_FALSE(appearance.desktopPrefersDark().has_value());
    EXPECT_FALSE(appearance.isDark());
}

#include "AppAppearanceTests.moc"
