#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"

#include "Extensions/FileManagerStorage.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOrdering.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditSnapshot.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QHashFunctions>
#include <QPointer>

#include <algorithm>

WebsiteAuditPanel WebsiteAuditIssueDestination::panel() const
{
    switch (kind.index()) {
    case 0: return WebsiteAuditPanel::links;
    case 1: return WebsiteAuditPanel::metadata;
    case 2: return WebsiteAuditPanel::indexing;
    default: return WebsiteAuditPanel::images;
    }
}

QString WebsiteAuditIssueDestination::id() const
{
    if (const auto *filter = std::get_if<WebsiteLinkFilter>(&kind))
        return QStringLiteral("links:") + WebsiteLinkFilters::rawValue(*filter);
    if (const auto *issue = std::get_if<WebsiteMetadataIssue>(&kind))
        return QStringLiteral("metadata:") + WebsiteIssues::rawValue(*issue);
    if (const auto *issue = std::get_if<WebsiteIndexingIssue>(&kind))
        return QStringLiteral("indexing:") + WebsiteIssues::rawValue(*issue);
    return QStringLiteral("images:") + WebsiteIssues::rawValue(std::get<WebsiteImageIssue>(kind));
}

WebsiteAuditViewModel::WebsiteAuditViewModel(QString windowID, WebsitePageChecking *checker,
                                             int progressIntervalMs, QObject *parent)
    : QObject(parent),
      m_windowID(std::move(windowID)),
      m_linkFilters(allLinkFilters()),
      m_metadataFilters(allMetadataFilters()),
      m_indexingFilters(allIndexingFilters()),
      m_imageFilters(allImageFilters())
{
    if (!checker) {
        m_crawler = std::make_unique<WebsiteCrawlerThread>();
        checker = m_crawler->checker();
    }
    m_model = std::make_unique<WebsiteAuditModel>(checker, progressIntervalMs);

    m_autosave.setInterval(10'000);
    connect(&m_autosave, &QTimer::timeout, this, [this] {
        if (m_model->isChecking())
            saveSnapshot();
    });

    WebsiteAuditModel *model = m_model.get();
    connect(model, &WebsiteAuditModel::isCheckingChanged, this, &WebsiteAuditViewModel::onCheckingChanged);
    connect(model, &WebsiteAuditModel::resultsChanged, this, &WebsiteAuditViewModel::validateLinkSelection);
    connect(model, &WebsiteAuditModel::imageResultsChanged, this, &WebsiteAuditViewModel::validateImageSelection);
    connect(model, &WebsiteAuditModel::crawledPagesChanged, this, [this] {
        validatePageSelection();
        validateMetadataSelection();
        validateIndexingSelection();
        validateImageSelection();
    });
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(QStringLiteral("websiteAudit.") + m_windowID + u'.'))
            Q_EMIT settingsChanged();
    });
}

WebsiteAuditViewModel::~WebsiteAuditViewModel()
{
    shutDown();
}

template<typename T>
bool WebsiteAuditViewModel::change(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT stateChanged();
    return true;
}

// --- Stored values

QString WebsiteAuditViewModel::settingsKey(const char *field) const
{
    return QStringLiteral("websiteAudit.") + m_windowID + u'.' + QLatin1String(field);
}

QString WebsiteAuditViewModel::input() const
{
    return UserDefaults::standard().string(settingsKey("input")).value_or(QString());
}

void WebsiteAuditViewModel::setInput(const QString &input)
{
    if (input != this->input())
        UserDefaults::standard().setString(settingsKey("input"), input);
}

QString WebsiteAuditViewModel::pageLimitRawValue() const
{
    return UserDefaults::standard().string(settingsKey("pageLimit")).value_or(QStringLiteral("oneHundred"));
}

WebsiteCrawlPageLimit WebsiteAuditViewModel::pageLimit() const
{
    return WebsiteCrawlPageLimits::fromRawValue(pageLimitRawValue()).value_or(WebsiteCrawlPageLimit::oneHundred);
}

