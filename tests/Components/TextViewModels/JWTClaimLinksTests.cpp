#include "Components/FastTextView/JWTClaimLinks.h"
#include "Extensions/NotificationNames.h"
#include "Registry/Module.h"
#include "Platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using JWTClaimLinks::Link;

TEST(JWTClaimLinks, LinksNumericTimeClaimsOnly)
{
    const QString text = QStringLiteral("{\n  \"exp\": 42,\n  \"iat\" :  1700000000,\n  \"nbf\": \"later\",\n  \"sub\": 7\n}");
    const QList<Link> links = JWTClaimLinks::links(text);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].value, u"exp:42");
    EXPECT_EQ(text.mid(links[0].range.location, links[0].range.length), u"42");
    EXPECT_EQ(links[1].value, u"iat:1700000000");
    EXPECT_EQ(text.mid(links[1].range.location, links[1].range.length), u"1700000000");
}

TEST(JWTClaimLinks, TheFirstMatchingOccurrenceWinsWhereverItStands)
{
    const QString same = QStringLiteral("{\"a\": {\"exp\": 5}, \"exp\": 5}");
    const QList<Link> nested = JWTClaimLinks::links(same);
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested[0].range.location, same.indexOf(u"5"));
    const QString differ = QStringLiteral("{\"a\": {\"exp\": 4}, \"exp\": 5}");
    const QList<Link> topLevel = JWTClaimLinks::links(differ);
    ASSERT_EQ(topLevel.size(), 1);
    EXPECT_EQ(topLevel[0].range.location, differ.indexOf(u"5"));
}

TEST(JWTClaimLinks, NoLinksWithoutAJSONObject)
{
    EXPECT_TRUE(JWTClaimLinks::links(QStringLiteral("{\"exp\": 42")).isEmpty());
    EXPECT_TRUE(JWTClaimLinks::links(QStringLiteral("[{\"exp\": 42}]")).isEmpty());
    EXPECT_TRUE(JWTClaimLinks::links(QString()).isEmpty());
}

TEST(JWTClaimLinks, TextFormsFollowThePlatformsDescriptions)
{
    EXPECT_EQ(JWTClaimLinks::textForm(QJsonValue(42)), u"42");
    EXPECT_EQ(JWTClaimLinks::textForm(QJsonValue(1.5)), u"1.5");
    EXPECT_EQ(JWTClaimLinks::textForm(QJsonValue(true)), u"1");
    EXPECT_EQ(JWTClaimLinks::textForm(QJsonValue(QJsonValue::Null)), u"<null>");
    const QList<Link> fraction = JWTClaimLinks::links(QStringLiteral("{\"exp\":1.5,\"iat\":true}"));
    ASSERT_EQ(fraction.size(), 1);
    EXPECT_EQ(fraction[0].value, u"exp:1.5");
}

TEST(JWTClaimLinks, AClickSwitchesToTheTimeInspectorThenHandsOverTheValue)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    QObject context;
    std::optional<Module> selected;
    QString input;
    QElapsedTimer clock;
    qint64 selectedAt = -1;
    qint64 inputAt = -1;
    center.addObserver(Notifications::selectModule, &context, [&](const NotificationCenter::Notification &n) {
        selected = n.object.value<Module>();
        selectedAt = clock.elapsed();
    });
    center.addObserver(Notifications::setTimeInspectorInput, &context,
                       [&](const NotificationCenter::Notification &n) {
                           input = n.object.toString();
                           inputAt = clock.elapsed();
                       });
    clock.start();
    EXPECT_TRUE(JWTClaimLinks::handleClick(QStringLiteral("exp:42"), center));
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, Module(Module::timeInspector));
    EXPECT_TRUE(input.isEmpty());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !input.isEmpty(); }));
    EXPECT_EQ(input, u"42");
    EXPECT_GE(inputAt - selectedAt, 90);
}

TEST(JWTClaimLinks, MalformedLinksAreRefused)
{
    NotificationCenter center;
    int posts = 0;
    QObject context;
    center.addObserver(Notifications::selectModule, &context, [&](const auto &) { ++posts; });
    EXPECT_FALSE(JWTClaimLinks::handleClick(QStringLiteral("exp:1:2"), center));
    EXPECT_FALSE(JWTClaimLinks::handleClick(QStringLiteral("exp"), center));
    EXPECT_FALSE(JWTClaimLinks::handleClick(QVariant(42), center));
    EXPECT_EQ(posts, 0);
}

} // namespace
