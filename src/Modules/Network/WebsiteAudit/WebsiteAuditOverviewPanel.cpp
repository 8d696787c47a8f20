#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanelText.h"

#include "Extensions/ViewExtensions.h"

#include "Components/FlowLayout.h"
#include "Components/PaletteIcons.h"
#include "Components/ViewKit/ActivitySpinner.h"
#include "Extensions/SystemColors.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditColors.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsTable.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont calloutFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.92);
    return font;
}

} // namespace

// --- Card

WebsiteAuditIssueCard::WebsiteAuditIssueCard(WebsiteAuditIssueSummaryItem item, QWidget *parent)
    : QAbstractButton(parent), m_item(std::move(item))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(tr("View %1 in %2.").arg(m_item.title.toLower(), m_item.category));
    setAccessibleName(m_item.title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont WebsiteAuditIssueCard::titleFont() const
{
    return calloutFont(font());
}

QFont WebsiteAuditIssueCard::countFont() const
{
    QFont font = calloutFont(this->font());
    font.setWeight(QFont::Medium);
    return font;
}

QSize WebsiteAuditIssueCard::sizeHint() const
{
    const QFontMetrics title(titleFont()), count(countFont());
    const int width = 10 + 8 + 5 + title.horizontalAdvance(m_item.title) + 10
        + count.horizontalAdvance(QString::number(m_item.affectedCount)) + 10;
    const int height = 6 + std::max({8, title.height(), count.height()}) + 6;
    return {width, height};
}

void WebsiteAuditIssueCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = SystemColors::label(palette());
    fill.setAlphaF(isDown() ? 0.16f : underMouse() ? 0.12f : 0.08f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, fill);

    const QFontMetrics title(titleFont());
    qreal x = 10;
    const qreal centre = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(WebsiteAuditOverviewPanel::issueSeverityColor(m_item.severity));
    painter.drawEllipse(QRectF(x, centre - 4, 8, 8));
    x += 8 + 5;
    painter.setPen(SystemColors::label(palette()));
    painter.setFont(titleFont());
    const int titleWidth = title.horizontalAdvance(m_item.title);
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_item.title);
    x += titleWidth + 10;
    painter.setFont(countFont());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::number(m_item.affectedCount));
    if (hasFocus()) {
        painter.setPen(QPen(SystemColors::accent(palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
}

// --- Panel

WebsiteAuditOverviewPanel::WebsiteAuditOverviewPanel(WebsiteAuditView &screen, QWidget *parent)
    : QWidget(parent), m_screen(screen), m_viewModel(*screen.viewModel())
{
    setObjectName(QStringLiteral("websiteAuditOverview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_summary = new QWidget(this);
    auto *summary = new QVBoxLayout(m_summary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(0);
    auto *summaryHeader = new QHBoxLayout;
    summaryHeader->setContentsMargins(6, 6, 6, 6);
    summaryHeader->addWidget(new QLabel(QStringLiteral("Issues"), m_summary));
    summaryHeader->addStretch(1);
    m_summaryText = new QLabel(m_summary);
    m_summaryText->setObjectName(QStringLiteral("websiteAuditIssueSummaryText"));
    QFont digits = calloutFont(font());
    m_summaryText->setFont(digits);
    m_summaryText->setForegroundRole(QPalette::PlaceholderText);
    summaryHeader->addWidget(m_summaryText);
    summary->addLayout(summaryHeader);
    summary->addWidget(ViewExtensions::horizontalDivider(m_summary));
    m_cardsHolder = new QWidget(m_summary);
    auto *flow = new FlowLayout(6, 6, m_cardsHolder);
    flow->setContentsMargins(10, 10, 10, 10);
    summary->addWidget(m_cardsHolder);
    layout->addWidget(m_summary);
    m_summaryDivider = ViewExtensions::horizontalDivider(this);
    layout->addWidget(m_summaryDivider);

    auto *pagesHeader = new QHBoxLayout;
    pagesHeader->setContentsMargins(6, 6, 6, 6);
    pagesHeader->addWidget(new QLabel(QStringLiteral("Crawled Pages"), this));
    pagesHeader->addStretch(1);
    m_export = screen.exportButton(WebsiteAuditPanel::overview, true, this);
    pagesHeader->addWidget(m_export);
    layout->addLayout(pagesHeader);
    layout->addWidget(ViewExtensions::horizontalDivider(this));

    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(2);
    // One live address cell, under the pointer, however many pages the crawl lists.
    m_pages = new WebsiteAuditFindingsTable(
        {
            {QStringLiteral("Status"), 80, 110, 160, Qt::ElideRight, {}, {}},
            {QStringLiteral("URL"), 0, 0, 0, Qt::ElideMiddle, QStringLiteral("Open page."),
             QStringLiteral("Copy page URL.")},
            {QStringLiteral("HTTP"), 50, 65, 100, Qt::ElideRight, {}, {}},
            {QStringLiteral("Links Found"), 70, 90, 130, Qt::ElideRight, {}, {}},
        },
        true, m_split);
    m_pages->setObjectName(QStringLiteral("websiteAuditPagesTable"));
    m_split->addWidget(m_pages);

    m_details = new QWidget(m_split);
    m_details->setObjectName(QStringLiteral("websiteAuditPageDetails"));
    m_details->setMinimumHeight(220);
    m_details->setMaximumHeight(420);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(0);
    auto *headerBlock = new QVBoxLayout;
    headerBlock->setContentsMargins(10, 10, 10, 10);
    headerBlock->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    m_detailTitle = new QLabel(m_details);
    m_detailTitle->setTextFormat(Qt::PlainText);
    m_detailTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    m_detailTitle->setFont(headline);
    titleRow->addWidget(m_detailTitle, 1);
    m_close = new QToolButton(m_details);
    m_close->setObjectName(QStringLiteral("websiteAuditClosePageDetails"));
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(12, 12));
    m_close->setToolTip(QStringLiteral("Close page details."));
    PaletteIcons::follow(m_close, QStringLiteral("xmark"), QPalette::PlaceholderText);
    titleRow->addWidget(m_close);
    headerBlock->addLayout(titleRow);
    m_detailRows = new QWidget(m_details);
    m_detailRowsLayout = new QVBoxLayout(m_detailRows);
    m_detailRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_detailRowsLayout->setSpacing(6);
    headerBlock->addWidget(m_detailRows);
    details->addLayout(headerBlock);
    details->addWidget(ViewExtensions::horizontalDivider(m_details));
    m_links = new WebsiteAuditFindingsTable(
        {
            {QStringLiteral("Status"), 80, 105, 150, Qt::ElideRight, {}, {}},
            {QStringLiteral("URL"), 0, 0, 0, Qt::ElideMiddle, QStringLiteral("Open link."),
             QStringLiteral("Copy link URL.")},
            {QStringLiteral("Anchor"), 80, 140, 260, Qt::ElideRight, {}, {}},
            {QStringLiteral("Type"), 60, 85, 120, Qt::ElideRight, {}, {}},
        },
        false, m_details);
    m_links->setObjectName(QStringLiteral("websiteAuditPageLinksTable"));
    m_links->setFocusPolicy(Qt::NoFocus);
    details->addWidget(m_links, 1);

    // The empty-state text, centred over the links table.
    m_linksOverlay = new QWidget(m_links);
    m_linksOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *overlay = new QVBoxLayout(m_linksOverlay);
    overlay->setSpacing(8);
    overlay->addStretch(1);
    m_linksProgress = new QWidget(m_linksOverlay);
    auto *progress = new QVBoxLayout(m_linksProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    m_linksSpinner = new ActivitySpinner(16, m_linksProgress);
    progress->addWidget(m_linksSpinner, 0, Qt::AlignHCenter);
    overlay->addWidget(m_linksProgress, 0, Qt::AlignHCenter);
    m_linksMessage = new QLabel(m_linksOverlay);
    m_linksMessage->setObjectName(QStringLiteral("websiteAuditPageLinksMessage"));
    m_linksMessage->setForegroundRole(QPalette::PlaceholderText);
    m_linksMessage->setAlignment(Qt::AlignCenter);
    m_linksMessage->setWordWrap(true);
    overlay->addWidget(m_linksMessage);
    overlay->addStretch(1);
    m_links->installEventFilter(this);
    m_split->addWidget(m_details);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    m_split->setSizes({400, 300});
    layout->addWidget(m_split, 1);

    connect(m_pages, &WebsiteAuditFindingsTable::rowSelected, this,
            [this](const std::optional<QString> &id) { m_viewModel.setPageSelection(id); });
    connect(m_close, &QToolButton::clicked, this, [this] { m_viewModel.setPageSelection(std::nullopt); });
    connect(&m_screen, &WebsiteAuditView::contentChanged, this, &WebsiteAuditOverviewPanel::refresh);
    refresh();
}

QColor WebsiteAuditOverviewPanel::pageStatusColor(const WebsiteCrawledPage &page)
{
    switch (page.state) {
    case WebsiteCrawledPageState::crawled: return SystemColors::systemGreen();
    case WebsiteCrawledPageState::skipped: return WebsiteAuditColors::warning();
    case WebsiteCrawledPageState::failed: break;
    }
    return WebsiteAuditColors::error();
}

QColor WebsiteAuditOverviewPanel::issueSeverityColor(WebsiteIssueSeverity severity)
{
    return severity == WebsiteIssueSeverity::error ? WebsiteAuditColors::error() : WebsiteAuditColors::warning();
}

QColor WebsiteAuditOverviewPanel::linkStatusColor(const WebsiteLinkResult &result)
{
    switch (result.state) {
    case WebsiteLinkState::working: return SystemColors::systemGreen();
    case WebsiteLinkState::redirected:
    case WebsiteLinkState::blocked: return WebsiteAuditColors::warning();
    default: return WebsiteAuditColors::error();
    }
}

void WebsiteAuditOverviewPanel::refresh()
{
    refreshCards();
    refreshPages();
    refreshDetails();
}

void WebsiteAuditOverviewPanel::refreshCards()
{
    const QList<WebsiteAuditIssueSummaryItem> items = m_viewModel.overviewIssueItems();
    m_summary->setVisible(!items.isEmpty());
    m_summaryDivider->setVisible(!items.isEmpty());
    m_summaryText->setText(m_viewModel.overviewIssueSummaryText());
    if (items == m_shownItems)
        return;
    m_shownItems = items;
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const WebsiteAuditIssueSummaryItem &item : items) {
        auto *card = new WebsiteAuditIssueCard(item, m_cardsHolder);
        card->setObjectName(item.id());
        connect(card, &QAbstractButton::clicked, this, [this, item] { m_viewModel.openOverviewIssue(item); });
        m_cardsHolder->layout()->addWidget(card);
        m_cards.append(card);
    }
}

void WebsiteAuditOverviewPanel::refreshPages()
{
    const QList<WebsiteCrawledPage> &pages = m_viewModel.model()->crawledPages();
    m_export->setEnabled(!pages.isEmpty());
    QList<WebsiteAuditTableRow> rows;
    rows.reserve(pages.size());
    for (const WebsiteCrawledPage &page : pages) {
        rows.append({page.id(),
                     {{page.statusText(), {}, pageStatusColor(page)},
                      {page.requestedURL, {}, std::nullopt},
                      {WebsiteAuditPanelText::numberText(page.statusCode), {}, std::nullopt},
                      {WebsiteAuditPanelText::numberText(page.linksFound), {}, std::nullopt}}});
    }
    m_pages->setRows(std::move(rows));
    m_pages->setSelectedID(m_viewModel.pageSelection());
}

void WebsiteAuditOverviewPanel::refreshDetails()
{
    const std::optional<WebsiteCrawledPage> page = m_viewModel.selectedPage();
    m_details->setVisible(page.has_value());
    if (!page)
        return;
    m_detailTitle->setText(page->requestedURL);
    m_detailTitle->setToolTip(page->requestedURL);

    QStringList rowValues;
    if (page->finalURL)
        rowValues << QStringLiteral("Final URL") << *page->finalURL;
    if (page->errorDescription)
        rowValues << QStringLiteral("Details") << *page->errorDescription;
    if (rowValues != m_detailRowValues) {
        m_detailRowValues = rowValues;
        while (QLayoutItem *item = m_detailRowsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (qsizetype i = 0; i + 1 < rowValues.size(); i += 2)
            m_detailRowsLayout->addWidget(WebsiteAuditView::detailRow(rowValues[i], rowValues[i + 1], m_detailRows));
        m_detailRows->setVisible(!rowValues.isEmpty());
    }

    const QList<WebsitePageLinkRow> rows = m_viewModel.containedLinks(*page);
    QList<WebsiteAuditTableRow> shown;
    shown.reserve(rows.size());
    for (const WebsitePageLinkRow &link : rows) {
        const QString &anchor = link.occurrence.anchorText;
        shown.append({QString::number(shown.size()),
                      {{link.result.statusText(), {}, linkStatusColor(link.result)},
                       {link.result.destinationURL, {}, std::nullopt},
                       {anchor.isEmpty() ? WebsiteAuditPanelText::absent() : anchor, anchor, std::nullopt},
                       {link.result.kind == WebsiteLinkKind::external ? QStringLiteral("External")
                                                                      : QStringLiteral("Internal"),
                        {}, std::nullopt}}});
    }
    m_links->setRows(std::move(shown));

    const WebsiteAuditModel *audit = m_viewModel.model();
    const bool checking = rows.isEmpty() && audit->isChecking() && audit->currentPageURL() == page->requestedURL;
    m_linksOverlay->setVisible(rows.isEmpty());
    m_linksProgress->setVisible(checking);
    m_linksSpinner->setSpinning(checking);
    if (checking)
        m_linksMessage->setText(QStringLiteral("Checking links\u2026"));
    else if (page->state == WebsiteCrawledPageState::crawled)
        m_linksMessage->setText(QStringLiteral("No HTTP or HTTPS links were found on this page."));
    else
        m_linksMessage->setText(QStringLiteral("No links were extracted from this page."));
    positionOverlay();
}

void WebsiteAuditOverviewPanel::positionOverlay()
{
    m_linksOverlay->setGeometry(m_links->viewport()->geometry());
    m_linksOverlay->raise();
}

bool WebsiteAuditOverviewPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_links && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        positionOverlay();
    return QWidget::eventFilter(watched, event);
}