void WebsiteAuditViewModel::setPageLimit(WebsiteCrawlPageLimit limit)
{
    UserDefaults::standard().setString(settingsKey("pageLimit"), WebsiteCrawlPageLimits::rawValue(limit));
}

bool WebsiteAuditViewModel::checkExternalLinks() const
{
    return UserDefaults::standard().boolValue(settingsKey("checkExternalLinks"), true);
}

void WebsiteAuditViewModel::setCheckExternalLinks(bool on)
{
    UserDefaults::standard().setBool(settingsKey("checkExternalLinks"), on);
}

bool WebsiteAuditViewModel::crawlSubdomains() const
{
    return UserDefaults::standard().boolValue(settingsKey("crawlSubdomains"), false);
}

void WebsiteAuditViewModel::setCrawlSubdomains(bool on)
{
    UserDefaults::standard().setBool(settingsKey("crawlSubdomains"), on);
}

// --- Screen state

void WebsiteAuditViewModel::setSelectedPanel(WebsiteAuditPanel panel) { change(m_selectedPanel, panel); }
void WebsiteAuditViewModel::setPageSelection(const std::optional<QString> &id) { change(m_pageSelection, id); }
void WebsiteAuditViewModel::setLinkSelection(const std::optional<QString> &id) { change(m_linkSelection, id); }
void WebsiteAuditViewModel::setMetadataSelection(const std::optional<QString> &id) { change(m_metadataSelection, id); }
void WebsiteAuditViewModel::setIndexingSelection(const std::optional<QString> &id) { change(m_indexingSelection, id); }
void WebsiteAuditViewModel::setImageSelection(const std::optional<QString> &id) { change(m_imageSelection, id); }

void WebsiteAuditViewModel::setSelectedLinkFilters(const QSet<WebsiteLinkFilter> &filters)
{
    if (change(m_linkFilters, filters))
        validateLinkSelection();
}

void WebsiteAuditViewModel::setSelectedMetadataFilters(const QSet<WebsiteMetadataIssue> &filters)
{
    if (change(m_metadataFilters, filters))
        validateMetadataSelection();
}

void WebsiteAuditViewModel::setSelectedIndexingFilters(const QSet<WebsiteIndexingIssue> &filters)
{
    if (change(m_indexingFilters, filters))
        validateIndexingSelection();
}

void WebsiteAuditViewModel::setSelectedImageFilters(const QSet<WebsiteImageIssue> &filters)
{
    if (change(m_imageFilters, filters))
        validateImageSelection();
}

void WebsiteAuditViewModel::setExportErrorMessage(const std::optional<QString> &message)
{
    change(m_exportErrorMessage, message);
}

QSet<WebsiteLinkFilter> WebsiteAuditViewModel::allLinkFilters()
{
    return {std::begin(WebsiteLinkFilters::allCases), std::end(WebsiteLinkFilters::allCases)};
}

QSet<WebsiteMetadataIssue> WebsiteAuditViewModel::allMetadataFilters()
{
    const auto all = WebsiteIssues::allMetadataIssues();
    return {all.begin(), all.end()};
}

QSet<WebsiteIndexingIssue> WebsiteAuditViewModel::allIndexingFilters()
{
    const auto all = WebsiteIssues::allIndexingIssues();
    return {all.begin(), all.end()};
}

QSet<WebsiteImageIssue> WebsiteAuditViewModel::allImageFilters()
{
    const auto all = WebsiteIssues::allImageIssues();
    return {all.begin(), all.end()};
}

// --- Keeping selections valid: a selection whose row is no longer listed is cleared.

namespace {

template<typename List>
bool lists(const List &list, const QString &id)
{
    return std::any_of(list.begin(), list.end(), [&](const auto &row) { return row.id() == id; });
}

} // namespace

void WebsiteAuditViewModel::validateLinkSelection()
{
    if (m_linkSelection && !lists(visibleLinkFindings(), *m_linkSelection))
        setLinkSelection(std::nullopt);
}

void WebsiteAuditViewModel::validateImageSelection()
{
    if (m_imageSelection && !lists(visibleImageFindings(), *m_imageSelection))
        setImageSelection(std::nullopt);
}

