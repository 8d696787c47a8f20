#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditCSV.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"
#include "Modules/Network/WebsiteAudit/WebsiteLinkFilter.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <variant>

class WebsiteAuditModel;
class WebsiteCrawlerThread;
class WebsitePageChecking;

// The panel and the single issue kind an overview card opens.
struct WebsiteAuditIssueDestination
{
    std::variant<WebsiteLinkFilter, WebsiteMetadataIssue, WebsiteIndexingIssue, WebsiteImageIssue> kind;

    [[nodiscard]] WebsiteAuditPanel panel() const;
    // "links:broken", "metadata:missingTitle", ...
    [[nodiscard]] QString id() const;
    friend bool operator==(const WebsiteAuditIssueDestination &, const WebsiteAuditIssueDestination &) = default;
};

// One card of the overview's issue summary.
struct WebsiteAuditIssueSummaryItem
{
    QString title;
    QString category; // "Links", "Metadata", "Indexing" or "Images"
    WebsiteIssueSeverity severity = WebsiteIssueSeverity::warning;
    qint64 affectedCount = 1;
    WebsiteAuditIssueDestination destination;

    [[nodiscard]] QString id() const { return destination.id(); }
    friend bool operator==(const WebsiteAuditIssueSummaryItem &, const WebsiteAuditIssueSummaryItem &) = default;
};

// The website audit screen of one window without its widgets: the window's model and crawler,
// the address and options in the user defaults ("websiteAudit.<windowID>.<field>"), the
// snapshot file, and the screen-wide panel, selection and filter state the panels share.
// Main thread. Lists and counts are worked out from the model at each call.
class WebsiteAuditViewModel final : public QObject
{
    Q_OBJECT
public:
    // CHECKER is not owned; without one the screen runs its own crawler thread.
    explicit WebsiteAuditViewModel(QString windowID, WebsitePageChecking *checker = nullptr,
                                   int progressIntervalMs = 1000, QObject *parent = nullptr);
    // Stops a running crawl and saves what it found (the screen left its window).
    ~WebsiteAuditViewModel() override;

    [[nodiscard]] const QString &windowID() const { return m_windowID; }
    // The window's audit model: results, findings, status, errors.
    [[nodiscard]] WebsiteAuditModel *model() const { return m_model.get(); }

    // --- Stored per window in the user defaults.
    [[nodiscard]] QString settingsKey(const char *field) const;
    [[nodiscard]] QString input() const;
    void setInput(const QString &input);
    [[nodiscard]] QString pageLimitRawValue() const;
    // The stored limit, or oneHundred when the stored text names no case.
    [[nodiscard]] WebsiteCrawlPageLimit pageLimit() const;
    void setPageLimit(WebsiteCrawlPageLimit limit);
    [[nodiscard]] bool checkExternalLinks() const;
    void setCheckExternalLinks(bool on);
    [[nodiscard]] bool crawlSubdomains() const;
    void setCrawlSubdomains(bool on);

    // --- Screen state (never stored).
    [[nodiscard]] WebsiteAuditPanel selectedPanel() const { return m_selectedPanel; }
    void setSelectedPanel(WebsiteAuditPanel panel);
    [[nodiscard]] const std::optional<QString> &pageSelection() const { return m_pageSelection; }
    void setPageSelection(const std::optional<QString> &id);
    [[nodiscard]] const std::optional<QString> &linkSelection() const { return m_linkSelection; }
    void setLinkSelection(const std::optional<QString> &id);
    [[nodiscard]] const std::optional<QString> &metadataSelection() const { return m_metadataSelection; }
    void setMetadataSelection(const std::optional<QString> &id);
    [[nodiscard]] const std::optional<QString> &indexingSelection() const { return m_indexingSelection; }
    void setIndexingSelection(const std::optional<QString> &id);
    [[nodiscard]] const std::optional<QString> &imageSelection() const { return m_imageSelection; }
    void setImageSelection(const std::optional<QString> &id);
    [[nodiscard]] const QSet<WebsiteLinkFilter> &selectedLinkFilters() const { return m_linkFilters; }
    void setSelectedLinkFilters(const QSet<WebsiteLinkFilter> &filters);
    [[nodiscard]] const QSet<WebsiteMetadataIssue> &selectedMetadataFilters() const { return m_metadataFilters; }
    void setSelectedMetadataFilters(const QSet<WebsiteMetadataIssue> &filters);
    [[nodiscard]] const QSet<WebsiteIndexingIssue> &selectedIndexingFilters() const { return m_indexingFilters; }
    void setSelectedIndexingFilters(const QSet<WebsiteIndexingIssue> &filters);
    [[nodiscard]] const QSet<WebsiteImageIssue> &selectedImageFilters() const { return m_imageFilters; }
    void setSelectedImageFilters(const QSet<WebsiteImageIssue> &filters);
    [[nodiscard]] const std::optional<QString> &exportErrorMessage() const { return m_exportErrorMessage; }
    void setExportErrorMessage(const std::optional<QString> &message);

