#include "App/AppDelegate.h"
#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using testing_support::spinEventLoop;
using testing_support::waitUntil;

namespace {

struct Recorder
{
    NotificationCenter center;
    QObject context;
    QStringList posted; // "selectModule Whois", "whoisLookup x"

    Recorder()
    {
        for (const QString &name : {Notifications::selectModule, Notifications::whoisLookup,
                                    Notifications::jsonLoadFromFile}) {
            center.addObserver(name, &context, [this](const NotificationCenter::Notification &n) {
                const QString object = n.object.metaType() == QMetaType::fromType<Module>()
                    ? n.object.value<Module>().title()
                    : n.object.toString();
                posted << n.name + QLatin1Char(' ') + object;
            });
        }
    }
};

} // namespace

TEST(AppDelegate, AURLBeforeTheLaunchWaitsAndTheLatestWins)
{
    Recorder r;
    AppDelegate delegate(r.center);
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
    delegate.open({QStringLiteral("brindlex://whois?query=first.example")});
    delegate.open({QStringLiteral("brindlex://whois?query=second.example"),
                   QStringLiteral("/tmp/ignored.json")});
    delegate.open({});
    EXPECT_EQ(delegate.pendingURL(), QStringLiteral("brindlex://whois?query=second.example"));
    spinEventLoop(150);
    EXPECT_TRUE(r.posted.isEmpty()) << "nothing is routed before the launch finished";

    QElapsedTimer clock;
    clock.start();
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(delegate.isReady());
    EXPECT_TRUE(r.posted.isEmpty()) << "the waiting URL goes 0.1 seconds later, not at once";
    ASSERT_TRUE(waitUntil([&] { return r.posted.size() == 2; }, 2000));
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(r.posted,
              (QStringList {QStringLiteral("selectModule Whois"),
                            QStringLiteral("whoisLookup second.example")}));
    EXPECT_FALSE(delegate.pendingURL());
}

TEST(AppDelegate, AfterTheLaunchOnlyTheFirstURLIsRoutedAtOnce)
{
    Recorder r;
    AppDelegate delegate(r.center);
    delegate.applicationDidFinishLaunching();
    delegate.open({QStringLiteral("/tmp/a.json"), QStringLiteral("/tmp/b.json"),
                   QStringLiteral("/tmp/c.json")});
    EXPECT_EQ(r.posted, QStringList {QStringLiteral("selectModule JSON Editor")});
    spinEventLoop(30);
    EXPECT_EQ(r.posted,
              (QStringList {QStringLiteral("selectModule JSON Editor"),
                            QStringLiteral("jsonLoadFromFile file:///tmp/a.json")}));
}

TEST(AppDelegate, LaunchAppliesTheAppearanceThenTheThemeThenOffersCrashReports)
{
    UserDefaults &defaults = UserDefaults::standard();
    NotificationCenter center;
    QStringList steps;
    for (const auto &[stored, applied] :
         std::vector<std::pair<QVariant, QString>> {{QVariant(), "system"},
                                                    {QStringLiteral("dark"), "dark"},
                                                    {QStringLiteral("light"), "light"},
                                                    {QStringLiteral("Dark"), "Dark"}}) {
        defaults.set(AppDelegate::appearanceModeKey, stored);
        steps.clear();
        AppDelegate delegate(center);
        QObject theme;
        delegate.setAppearanceApplier(
            [&](const QString &mode) { steps << QStringLiteral("appearance ") + mode; });
        delegate.setThemeInitializer(&theme, [&] { steps << QStringLiteral("theme"); });
        delegate.setCrashReportPrompt([&] { steps << QStringLiteral("crash reports"); });
        QElapsedTimer clock;
        clock.start();
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(steps,
                  (QStringList {QStringLiteral("appearance ") + applied, QStringLiteral("theme")}));
        ASSERT_TRUE(waitUntil([&] { return steps.size() == 3; }, 3000));
        EXPECT_GE(clock.elapsed(), 700);
        EXPECT_EQ(steps.last(), QStringLiteral("crash reports"));
    }
    defaults.remove(AppDelegate::appearanceModeKey);
}

TEST(AppDelegate, AThemeManagerThatIsGoneIsNotCalled)
{
    NotificationCenter center;
    AppDelegate delegate(center);
    bool called = false;
    {
        QObject theme;
        delegate.setThemeInitializer(&theme, [&] { called = true; });
    }
    delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(called);
}

TEST(AppDelegate, ADestroyedDelegateOffersNothingLater)
{
    NotificationCenter center;
    bool offered = false;
    {
        AppDelegate delegate(center);
        delegate.setCrashReportPrompt([&] { offered = true; });
        delegate.applicationDidFinishLaunching();
    }
    spinEventLoop(900);
    EXPECT_FALSE(offered);
}