void WebsiteAuditViewModel::validateMetadataSelection()
{
    if (m_metadataSelection && !lists(visibleMetadataFindings(), *m_metadataSelection))
        setMetadataSelection(std::nullopt);
}

void WebsiteAuditViewModel::validateIndexingSelection()
{
    if (m_indexingSelection && !lists(visibleIndexingFindings(), *m_indexingSelection))
        setIndexingSelection(std::nullopt);
}

void WebsiteAuditViewModel::validatePageSelection()
{
    if (m_pageSelection && !lists(m_model->crawledPages(), *m_pageSelection))
        setPageSelection(std::nullopt);
}

// --- Visible findings and counts

QList<WebsiteLinkResult> WebsiteAuditViewModel::visibleLinkFindings() const
{
    QList<WebsiteLinkResult> visible;
    for (const WebsiteLinkResult &result : m_model->linkFindings()) {
        const auto category = WebsiteLinkFilters::category(result);
        if (category && m_linkFilters.contains(*category))
            visible.append(result);
    }
    return visible;
}

namespace {

template<typename Finding, typename Issue>
QList<Finding> filtered(const QList<Finding> &findings, const QSet<Issue> &filters)
{
    QList<Finding> visible;
    for (const Finding &finding : findings)
        if (filters.contains(finding.issue))
            visible.append(finding);
    return visible;
}

template<typename Finding, typename Issue>
qint64 countOf(const QList<Finding> &findings, Issue issue)
{
    return std::count_if(findings.begin(), findings.end(), [&](const Finding &f) { return f.issue == issue; });
}

} // namespace

QList<WebsiteMetadataFinding> WebsiteAuditViewModel::visibleMetadataFindings() const
{
    return filtered(m_model->metadataFindings(), m_metadataFilters);
}

QList<WebsiteIndexingFinding> WebsiteAuditViewModel::visibleIndexingFindings() const
{
    return filtered(m_model->indexingFindings(), m_indexingFilters);
}

QList<WebsiteImageFinding> WebsiteAuditViewModel::visibleImageFindings() const
{
    return filtered(m_model->imageFindings(), m_imageFilters);
}

qint64 WebsiteAuditViewModel::linkIssueCount(WebsiteLinkFilter filter) const
{
    const QList<WebsiteLinkResult> findings = m_model->linkFindings();
    return std::count_if(findings.begin(), findings.end(),
                         [&](const WebsiteLinkResult &r) { return WebsiteLinkFilters::category(r) == filter; });
}

qint64 WebsiteAuditViewModel::metadataIssueCount(WebsiteMetadataIssue issue) const
{
    return countOf(m_model->metadataFindings(), issue);
}

qint64 WebsiteAuditViewModel::indexingIssueCount(WebsiteIndexingIssue issue) const
{
    return countOf(m_model->indexingFindings(), issue);
}

qint64 WebsiteAuditViewModel::imageIssueCount(WebsiteImageIssue issue) const
{
    return countOf(m_model->imageFindings(), issue);
}

// --- Start and stop

bool WebsiteAuditViewModel::canPressCrawlButton() const
{
    return m_model->isChecking() || !input().trimmed().isEmpty();
}

void WebsiteAuditViewModel::handleCrawlAction(const QString &input)
{
    if (m_model->isChecking()) {
        m_model->cancel();
        return;
    }
    m_model->setInput(input);
    startCheck();
}

void WebsiteAuditViewModel::startCheck()
{
    setSelectedPanel(WebsiteAuditPanel::overview);
    setPageSelection(std::nullopt);
    setLinkSelection(std::nullopt);
    setMetadataSelection(std::nullopt);
    setIndexingSelection(std::nullopt);
    setImageSelection(std::nullopt);
    change(m_linkFilters, allLinkFilters());
    change(m_metadataFilters, allMetadataFilters());
    change(m_indexingFilters, allIndexingFilters());
    change(m_imageFilters, allImageFilters());
    m_holdsResults = true;
    m_model->start({pageLimit(), checkExternalLinks(), crawlSubdomains()});
    // On the next turn, so the file holds what the start left: cleared results, or cleared
    // results and the rejection.
    QTimer::singleShot(0, this, [this] { saveSnapshot(); });
}

