#include "Registry/Module.h"

namespace {

struct ModuleInfo
{
    Module::Case value;
    const char *title;
    const char *persistenceID;
    const char *icon;
    ModuleGroup::Case group;
    Module::ViewInput input;
    const char *description;
};

using In = Module::ViewInput;
using G = ModuleGroup;

// The one table of screens, in declaration order.
constexpr std::array<ModuleInfo, Module::caseCount> kModules {{
    {Module::dashboard, "Dashboard", "dashboard", "menu", G::general, In::selection,
     "Overview of all available tools."},
    {Module::appBundleInspector, "App Bundle Inspector", "app-bundle-inspector", "unpacking",
     G::data, In::nothing,
     "Inspect macOS app metadata, architectures, code signatures, and entitlements."},
    {Module::converter, "Converter", "converter", "duplication", G::data, In::windowID,
     "Convert data between popular structured formats like JSON, YAML, XML, and more."},
    {Module::codeStatistics, "Code Statistics", "code-statistics", "code-stats", G::data,
     In::windowID, "Analyze project folders and view code statistics by language."},
    {Module::csvEditor, "CSV Editor", "csv-editor", "table", G::data, In::windowID,
     "Open and inspect CSV files in a table view."},
    {Module::encoder, "Encoder & Decoder", "encoder", "binary", G::data, In::windowID,
     "Encode and decode data with formats like Base64, URL, and more."},
    {Module::json, "JSON Editor", "json-editor", "brackets", G::data, In::windowID,
     "Format and inspect JSON data with syntax highlighting."},
    {Module::hexViewer, "Hex Viewer", "hex-viewer", "binary-file", G::data, In::nothing,
     "View files as hex with byte offsets and ASCII representation."},
    {Module::jwt, "JWT Debugger", "jwt-debugger", "jwt", G::data, In::windowID,
     "Decode, inspect, and debug JWT tokens."},
    {Module::timeInspector, "Time Inspector", "time-inspector", "timezone", G::data, In::windowID,
     "Convert timestamps to human-readable dates and vice-versa."},
    {Module::cronInspector, "Cron Inspector", "cron-inspector", "crontab", G::data, In::windowID,
     "Inspect cron expressions with readable explanations and next run dates."},
    {Module::urlEditor, "URL Editor", "url-editor", "url", G::data, In::windowID,
     "Parse URLs into editable components and query parameters."},
    {Module::dataGenerator, "Data Generator", "data-generator", "generator", G::generators,
     In::windowID, "Generate test data like UUIDs, names, emails, and more."},
    {Module::hasher, "Hasher", "hasher", "hasher", G::generators, In::windowID,
     "Create hashes using MD5, SHA1, SHA256, etc."},
    {Module::passwordGenerator, "Password Generator", "password-generator", "password",
     G::generators, In::windowID, "Generate secure passwords with customizable options."},
    {Module::regex, "Regex Tester", "regex-tester", "regex2", G::textTools, In::windowID,
     "Validate regular expressions with real-time match highlighting and replacement."},
    {Module::htmlEditor, "HTML Editor", "html-editor", "html", G::textTools, In::windowID,
     "Edit HTML files with a live preview."},
    {Module::markdown, "Markdown Editor", "markdown-editor", "markdown", G::textTools, In::windowID,
     "Write and preview Markdown with live rendering and syntax highlighting."},
    {Module::textCompare, "Text Compare", "text-compare", "compare", G::textTools, In::windowID,
     "Spot differences between two blocks of text."},
    {Module::textInspector, "Text Inspector", "text-inspector", "textruler", G::textTools,
     In::windowID,
     "Inspect text for key metrics like word count, character count, and reading time."},
    {Module::indexNow, "IndexNow", "index-now", "indexnow", G::networkTools, In::windowID,
     "Notify search engines of new or updated sitemap URLs via the IndexNow API."},
    {Module::websiteAudit, "Website Audit", "website-audit", "website-audit", G::networkTools,
     In::windowID, "Audit websites for broken links, metadata, indexing, and image issues."},
    {Module::certificateInspector, "Certificate Inspector", "certificate-inspector", "certificate",
     G::networkTools, In::windowID,
     "Inspect remote and local TLS certificates, validity, and trust."},
    {Module::dnsInspector, "DNS Inspector", "dns-inspector", "dns", G::networkTools, In::windowID,
     "Look up public DNS records for domains and hostnames."},
    {Module::ipLookup, "IP Location", "ip-location", "iplookup", G::networkTools, In::windowID,
     "Find information about an IP address."},
    {Module::networkInformation, "Network Information", "network-information", "network-info",
     G::networkTools, In::nothing,
     "View local and public IP details, DNS, gateway, and hardware address."},
    {Module::portScanner, "Port Scanner", "port-scanner", "scanner", G::networkTools, In::windowID,
     "Scan open ports on a given IP or domain."},
    {Module::speedTest, "Speed Test", "speed-test", "speed", G::networkTools, In::modelContext,
     "Measure your internet speed."},
    {Module::whois, "Whois", "whois", "whois", G::networkTools, In::windowID,
     "Look up WHOIS information for domains."},
    {Module::httpClient, "HTTP Client", "http-client", "http", G::networkTools, In::windowID,
     "Make HTTP requests and view the response."},
    {Module::base64Image, "Base64 Image", "base64-image", "base64image", G::graphicsTools,
     In::windowID, "Encode images to Base64 and decode Base64 strings to images."},
    {Module::colorInspector, "Color Inspector", "color-inspector", "picker", G::graphicsTools,
     In::nothing, "Pick and inspect colors using hex, RGB, or HSL."},
    {Module::colorPalettes, "Color Palettes", "color-palettes", "palette", G::graphicsTools,
     In::nothing, "Create and manage custom color palettes."},
    {Module::ruler, "Ruler", "ruler", "ruler", G::graphicsTools, In::windowID,
     "Measure distances on images."},
    {Module::svgEditor, "SVG Editor", "svg-editor", "vector", G::graphicsTools, In::windowID,
     "Create and edit SVG vector graphics with live preview."},
    {Module::tailwindColors, "Tailwind Colors", "tailwind-colors", "tailwind", G::graphicsTools,
     In::nothing, "Display a Tailwind CSS color palette."},
}};

constexpr bool tableIsInOrder()
{
    for (int i = 0; i < Module::caseCount; ++i) {
        if (kModules[static_cast<size_t>(i)].value != static_cast<Module::Case>(i))
            return false;
    }
    return true;
}
static_assert(tableIsInOrder(), "the module table follows the declaration order");

const ModuleInfo &info(Module module)
{
    return kModules[static_cast<size_t>(module.value())];
}

constexpr std::array<const char *, ModuleGroup::caseCount> kGroupTitles {
    "General",    "Converters",    "Data Tools", "Encoding Tools",
    "Text Tools", "Network Tools", "Generators", "Graphics Tools",
};

} // namespace