    [[nodiscard]] static QSet<WebsiteLinkFilter> allLinkFilters();
    [[nodiscard]] static QSet<WebsiteMetadataIssue> allMetadataFilters();
    [[nodiscard]] static QSet<WebsiteIndexingIssue> allIndexingFilters();
    [[nodiscard]] static QSet<WebsiteImageIssue> allImageFilters();

    // --- The findings each panel lists: the model's findings that pass the panel's filters.
    [[nodiscard]] QList<WebsiteLinkResult> visibleLinkFindings() const;
    [[nodiscard]] QList<WebsiteMetadataFinding> visibleMetadataFindings() const;
    [[nodiscard]] QList<WebsiteIndexingFinding> visibleIndexingFindings() const;
    [[nodiscard]] QList<WebsiteImageFinding> visibleImageFindings() const;
    // Findings of one kind, whatever the filters hold.
    [[nodiscard]] qint64 linkIssueCount(WebsiteLinkFilter filter) const;
    [[nodiscard]] qint64 metadataIssueCount(WebsiteMetadataIssue issue) const;
    [[nodiscard]] qint64 indexingIssueCount(WebsiteIndexingIssue issue) const;
    [[nodiscard]] qint64 imageIssueCount(WebsiteImageIssue issue) const;

    // --- Start and stop.
    // The Start/Stop button is pressable while crawling, else for a non-blank address.
    [[nodiscard]] bool canPressCrawlButton() const;
    // Stop while crawling; otherwise start a crawl of INPUT (as typed: the model judges it).
    void handleCrawlAction(const QString &input);
    // Back to the overview, selections cleared, all filters on, then a crawl with the stored
    // options and a save of what the start left.
    void startCheck();

    // --- Snapshot file.
    [[nodiscard]] QString snapshotURL() const;
    // Hands the model's snapshot, taken now, to the snapshot store, which writes it off the
    // main thread after any earlier request.
    void saveSnapshot();
    // Reads the snapshot in the background and shows it, unless a crawl started meanwhile.
    // Once per screen; later calls do nothing.
    void restoreSnapshot();
    // The screen left its window: stop the crawl and save once (unless the screen never held
    // results of its own). Idempotent.
    void shutDown();

    // --- Overview.
    [[nodiscard]] QList<WebsiteAuditIssueSummaryItem> overviewIssueItems() const;
    [[nodiscard]] static QList<WebsiteAuditIssueSummaryItem> sortedOverviewIssueItems(QList<WebsiteAuditIssueSummaryItem> items);
    [[nodiscard]] static int severityRank(WebsiteIssueSeverity severity);
    // "2 errors · 1 warning": kinds, not findings.
    [[nodiscard]] QString overviewIssueSummaryText() const;
    // Narrows the card's panel to its one kind, clears that panel's selection and shows it.
    void openOverviewIssue(const WebsiteAuditIssueSummaryItem &item);
    [[nodiscard]] std::optional<WebsiteCrawledPage> selectedPage() const;
    // Every occurrence of a checked link on PAGE (matched on its final address, else its
    // requested one); links needing attention first, then by destination.
    [[nodiscard]] QList<WebsitePageLinkRow> containedLinks(const WebsiteCrawledPage &page) const;

    // --- CSV export of what a panel shows.
    [[nodiscard]] std::optional<WebsiteAuditCSV::Export> csvExport(WebsiteAuditPanel panel) const;
    // Writes CONTENTS to PATH atomically; sets or clears exportErrorMessage.
    bool writeExport(const QString &path, const QString &contents);

    // Every screen-state change (panel, selection, filter, export error).
    Q_SIGNAL void stateChanged();
    // A stored value changed (address, limit, options).
    Q_SIGNAL void settingsChanged();

private:
    void onCheckingChanged();
    void validateLinkSelection();
    void validateImageSelection();
    void validateMetadataSelection();
    void validateIndexingSelection();
    void validatePageSelection();
    template<typename T>
    bool change(T &field, const T &value);

    QString m_windowID;
    std::unique_ptr<WebsiteCrawlerThread> m_crawler;
    std::unique_ptr<WebsiteAuditModel> m_model;
    WebsiteAuditPanel m_selectedPanel = WebsiteAuditPanel::overview;
    std::optional<QString> m_pageSelection, m_linkSelection, m_metadataSelection, m_indexingSelection,
        m_imageSelection;
    QSet<WebsiteLinkFilter> m_linkFilters;
    QSet<WebsiteMetadataIssue> m_metadataFilters;
    QSet<WebsiteIndexingIssue> m_indexingFilters;
    QSet<WebsiteImageIssue> m_imageFilters;
    std::optional<QString> m_exportErrorMessage;
    QTimer m_autosave;
    bool m_wasChecking = false;
    bool m_restoreRequested = false;
    bool m_shutDown = false;
    bool m_holdsResults = false; // started or restored: newer than the file
};