void WebsiteAuditViewModel::onCheckingChanged()
{
    const bool checking = m_model->isChecking();
    m_autosave.stop();
    if (checking)
        m_autosave.start();
    if (m_wasChecking && !checking && !m_shutDown)
        QTimer::singleShot(0, this, [this] { saveSnapshot(); });
    m_wasChecking = checking;
}

// --- Snapshot file

QString WebsiteAuditViewModel::snapshotURL() const
{
    return FileManager::storageURL(WebsiteAuditSnapshotStore::fileName(m_windowID));
}

void WebsiteAuditViewModel::saveSnapshot()
{
    WebsiteAuditSnapshotStore::shared().save(m_model->snapshot(), snapshotURL());
}

void WebsiteAuditViewModel::restoreSnapshot()
{
    if (m_restoreRequested)
        return;
    m_restoreRequested = true;
    // A crawl started before the read comes back has moved the model on; the ticket tells.
    const quint64 ticket = m_model->restoreTicket();
    WebsiteAuditSnapshotStore::shared().load(snapshotURL(), this,
                                             [this, ticket](std::optional<WebsiteAuditSnapshot> snapshot) {
                                                 if (!snapshot || ticket != m_model->restoreTicket())
                                                     return;
                                                 m_model->restore(*snapshot, ticket);
                                                 m_holdsResults = true;
                                             });
}

void WebsiteAuditViewModel::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_autosave.stop();
    m_model->cancel();
    // A screen that neither started nor got its restore back holds nothing newer than the file;
    // saving its empty model would wipe the window's last results.
    if (m_holdsResults)
        WebsiteAuditSnapshotStore::shared().save(m_model->snapshot(), snapshotURL());
}

// --- Overview

QList<WebsiteAuditIssueSummaryItem> WebsiteAuditViewModel::overviewIssueItems() const
{
    QList<WebsiteAuditIssueSummaryItem> items;
    const auto add = [&items](QString title, const char *category, WebsiteIssueSeverity severity, qint64 count,
                              WebsiteAuditIssueDestination destination) {
        if (count > 0)
            items.append({std::move(title), QString::fromLatin1(category), severity, count, std::move(destination)});
    };
    for (WebsiteLinkFilter filter : WebsiteLinkFilters::allCases)
        add(WebsiteLinkFilters::overviewTitle(filter), "Links", WebsiteLinkFilters::severity(filter),
            linkIssueCount(filter), {filter});
    for (WebsiteMetadataIssue issue : WebsiteIssues::allMetadataIssues())
        add(WebsiteIssues::overviewTitle(issue), "Metadata", WebsiteIssues::severity(issue),
            metadataIssueCount(issue), {issue});
    for (WebsiteIndexingIssue issue : WebsiteIssues::allIndexingIssues())
        add(WebsiteIssues::overviewTitle(issue), "Indexing", WebsiteIssues::severity(issue),
            indexingIssueCount(issue), {issue});
    for (WebsiteImageIssue issue : WebsiteIssues::allImageIssues())
        add(WebsiteIssues::title(issue), "Images", WebsiteIssues::severity(issue), imageIssueCount(issue), {issue});
    return sortedOverviewIssueItems(std::move(items));
}

int WebsiteAuditViewModel::severityRank(WebsiteIssueSeverity severity)
{
    return severity == WebsiteIssueSeverity::error ? 0 : 1;
}

QList<WebsiteAuditIssueSummaryItem> WebsiteAuditViewModel::sortedOverviewIssueItems(QList<WebsiteAuditIssueSummaryItem> items)
{
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        const int ra = severityRank(a.severity), rb = severityRank(b.severity);
        if (ra != rb)
            return ra < rb;
        if (a.category != b.category)
            return WebsiteAuditOrdering::compare(a.category, b.category) < 0;
        return WebsiteAuditOrdering::compare(a.title, b.title) < 0;
    });
    return items;
}

