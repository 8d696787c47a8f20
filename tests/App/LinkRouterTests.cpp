#include "App/LinkRouter.h"
#include "Extensions/NotificationNames.h"
#include "Modules/Network/DNS/DNSRequest.h"
#include "Platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class When { atOnce, nextTurn, whenIdle };

struct Posted
{
    QString name;
    QVariant object;
    When when;
};

struct Expected
{
    QString name;
    QVariant object;
    When when;
};

std::ostream &operator<<(std::ostream &os, When when)
{
    switch (when) {
    case When::atOnce:
        return os << "at once";
    case When::nextTurn:
        return os << "next turn";
    case When::whenIdle:
        return os << "when idle";
    }
    return os;
}

// Routes URL through a private centre and records every notification with its timing: during
// the call (at once), before a marker queued right after the call (next turn), or after it,
// once the loop has gone idle.
std::vector<Posted> route(const QString &url)
{
    NotificationCenter center;
    LinkRouter router(center);
    std::vector<Posted> posted;
    bool inCall = false;
    bool markerSeen = false;
    QObject context;
    QStringList names {Notifications::selectModule,
                       Notifications::whoisLookup,
                       Notifications::ipLookup,
                       Notifications::dnsInspectorRequest,
                       Notifications::setURLEditorInput,
                       Notifications::setTimeInspectorInput,
                       Notifications::setCronInspectorExpression,
                       Notifications::setRegexPattern,
                       Notifications::setTextInspectorInput,
                       Notifications::jsonSetInput,
                       Notifications::markdownSetInput,
                       Notifications::htmlSetInput,
                       Notifications::svgSetInput,
                       Notifications::jsonLoadFromFile,
                       Notifications::csvLoadFromFile,
                       Notifications::markdownLoadFromFile,
                       Notifications::htmlLoadFromFile,
                       Notifications::httpLoadFromFile};
    for (const QString &name : names) {
        center.addObserver(name, &context, [&](const NotificationCenter::Notification &n) {
            const When when = inCall ? When::atOnce : markerSeen ? When::whenIdle : When::nextTurn;
            posted.push_back({n.name, n.object, when});
        });
    }
    inCall = true;
    router.handle(url);
    inCall = false;
    QMetaObject::invokeMethod(
        &context, [&] { markerSeen = true; }, Qt::QueuedConnection);
    testing_support::spinEventLoop(60);
    return posted;
}

QVariant module(Module::Case c)
{
    return QVariant::fromValue(Module(c));
}

QVariant dns(const char *host, DNSInspectorMode mode, DNSQueryScope::Case scope)
{
    return QVariant::fromValue(DNSInspectorRequest {QString::fromUtf8(host), mode, scope});
}

QVariant file(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

bool sameObject(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<Module>())
        return a.value<Module>() == b.value<Module>();
    if (a.metaType() == QMetaType::fromType<DNSInspectorRequest>())
        return a.value<DNSInspectorRequest>() == b.value<DNSInspectorRequest>();
    return a == b;
}

struct Case
{
    const char *label;
    QString url;
    std::vector<Expected> expected;
};

void check(const Case &c)
{
    SCOPED_TRACE(c.label);
    const std::vector<Posted> posted = route(c.url);
    ASSERT_EQ(posted.size(), c.expected.size()) << c.url.toStdString();
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].name, c.expected[i].name);
        EXPECT_TRUE(sameObject(posted[i].object, c.expected[i].object))
            << posted[i].name.toStdString() << " carried "
            << posted[i].object.toString().toStdString();
        EXPECT_EQ(posted[i].when, c.expected[i].when) << posted[i].name.toStdString();
    }
}

using namespace Notifications;
constexpr auto once = When::atOnce;
constexpr auto idle = When::whenIdle;
constexpr auto turn = When::nextTurn;
const QString selected = Notifications::selectModule;

} // namespace

