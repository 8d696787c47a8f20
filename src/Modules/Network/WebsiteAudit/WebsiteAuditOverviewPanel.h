#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class ActivitySpinner;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class WebsiteAuditFindingsTable;
class WebsiteAuditView;

// One card of the issue summary: a severity dot, the kind's title and its count. Clicking it
// opens the kind's panel narrowed to that kind.
class WebsiteAuditIssueCard final : public QAbstractButton
{
    Q_OBJECT
public:
    WebsiteAuditIssueCard(WebsiteAuditIssueSummaryItem item, QWidget *parent = nullptr);

    [[nodiscard]] const WebsiteAuditIssueSummaryItem &item() const { return m_item; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QFont countFont() const;

    WebsiteAuditIssueSummaryItem m_item;
};

// The audit's first panel: the issue cards (errors first), the crawled pages, and under them
// the selected page's details with every link found on it.
class WebsiteAuditOverviewPanel final : public QWidget
{
    Q_OBJECT
public:
    WebsiteAuditOverviewPanel(WebsiteAuditView &screen, QWidget *parent = nullptr);

    // For tests and screenshots.
    [[nodiscard]] QWidget *issueSummary() const { return m_summary; }
    [[nodiscard]] QLabel *issueSummaryText() const { return m_summaryText; }
    [[nodiscard]] QList<WebsiteAuditIssueCard *> issueCards() const { return m_cards; }
    [[nodiscard]] WebsiteAuditFindingsTable *pagesTable() const { return m_pages; }
    [[nodiscard]] QPushButton *exportButton() const { return m_export; }
    [[nodiscard]] QWidget *pageDetails() const { return m_details; }
    [[nodiscard]] WebsiteAuditFindingsTable *pageLinksTable() const { return m_links; }
    [[nodiscard]] QLabel *pageLinksMessage() const { return m_linksMessage; }
    [[nodiscard]] QWidget *pageLinksProgress() const { return m_linksProgress; }
    [[nodiscard]] QToolButton *closeDetailsButton() const { return m_close; }
    [[nodiscard]] QWidget *detailRows() const { return m_detailRows; }

    // Colour of a page's status dot: green crawled, amber skipped, red failed.
    [[nodiscard]] static QColor pageStatusColor(const WebsiteCrawledPage &page);
    [[nodiscard]] static QColor issueSeverityColor(WebsiteIssueSeverity severity);
    // Colour of a link's status dot: green working, amber redirected or blocked, red otherwise.
    [[nodiscard]] static QColor linkStatusColor(const WebsiteLinkResult &result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshCards();
    void refreshPages();
    void refreshDetails();
    void positionOverlay();

    WebsiteAuditView &m_screen;
    WebsiteAuditViewModel &m_viewModel;
    QWidget *m_summary = nullptr;
    QLabel *m_summaryText = nullptr;
    QWidget *m_cardsHolder = nullptr;
    QWidget *m_summaryDivider = nullptr;
    QList<WebsiteAuditIssueCard *> m_cards;
    QList<WebsiteAuditIssueSummaryItem> m_shownItems;
    QPushButton *m_export = nullptr;
    QSplitter *m_split = nullptr;
    WebsiteAuditFindingsTable *m_pages = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_detailTitle = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_detailRows = nullptr;
    QVBoxLayout *m_detailRowsLayout = nullptr;
    QStringList m_detailRowValues;
    WebsiteAuditFindingsTable *m_links = nullptr;
    QWidget *m_linksOverlay = nullptr;
    QLabel *m_linksMessage = nullptr;
    QWidget *m_linksProgress = nullptr;
    ActivitySpinner *m_linksSpinner = nullptr;
};