QString WebsiteAuditViewModel::overviewIssueSummaryText() const
{
    qint64 errors = 0, warnings = 0;
    for (const auto &item : overviewIssueItems())
        ++(item.severity == WebsiteIssueSeverity::error ? errors : warnings);
    return QStringLiteral("%1 error%2 \u00b7 %3 warning%4")
        .arg(errors)
        .arg(errors == 1 ? QString() : QStringLiteral("s"))
        .arg(warnings)
        .arg(warnings == 1 ? QString() : QStringLiteral("s"));
}

void WebsiteAuditViewModel::openOverviewIssue(const WebsiteAuditIssueSummaryItem &item)
{
    const auto &kind = item.destination.kind;
    if (const auto *filter = std::get_if<WebsiteLinkFilter>(&kind)) {
        setSelectedLinkFilters({*filter});
        setLinkSelection(std::nullopt);
    } else if (const auto *issue = std::get_if<WebsiteMetadataIssue>(&kind)) {
        setSelectedMetadataFilters({*issue});
        setMetadataSelection(std::nullopt);
    } else if (const auto *issue = std::get_if<WebsiteIndexingIssue>(&kind)) {
        setSelectedIndexingFilters({*issue});
        setIndexingSelection(std::nullopt);
    } else {
        setSelectedImageFilters({std::get<WebsiteImageIssue>(kind)});
        setImageSelection(std::nullopt);
    }
    setSelectedPanel(item.destination.panel());
}

std::optional<WebsiteCrawledPage> WebsiteAuditViewModel::selectedPage() const
{
    if (!m_pageSelection)
        return std::nullopt;
    for (const WebsiteCrawledPage &page : m_model->crawledPages())
        if (page.id() == *m_pageSelection)
            return page;
    return std::nullopt;
}

QList<WebsitePageLinkRow> WebsiteAuditViewModel::containedLinks(const WebsiteCrawledPage &page) const
{
    const QString address = page.finalURL.value_or(page.requestedURL);
    struct Keyed
    {
        WebsitePageLinkRow row;
        QByteArray key;
    };
    QList<Keyed> rows;
    for (const WebsiteLinkResult &result : m_model->results())
        for (const WebsiteLinkOccurrence &occurrence : result.occurrences)
            if (occurrence.sourceURL == address)
                rows.append(Keyed{WebsitePageLinkRow{result, occurrence}, QByteArray()});
    for (Keyed &keyed : rows)
        keyed.key = WebsiteAuditOrdering::sortKey(keyed.row.result.destinationURL);
    std::stable_sort(rows.begin(), rows.end(), [](const Keyed &a, const Keyed &b) {
        const bool attentionA = a.row.result.requiresAttention(), attentionB = b.row.result.requiresAttention();
        if (attentionA != attentionB)
            return attentionA;
        return a.key < b.key;
    });
    QList<WebsitePageLinkRow> out;
    out.reserve(rows.size());
    for (Keyed &keyed : rows)
        out.append(std::move(keyed.row));
    return out;
}

// --- CSV export

std::optional<WebsiteAuditCSV::Export> WebsiteAuditViewModel::csvExport(WebsiteAuditPanel panel) const
{
    const QString &input = m_model->input();
    const QList<WebsiteCrawledPage> &pages = m_model->crawledPages();
    switch (panel) {
    case WebsiteAuditPanel::overview: return WebsiteAuditCSV::overview(input, pages);
    case WebsiteAuditPanel::links: return WebsiteAuditCSV::links(input, pages, visibleLinkFindings());
    case WebsiteAuditPanel::metadata: return WebsiteAuditCSV::metadata(input, pages, visibleMetadataFindings());
    case WebsiteAuditPanel::indexing: return WebsiteAuditCSV::indexing(input, pages, visibleIndexingFindings());
    case WebsiteAuditPanel::images: break;
    }
    return WebsiteAuditCSV::images(input, pages, visibleImageFindings());
}

bool WebsiteAuditViewModel::writeExport(const QString &path, const QString &contents)
{
    if (const auto error = AtomicFile::writeText(path, contents)) {
        setExportErrorMessage(error->description);
        return false;
    }
    setExportErrorMessage(std::nullopt);
    return true;
}