TEST(LinkRouter, EachHostSwitchesToItsToolThenHandsOnItsValueWhenIdle)
{
    const Case cases[] = {
        {"whois",
         "brindlex://whois?query=example.com",
         {{selected, module(Module::whois), once}, {whoisLookup, "example.com", idle}}},
        {"ip location",
         "brindlex://ip-location?address=192.0.2.7",
         {{selected, module(Module::ipLookup), once}, {ipLookup, "192.0.2.7", idle}}},
        {"url editor, percent-decoded",
         "brindlex://url-editor?url=https%3A%2F%2Fa.example%2F%3Fx%3D1%26y",
         {{selected, module(Module::urlEditor), once},
          {setURLEditorInput, "https://a.example/?x=1&y", idle}}},
        {"time inspector",
         "brindlex://time-inspector?input=1700000000",
         {{selected, module(Module::timeInspector), once},
          {setTimeInspectorInput, "1700000000", idle}}},
        {"cron inspector",
         "brindlex://cron-inspector?expression=0%209%20*%20*%201-5",
         {{selected, module(Module::cronInspector), once},
          {setCronInspectorExpression, "0 9 * * 1-5", idle}}},
        {"regex, a plus stays a plus",
         "brindlex://regex?pattern=a+b%2Bc",
         {{selected, module(Module::regex), once}, {setRegexPattern, "a+b+c", idle}}},
        {"text inspector, spaces are not trimmed",
         "brindlex://text-inspector?input=%20%20%20",
         {{selected, module(Module::textInspector), once}, {setTextInspectorInput, "   ", idle}}},
        {"json",
         "brindlex://json?input=%7B%22a%22%3A1%7D",
         {{selected, module(Module::json), once}, {jsonSetInput, "{\"a\":1}", idle}}},
        {"markdown, UTF-8",
         "brindlex://markdown?input=%23%20Gr%C3%BC%C3%9Fe",
         {{selected, module(Module::markdown), once},
          {markdownSetInput, QStringLiteral("# Grüße"), idle}}},
        {"html",
         "brindlex://html?input=%3Cp%3Ehi%3C%2Fp%3E",
         {{selected, module(Module::htmlEditor), once}, {htmlSetInput, "<p>hi</p>", idle}}},
        {"svg",
         "brindlex://svg?input=%3Csvg%2F%3E",
         {{selected, module(Module::svgEditor), once}, {svgSetInput, "<svg/>", idle}}},
        {"a fragment is not part of the value",
         "brindlex://whois?query=a.example#top",
         {{selected, module(Module::whois), once}, {whoisLookup, "a.example", idle}}},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(LinkRouter, SchemeAndHostIgnoreCaseButNamesAndValuesDoNot)
{
    const Case cases[] = {
        {"capital scheme and host",
         "BRINDLEX://WHOIS?query=Example.COM",
         {{selected, module(Module::whois), once}, {whoisLookup, "Example.COM", idle}}},
        {"query item names are case-sensitive",
         "brindlex://whois?Query=example.com",
         {{selected, module(Module::whois), once}}},
        {"the first of repeated items wins",
         "brindlex://whois?query=first.example&query=second.example",
         {{selected, module(Module::whois), once}, {whoisLookup, "first.example", idle}}},
        {"an item of another tool is not read",
         "brindlex://whois?input=example.com",
         {{selected, module(Module::whois), once}}},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(LinkRouter, AMissingOrEmptyValueOnlySwitchesTheTool)
{
    const Case cases[] = {
        {"empty value", "brindlex://whois?query=", {{selected, module(Module::whois), once}}},
        {"no value at all", "brindlex://whois?query", {{selected, module(Module::whois), once}}},
        {"no query", "brindlex://whois", {{selected, module(Module::whois), once}}},
        {"empty first item hides a later one",
         "brindlex://regex?pattern=&pattern=x",
         {{selected, module(Module::regex), once}}},
        {"dns without a name",
         "brindlex://dns-inspector?mode=propagation&type=mx",
         {{selected, module(Module::dnsInspector), once}}},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(LinkRouter, UnknownOrMissingHostsPostNothing)
{
    const Case cases[] = {
        {"unknown host", "brindlex://no-such-tool?query=x", {}},
        {"no host", "brindlex:?query=x", {}},
        {"empty host", "brindlex:///?query=x", {}},
        {"a tool title is not a host", "brindlex://JSON%20Editor?input=x", {}},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(LinkRouter, DNSLinksBuildARequest)
{
    using M = DNSInspectorMode;
    const QVariant dnsTool = module(Module::dnsInspector);
    const Case cases[] = {
        {"propagation with type all asks A",
         "brindlex://dns-inspector?query=example.com&mode=propagation&type=all",
         {{selected, dnsTool, once},
          {dnsInspectorRequest, dns("example.com", M::propagation, DNSQueryScope::a), idle}}},
        {"lookup of mx",
         "brindlex://dns-inspector?query=example.com&mode=lookup&type=mx",
         {{selected, dnsTool, once},
          {dnsInspectorRequest, dns("example.com", M::lookup, DNSQueryScope::mx), idle}}},
        {"an unknown type looks up all",
         "brindlex://dns-inspector?query=example.com&type=SRV",
         {{selected, dnsTool, once},
          {dnsInspectorRequest, dns("example.com", M::lookup, DNSQueryScope::all), idle}}},
        {"mode compares case-sensitively",
         "brindlex://dns-inspector?query=example.com&mode=Propagation&type=txt",
         {{selected, dnsTool, once},
          {dnsInspectorRequest, dns("example.com", M::lookup, DNSQueryScope::txt), idle}}},
        {"propagation without a type asks A",
         "brindlex://dns-inspector?query=Example.com&mode=propagation",
         {{selected, dnsTool, once},
          {dnsInspectorRequest, dns("Example.com", M::propagation, DNSQueryScope::a), idle}}},
        {"propagation keeps a real type",
         "brindlex://dns-inspector?query=example.com&mode=propagation&type=AaAa",
         {{selected, dnsTool, once},
          {dnsInspectorRequest, dns("example.com", M::propagation, DNSQueryScope::aaaa), idle}}},
        {"the name is not trimmed",
         "brindlex://dns-inspector?query=%20example.com",
         {{selected, dnsTool, once},
          {dnsInspectorRequest, dns(" example.com", M::lookup, DNSQueryScope::all), idle}}},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(LinkRouter, LocalFilesRouteByExtension)
{
    const QString cwd = QDir::currentPath();
    const Case cases[] = {
        {"json path",
         "/tmp/data/a.json",
         {{selected, module(Module::json), once},
          {jsonLoadFromFile, file("/tmp/data/a.json"), turn}}},
        {"csv file URL",
         "file:///tmp/t.csv",
         {{selected, module(Module::csvEditor), once},
          {csvLoadFromFile, file("/tmp/t.csv"), turn}}},
        {"MD in capitals",
         "/tmp/README.MD",
         {{selected, module(Module::markdown), once},
          {markdownLoadFromFile, file("/tmp/README.MD"), turn}}},
        {"markdown",
         "file://localhost/tmp/notes.markdown",
         {{selected, module(Module::markdown), once},
          {markdownLoadFromFile, file("/tmp/notes.markdown"), turn}}},
        {"html",
         "/tmp/index.html",
         {{selected, module(Module::htmlEditor), once},
          {htmlLoadFromFile, file("/tmp/index.html"), turn}}},
        {"htm",
         "/tmp/old.HTM",
         {{selected, module(Module::htmlEditor), once},
          {htmlLoadFromFile, file("/tmp/old.HTM"), turn}}},
        {"http",
         "/tmp/api.http",
         {{selected, module(Module::httpClient), once},
          {httpLoadFromFile, file("/tmp/api.http"), turn}}},
        {"percent-encoded file URL",
         "file:///tmp/with%20space.json",
         {{selected, module(Module::json), once},
          {jsonLoadFromFile, file("/tmp/with space.json"), turn}}},
        {"a relative path is taken from the working folder",
         "docs/a.json",
         {{selected, module(Module::json), once},
          {jsonLoadFromFile, file(cwd + "/docs/a.json"), turn}}},
        {"txt is not routed", "/tmp/notes.txt", {}},
        {"svg files are not routed", "/tmp/logo.svg", {}},
        {"no extension", "/tmp/Makefile", {}},
        {"a hidden file has no extension", "/tmp/.json", {}},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(LinkRouter, OtherSchemesAreIgnoredUnlessTheyNameALocalFile)
{
    const Case cases[] = {
        {"web address of a json file", "https://example.com/data.json", {}},
        {"ftp", "ftp://example.com/a.csv", {}},
        {"mail", "mailto:someone@example.json", {}},
        {"file on another host", "file://fileserver/share/a.json", {}},
        {"relative file URL", "file:a.json", {}},
        {"empty", "", {}},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(LinkRouter, OpenFileSwitchesFirstAndLoadsOnTheNextTurn)
{
    NotificationCenter center;
    LinkRouter router(center);
    QStringList order;
    QObject context;
    center.addObserver(selected, &context,
                       [&](const auto &) { order << QStringLiteral("select"); });
    center.addObserver(httpLoadFromFile, &context, [&](const auto &n) {
        order << QStringLiteral("load ") + n.object.toUrl().toLocalFile();
    });
    router.openFile(QUrl::fromLocalFile(QStringLiteral("/tmp/r.http")), Module::httpClient,
                    httpLoadFromFile);
    EXPECT_EQ(order, QStringList {QStringLiteral("select")});
    testing_support::spinEventLoop(20);
    EXPECT_EQ(order, (QStringList {QStringLiteral("select"), QStringLiteral("load /tmp/r.http")}));
}