QString ModuleGroup::title() const
{
    return QString::fromLatin1(kGroupTitles[static_cast<size_t>(m_case)]);
}

const std::array<ModuleGroup, ModuleGroup::caseCount> &ModuleGroup::allCases()
{
    static const std::array<ModuleGroup, caseCount> cases = [] {
        std::array<ModuleGroup, caseCount> all {};
        for (int i = 0; i < caseCount; ++i)
            all[static_cast<size_t>(i)] = static_cast<Case>(i);
        return all;
    }();
    return cases;
}

QString Module::title() const
{
    return QString::fromUtf8(info(*this).title);
}
QString Module::persistenceID() const
{
    return QString::fromLatin1(info(*this).persistenceID);
}
QString Module::icon() const
{
    return QString::fromLatin1(info(*this).icon);
}
QString Module::description() const
{
    return QString::fromUtf8(info(*this).description);
}
ModuleGroup Module::group() const
{
    return info(*this).group;
}
Module::ViewInput Module::viewInput() const
{
    return info(*this).input;
}

bool Module::hasInspector() const
{
    return m_case == regex || m_case == colorInspector;
}

const std::array<Module, Module::caseCount> &Module::allCases()
{
    static const std::array<Module, caseCount> cases = [] {
        std::array<Module, caseCount> all {};
        for (int i = 0; i < caseCount; ++i)
            all[static_cast<size_t>(i)] = static_cast<Case>(i);
        return all;
    }();
    return cases;
}

std::span<const Module> Module::toolModules()
{
    return std::span<const Module>(allCases()).subspan(1);
}

std::optional<Module> Module::fromRawValue(const QString &raw)
{
    for (const ModuleInfo &entry : kModules) {
        if (raw == QString::fromUtf8(entry.title))
            return Module(entry.value);
    }
    return std::nullopt;
}
