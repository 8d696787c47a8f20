// The links the automation actions open, read back by the application's own link router, and the
// tables of actions and shortcuts the command line and the desktop entry offer.
#include "App/LinkRouter.h"
#include "Intents/AppIntent.h"
#include "Intents/BrindlexDeepLink.h"
#include "Intents/BrindlexShortcuts.h"
#include "Modules/Network/DNS/DNSRequest.h"
#include "NamedCases.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

struct LinkCase
{
    const char *name;
    QString host;
    QList<BrindlexDeepLink::QueryItem> items;
    QString expected;
};

class DeepLinkForms : public testing::TestWithParam<LinkCase>
{
};

TEST_P(DeepLinkForms, BuildsTheExactLink)
{
    const LinkCase &c = GetParam();
    EXPECT_EQ(BrindlexDeepLink::url(c.host, c.items), std::optional<QString>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Links, DeepLinkForms,
    testing::Values(
        LinkCase {"one_item",
                  QStringLiteral("whois"),
                  {{QStringLiteral("query"), QStringLiteral("example.com")}},
                  QStringLiteral("brindlex://whois?query=example.com")},
        LinkCase {"empty_value",
                  QStringLiteral("url-editor"),
                  {{QStringLiteral("url"), QString()}},
                  QStringLiteral("brindlex://url-editor?url=")},
        LinkCase {"item_without_value",
                  QStringLiteral("json"),
                  {{QStringLiteral("input"), std::nullopt}},
                  QStringLiteral("brindlex://json?input")},
        LinkCase {"no_items", QStringLiteral("regex"), {}, QStringLiteral("brindlex://regex")},
        LinkCase {"three_items_in_order",
                  QStringLiteral("dns-inspector"),
                  {{QStringLiteral("mode"), QStringLiteral("lookup")},
                   {QStringLiteral("query"), QStringLiteral("a.example")},
                   {QStringLiteral("type"), QStringLiteral("All")}},
                  QStringLiteral("brindlex://dns-inspector?mode=lookup&query=a.example&type=All")},
        LinkCase {"separators_escaped",
                  QStringLiteral("regex"),
                  {{QStringLiteral("pattern"), QStringLiteral("a&b=c+d #e%f?/")}},
                  QStringLiteral("brindlex://regex?pattern=a%26b%3Dc%2Bd%20%23e%25f%3F%2F")},
        LinkCase {"utf8_and_line_break",
                  QStringLiteral("json"),
                  {{QStringLiteral("input"), QStringLiteral("é\n")}},
                  QStringLiteral("brindlex://json?input=%C3%A9%0A")}),
    caseName {});

TEST(DeepLink, RefusesAHostThatCannotBeOne)
{
    for (const QString &host : {QString(), QStringLiteral("a b"), QStringLiteral("x/y"),
                                QStringLiteral("a?b"), QStringLiteral("h@st")})
        EXPECT_FALSE(BrindlexDeepLink::url(host, {{QStringLiteral("input"), QStringLiteral("x")}}))
            << host.toStdString();
}

// Texts a user may hand a tool; each must reach it exactly.
const QStringList &awkwardTexts()
{
    static const QStringList texts = {
        QString(),
        QStringLiteral("[1, 2, {\"a\": [3]}]"),
        QStringLiteral("^(?<k>[a-z]+)=(\\d+)&x|y$"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("line one\nline two\r\n\ttab"),
        QStringLiteral("grüße, 日本語, 🙂 + 100% #frag"),
        QStringLiteral("a=b&c=d"),
        QStringLiteral("+"),
    };
    return texts;
}

struct ToolCase
{
    AppIntent (*make)();
    const char *name; // the type name
    const char *title;
    const char *parameterTitle;
    const char *summaryPrefix;
    const char *host;
    std::optional<QString> LinkRouter::Link::*key;
};

class ToolOpeningActions : public testing::TestWithParam<ToolCase>
{
};

TEST_P(ToolOpeningActions, HandTheirToolTheTextUnchanged)
{
    const ToolCase &c = GetParam();
    const AppIntent intent = c.make();
    EXPECT_EQ(intent.typeName, QLatin1String(c.name));
    EXPECT_EQ(intent.title, QString::fromUtf8(c.title));
    ASSERT_EQ(intent.parameters.size(), 1);
    EXPECT_EQ(intent.parameters.first().title, QString::fromUtf8(c.parameterTitle));
    EXPECT_FALSE(intent.parameters.first().isChoice());
    EXPECT_TRUE(intent.opensTool());
    EXPECT_FALSE(intent.perform);
    EXPECT_EQ(intent.parameterSummary({QStringLiteral("X y")}),
              QString::fromUtf8(c.summaryPrefix) + QStringLiteral("X y"));

    for (const QString &text : awkwardTexts()) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QString> link = intent.link({text});
        ASSERT_TRUE(link);
        // One query item only: no text splits into two.
        EXPECT_EQ(link->count(u'&'), 0);
        EXPECT_EQ(link->count(u'='), 1);
        const std::optional<LinkRouter::Link> parsed = LinkRouter::parseLink(*link);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->scheme, QStringLiteral("brindlex"));
        EXPECT_EQ(parsed->host, QLatin1String(c.host));
        EXPECT_EQ((*parsed).*(c.key), std::optional<QString>(text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ToolOpeningActions,
    testing::Values(
        ToolCase {openCronInspectorIntent, "OpenCronInspectorIntent", "Open Cron Inspector",
                  "Cron Expression", "Open Cron Inspector with ", "cron-inspector",
                  &LinkRouter::Link::expression},
        ToolCase {openHTMLEditorIntent, "OpenHTMLEditorIntent", "Open HTML Editor", "HTML",
                  "Open HTML Editor with ", "html", &LinkRouter::Link::input},
        ToolCase {openIPLocationIntent, "OpenIPLocationIntent", "IP Location Lookup", "IP Address",
                  "IP Location for ", "ip-location", &LinkRouter::Link::address},
        ToolCase {openJSONEditorIntent, "OpenJSONEditorIntent", "Open JSON Editor", "JSON",
                  "Open JSON Editor with ", "json", &LinkRouter::Link::input},
        ToolCase {openMarkdownEditorIntent, "OpenMarkdownEditorIntent", "Open Markdown Editor",
                  "Markdown", "Open Markdown Editor with ", "markdown", &LinkRouter::Link::input},
        ToolCase {openRegexTesterIntent, "OpenRegexTesterIntent", "Open Regex Tester",
                  "Regular Expression", "Open Regex Tester with ", "regex",
                  &LinkRouter::Link::pattern},
        ToolCase {openSVGEditorIntent, "OpenSVGEditorIntent", "Open SVG Editor", "SVG",
                  "Open SVG Editor with ", "svg", &LinkRouter::Link::input},
        ToolCase {openTextInspectorIntent, "OpenTextInspectorIntent", "Open Text Inspector", "Text",
                  "Open Text Inspector with ", "text-inspector", &LinkRouter::Link::input},
        ToolCase {openTimeInspectorIntent, "OpenTimeInspectorIntent", "Open Time Inspector",
                  "Timestamp or Date", "Open Time Inspector with ", "time-inspector",
                  &LinkRouter::Link::input},
        ToolCase {openURLEditorIntent, "OpenURLEditorIntent", "Open URL Editor", "URL",
                  "Open URL Editor with ", "url-editor", &LinkRouter::Link::url},
        ToolCase {whoisIntent, "WhoisIntent", "Domain Whois Lookup", "Domain", "Domain Whois for ",
                  "whois", &LinkRouter::Link::query}),
    caseName {});

struct DNSCase
{
    const char *name;
    const char *typeName;
    QString hostname;
    std::optional<QString> recordType; // nothing: left at its initial value
    QString expectedLink;
    DNSInspectorRequest expectedRequest;
};

class DNSActions : public testing::TestWithParam<DNSCase>
{
};

TEST_P(DNSActions, SendModeNameAndTypeToTheDNSTool)
{
    const DNSCase &c = GetParam();
    const std::optional<AppIntent> intent = AppIntents::find(QLatin1String(c.typeName));
    ASSERT_TRUE(intent);
    QStringList values = intent->initialValues();
    values[0] = c.hostname;
    if (c.recordType)
        values[1] = *c.recordType;
    const std::optional<QString> link = intent->link(values);
    EXPECT_EQ(link, std::optional<QString>(c.expectedLink));
    const std::optional<LinkRouter::Link> parsed = LinkRouter::parseLink(link.value_or(QString()));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->host, QStringLiteral("dns-inspector"));
    EXPECT_EQ(parsed->query, std::optional<QString>(c.hostname));
    EXPECT_EQ(LinkRouter::dnsRequest(*parsed->query, parsed->mode, parsed->type),
              c.expectedRequest);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, DNSActions,
    testing::Values(
        DNSCase {"lookup_keeps_all",
                 "DNSLookupIntent",
                 QStringLiteral("example.com"),
                 std::nullopt,
                 QStringLiteral("brindlex://dns-inspector?mode=lookup&query=example.com&type=All"),
                 {QStringLiteral("example.com"), DNSInspectorMode::lookup, DNSQueryScope::all}},
        DNSCase {
            "propagation_keeps_a",
            "DNSPropagationIntent",
            QStringLiteral("example.com"),
            std::nullopt,
            QStringLiteral("brindlex://dns-inspector?mode=propagation&query=example.com&type=A"),
            {QStringLiteral("example.com"), DNSInspectorMode::propagation, DNSQueryScope::a}},
        DNSCase {"lookup_mx",
                 "DNSLookupIntent",
                 QStringLiteral("mail.example"),
                 QStringLiteral("MX"),
                 QStringLiteral("brindlex://dns-inspector?mode=lookup&query=mail.example&type=MX"),
                 {QStringLiteral("mail.example"), DNSInspectorMode::lookup, DNSQueryScope::mx}},
        DNSCase {
            "propagation_txt",
            "DNSPropagationIntent",
            QStringLiteral("example.org"),
            QStringLiteral("TXT"),
            QStringLiteral("brindlex://dns-inspector?mode=propagation&query=example.org&type=TXT"),
            {QStringLiteral("example.org"), DNSInspectorMode::propagation, DNSQueryScope::txt}},
        DNSCase {
            "name_sent_unchanged",
            "DNSLookupIntent",
            QStringLiteral(" WWW.Example.COM. "),
            std::nullopt,
            QStringLiteral(
                "brindlex://dns-inspector?mode=lookup&query=%20WWW.Example.COM.%20&type=All"),
            {QStringLiteral(" WWW.Example.COM. "), DNSInspectorMode::lookup, DNSQueryScope::all}}),
    caseName {});

TEST(DNSActionTable, RecordTypeMenusAndSummaries)
{
    const QList<AppIntent> intents = dnsIntents();
    ASSERT_EQ(intents.size(), 2);
    const AppIntent &lookup = intents.at(0);
    const AppIntent &propagation = intents.at(1);
    EXPECT_EQ(lookup.title, QStringLiteral("DNS Lookup"));
    EXPECT_EQ(propagation.title, QStringLiteral("DNS Propagation Check"));
    const QStringList all = {"All", "A", "AAAA", "CNAME", "MX", "TXT", "NS", "SOA", "CAA", "PTR"};
    for (const AppIntent *intent : {&lookup, &propagation}) {
        ASSERT_EQ(intent->parameters.size(), 2);
        EXPECT_EQ(intent->parameters.at(0).title, QStringLiteral("Domain or Hostname"));
        EXPECT_EQ(intent->parameters.at(1).title, QStringLiteral("Record Type"));
    }
    EXPECT_EQ(lookup.parameters.at(1).choices, all);
    EXPECT_EQ(lookup.parameters.at(1).initialValue, QStringLiteral("All"));
    EXPECT_EQ(propagation.parameters.at(1).choices, all.mid(1));
    EXPECT_EQ(propagation.parameters.at(1).initialValue, QStringLiteral("A"));
    EXPECT_EQ(lookup.parameterSummary({QStringLiteral("example.com"), QStringLiteral("MX")}),
              QStringLiteral("Look up MX records for example.com"));
    EXPECT_EQ(propagation.parameterSummary({QStringLiteral("example.com"), QStringLiteral("A")}),
              QStringLiteral("Check propagation of A records for example.com"));
}

TEST(ActionCatalogue, NamesAreUniqueAndEveryActionDoesOneThing)
{
    QStringList commands;
    QStringList types;
    const QList<AppIntent> intents = AppIntents::all();
    for (const AppIntent &intent : intents) {
        SCOPED_TRACE(intent.typeName.toStdString());
        commands.append(intent.commandName());
        types.append(intent.typeName);
        EXPECT_NE(bool(intent.link), bool(intent.perform)) << "a link or a value, never both";
        EXPECT_TRUE(intent.parameterSummary);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"))
                        .match(intent.commandName())
                        .hasMatch());
    }
    commands.removeDuplicates();
    types.removeDuplicates();
    EXPECT_EQ(commands.size(), intents.size());
    EXPECT_EQ(types.size(), intents.size());
    EXPECT_EQ(AppIntents::find(QStringLiteral("sha-256-hash"))->typeName,
              QStringLiteral("SHA256HashIntent"));
    EXPECT_EQ(AppIntents::find(QStringLiteral("Base64DecodeIntent"))->commandName(),
              QStringLiteral("base64-decode"));
    EXPECT_FALSE(AppIntents::find(QStringLiteral("open-nothing")));
}

TEST(Shortcuts, FourPhrasesInOrderEachOpeningItsToolWithNoInputYet)
{
    const QList<AppShortcut> shortcuts = BrindlexShortcuts::appShortcuts();
    ASSERT_EQ(shortcuts.size(), 4);
    const struct
    {
        const char *type, *phrase, *title, *image, *link;
    } expected[] = {
        {"WhoisIntent", "Domain Whois lookup on Brindlex", "Domain Whois", "magnifyingglass",
         "brindlex://whois?query="},
        {"OpenIPLocationIntent", "IP Location lookup on Brindlex", "IP Location", "location",
         "brindlex://ip-location?address="},
        {"DNSLookupIntent", "DNS lookup with Brindlex", "DNS Lookup", "network",
         "brindlex://dns-inspector?mode=lookup&query=&type=All"},
        {"DNSPropagationIntent", "Check DNS propagation with Brindlex", "DNS Propagation", "globe",
         "brindlex://dns-inspector?mode=propagation&query=&type=A"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shortcuts.at(i).intentTypeName, QLatin1String(expected[i].type));
        EXPECT_EQ(shortcuts.at(i).phrase, QLatin1String(expected[i].phrase));
        EXPECT_EQ(shortcuts.at(i).shortTitle, QLatin1String(expected[i].title));
        EXPECT_EQ(shortcuts.at(i).systemImageName, QLatin1String(expected[i].image));
        EXPECT_EQ(shortcuts.at(i).link(), std::optional<QString>(QLatin1String(expected[i].link)));
    }
}

// The desktop entry's template is written by hand; it must offer exactly these shortcuts.
TEST(Shortcuts, TheDesktopEntryTemplateOffersEachAsAnAction)
{
    const QString entry = QString::fromUtf8(testing_support::readFile(
        QStringLiteral(BRINDLEX_SOURCE_DIR "/resources/desktop/com.morvatel.brindlex.desktop")));
    ASSERT_FALSE(entry.isEmpty());
    QStringList ids;
    for (const AppShortcut &shortcut : BrindlexShortcuts::appShortcuts()) {
        SCOPED_TRACE(shortcut.shortTitle.toStdString());
        ids.append(shortcut.desktopActionID);
        const QString group
            = QStringLiteral("[Desktop Action %1]\nName=%2\nIcon=%3\nExec=@BRINDLEX_EXEC@ \"%4\"\n")
                  .arg(shortcut.desktopActionID, shortcut.shortTitle, shortcut.desktopIconName,
                       shortcut.link().value_or(QString()));
        EXPECT_TRUE(entry.contains(group)) << group.toStdString();
    }
    EXPECT_TRUE(entry.contains(QStringLiteral("\nActions=") + ids.join(u';') + u';'));
    EXPECT_EQ(entry.count(QStringLiteral("[Desktop Action ")), ids.size());
}

} // namespace
