#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsPanel.h"

#include "Extensions/ViewExtensions.h"

#include "Components/ShellIcons.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Extensions/SystemColors.h"
#include "Modules/Network/WebsiteAudit/HoverURLActionCell.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditColors.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont scaled(const QFont &base, qreal factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

// A label that shortens its one line of text as it is squeezed, keeping the whole text.
class ElidedLabel final : public QLabel
{
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget *parent) : QLabel(parent), m_mode(mode)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString &text)
    {
        m_text = text;
        setText(text);
        setToolTip(text);
        updateGeometry();
        update();
    }
    [[nodiscard]] const QString &fullText() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(m_text) + 2, fontMetrics().height()};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        painter.drawText(area, int(alignment()) | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, m_mode, area.width()));
    }

private:
    Qt::TextElideMode m_mode;
    QString m_text;
};

// The grouped form of a details pane: rounded, filled a step off the pane's background, with
// hairlines between its rows. Painted from the palette, so it follows a live theme switch.
class FormSection final : public QWidget
{
public:
    explicit FormSection(QWidget *parent) : QWidget(parent)
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(12, 4, 12, 4);
        m_layout->setSpacing(0);
    }
    void addRow(QWidget *row)
    {
        if (!m_rows.isEmpty()) {
            auto *line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            line->setForegroundRole(QPalette::Midlight);
            line->setFixedHeight(1);
            m_layout->addWidget(line);
        }
        row->setContentsMargins(0, 7, 0, 7);
        m_layout->addWidget(row);
        m_rows.append(row);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(path, SystemColors::tertiarySystemFill(palette()));
        painter.setPen(SystemColors::separator(palette()));
        painter.drawPath(path);
    }

private:
    QVBoxLayout *m_layout;
    QList<QWidget *> m_rows;
};

// A hairline across a handle a little taller than it, so the divider is easy to grab. Painted
// from the palette (a style sheet here would pin the panel's palette across a theme switch).
class DividerHandle final : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), SystemColors::separator(palette()));
    }
};

class DividerSplitter final : public QSplitter
{
public:
    explicit DividerSplitter(QWidget *parent) : QSplitter(Qt::Vertical, parent) { }

protected:
    QSplitterHandle *createHandle() override { return new DividerHandle(orientation(), this); }
};

QToolButton *closeButton(const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("websiteAuditCloseDetails"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(12, 12));
    button->setIcon(
        shellIcon(QStringLiteral("xmark"), SystemColors::secondaryLabel(parent->palette())));
    button->setToolTip(help);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

WebsiteAuditFindingsPanel::WebsiteAuditFindingsPanel(WebsiteAuditView &screen,
                                                     WebsiteAuditFindingsPanelDefinition definition,
                                                     QWidget *parent)
    : QWidget(parent), m_screen(screen), m_definition(std::move(definition))
{
    setObjectName(QStringLiteral("websiteAudit") + WebsiteAuditPanels::rawValue(m_definition.panel)
                  + u"Panel");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_split = new DividerSplitter(this);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(5);
    m_split->addWidget(buildList());
    m_split->setStretchFactor(0, 1);
    layout->addWidget(m_split);

    m_filterButton->setIcon(
        shellIcon(QStringLiteral("line.3.horizontal.decrease"), SystemColors::label(palette())));
    connect(&m_screen, &WebsiteAuditView::contentChanged, this,
            &WebsiteAuditFindingsPanel::refresh);
    connect(m_table, &WebsiteAuditFindingsTable::rowSelected, this,
            [this](const std::optional<QString> &id) {
                m_definition.setSelection(id);
                refresh();
            });
    refresh();
}

QWidget *WebsiteAuditFindingsPanel::buildList()
{
    auto *list = new QWidget(this);
    list->setMinimumHeight(120);
    auto *stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QWidget(list);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(8);
    auto *heading = new QLabel(m_definition.heading, header);
    heading->setObjectName(QStringLiteral("websiteAuditPanelHeading"));
    row->addWidget(heading);
    row->addStretch(1);
    auto *summary = new ElidedLabel(Qt::ElideRight, header);
    summary->setObjectName(QStringLiteral("websiteAuditPanelSummary"));
    summary->setFont(scaled(font(), 0.92));
    summary->setForegroundRole(QPalette::PlaceholderText);
    summary->setAlignment(Qt::AlignRight);
    m_summary = summary;
    // The summary gives up its room first: it stretches into the free space and shrinks to none.
    row->addWidget(m_summary, 1000);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    m_filterButton = new QToolButton(header);
    m_filterButton->setObjectName(QStringLiteral("websiteAuditFilter"));
    m_filterButton->setAutoRaise(true);
    m_filterButton->setPopupMode(QToolButton::InstantPopup);
    m_filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filterButton->setIconSize(QSize(12, 12));
    m_filterButton->setFont(scaled(font(), 0.9));
    m_filterButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_filterMenu = new QMenu(m_filterButton);
    m_showAll = m_filterMenu->addAction(QStringLiteral("Show All"));
    connect(m_showAll, &QAction::triggered, this, [this] {
        m_definition.showAll();
        refresh();
    });
    m_filterMenu->addSeparator();
    const auto items = m_definition.filterItems();
    for (int kind = 0; kind < items.size(); ++kind) {
        QAction *action = m_filterMenu->addAction(items.at(kind).first);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, kind](bool on) {
            m_definition.setFilter(kind, on);
            refresh();
        });
        m_filterActions.append(action);
    }
    m_filterButton->setMenu(m_filterMenu);
    controls->addWidget(m_filterButton);
    m_export = m_screen.exportButton(m_definition.panel, true, header);
    controls->addWidget(m_export);
    row->addLayout(controls);
    stack->addWidget(header);
    stack->addWidget(ViewExtensions::horizontalDivider(list));

    auto *area = new QWidget(list);
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    m_table = new WebsiteAuditFindingsTable(m_definition.columns, true, area);
    m_table->setObjectName(QStringLiteral("websiteAuditFindingsTable"));
    grid->addWidget(m_table, 0, 0);
    m_empty = new CenteredMessageView(QString(), m_definition.emptySymbol, std::nullopt,
                                      SystemColors::controlBackground(palette()), nullptr, area);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(m_empty, 0, 0);
    stack->addWidget(area, 1);
    return list;
}

void WebsiteAuditFindingsPanel::refresh()
{
    const WebsiteAuditFindingsPanelDefinition &d = m_definition;
    static_cast<ElidedLabel *>(m_summary)->setFullText(d.summary());

    const bool hasFindings = d.hasFindings();
    m_filterButton->setText(d.filterTitle());
    m_filterButton->setEnabled(hasFindings);
    m_showAll->setEnabled(!d.allFiltersOn());
    const auto items = d.filterItems();
    for (int kind = 0; kind < items.size() && kind < m_filterActions.size(); ++kind) {
        m_filterActions.at(kind)->setText(items.at(kind).first);
        m_filterActions.at(kind)->setChecked(items.at(kind).second);
    }

    QList<WebsiteAuditTableRow> rows = d.rows();
    m_export->setEnabled(!rows.isEmpty());
    // An empty table always says why: nothing audited yet, nothing found, or all filtered out.
    const bool showEmpty = rows.isEmpty();
    m_table->setRows(std::move(rows));
    m_table->setSelectedID(d.selection());
    if (showEmpty)
        m_empty->titleLabel()->setText(d.emptyMessage());
    m_empty->setVisible(showEmpty);

    showDetails(d.details());
}

void WebsiteAuditFindingsPanel::showDetails(const std::optional<WebsiteAuditDetails> &details)
{
    if (details == m_shownDetails && (m_details || !details))
        return;
    const bool wasOpen = m_details;
    int listHeight = 0;
    if (m_details) {
        listHeight = m_split->sizes().value(0);
        // The close button of the old pane may be the one that brought us here.
        m_details->hide();
        m_details->setParent(nullptr);
        m_details->deleteLater();
        m_details = nullptr;
    }
    m_shownDetails = details;
    if (!details)
        return;
    m_details = buildDetails(*details);
    m_details->setMinimumHeight(m_definition.detailsMinimumHeight);
    m_details->setMaximumHeight(m_definition.detailsMaximumHeight);
    m_split->addWidget(m_details);
    m_split->setStretchFactor(1, 0);
    const int total = m_split->height() > 0 ? m_split->height() : 600;
    const int detailsHeight = wasOpen ? total - listHeight : m_definition.detailsIdealHeight;
    m_split->setSizes({std::max(0, total - detailsHeight), detailsHeight});
}

QWidget *WebsiteAuditFindingsPanel::buildDetails(const WebsiteAuditDetails &details)
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("websiteAuditDetails"));
    auto *stack = new QVBoxLayout(pane);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QWidget(pane);
    auto *block = new QVBoxLayout(header);
    block->setContentsMargins(10, 10, 10, 10);
    block->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    if (!details.openHelp.isEmpty()) {
        auto *cell
            = new HoverURLActionCell(details.address, details.openHelp, details.copyHelp, header);
        cell->setFont(scaled(font(), 0.92, QFont::Medium));
        top->addWidget(cell, 1);
    } else {
        auto *headline = new ElidedLabel(Qt::ElideMiddle, header);
        headline->setObjectName(QStringLiteral("websiteAuditDetailsTitle"));
        headline->setFont(scaled(font(), 1.0, QFont::DemiBold));
        headline->setFullText(details.address);
        headline->setToolTip(QString());
        top->addWidget(headline, 1);
    }
    QToolButton *close = closeButton(details.closeHelp, header);
    connect(close, &QToolButton::clicked, this, [this] {
        m_definition.setSelection(std::nullopt);
        refresh();
    });
    top->addWidget(close, 0, Qt::AlignVCenter);
    block->addLayout(top);
    for (const WebsiteAuditBadgeRow &badge : details.headerBadges)
        block->addWidget(
            WebsiteAuditView::coloredDetailRow(badge.label, badge.value, badge.color, header));
    stack->addWidget(header);
    stack->addWidget(ViewExtensions::horizontalDivider(pane));

    if (!details.tableColumns.isEmpty()) {
        auto *area = new QWidget(pane);
        auto *grid = new QGridLayout(area);
        grid->setContentsMargins(0, 0, 0, 0);
        auto *table = new WebsiteAuditFindingsTable(details.tableColumns, false, area);
        table->setObjectName(QStringLiteral("websiteAuditDetailsTable"));
        table->setRows(details.tableRows);
        grid->addWidget(table, 0, 0);
        if (details.tableRows.isEmpty()) {
            auto *message = new QLabel(details.emptyTableMessage, area);
            message->setObjectName(QStringLiteral("websiteAuditDetailsEmpty"));
            message->setAlignment(Qt::AlignCenter);
            message->setForegroundRole(QPalette::PlaceholderText);
            message->setAttribute(Qt::WA_TransparentForMouseEvents);
            grid->addWidget(message, 0, 0);
        }
        stack->addWidget(area, 1);
        return pane;
    }

    auto *scroll = new QScrollArea(pane);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 12);
    auto *form = new FormSection(body);
    if (details.issue) {
        auto *row = new QWidget(form);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto *label = new QLabel(QStringLiteral("Issue"), row);
        label->setObjectName(QStringLiteral("detailLabel"));
        line->addWidget(label, 0, Qt::AlignVCenter);
        line->addStretch(1);
        line->addWidget(WebsiteAuditView::coloredDetailRow(
                            details.issue->label, details.issue->value, details.issue->color, row),
                        100);
        form->addRow(row);
    }
    for (const auto &[label, value] : details.facts)
        form->addRow(WebsiteAuditView::detailsLabeledContent(label, value, form));
    bodyLayout->addWidget(form);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    stack->addWidget(scroll, 1);
    return pane;
}

void WebsiteAuditFindingsPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    m_filterButton->setIcon(
        shellIcon(QStringLiteral("line.3.horizontal.decrease"), SystemColors::label(palette())));
    // The pane's icons are tinted for the old palette: build it again.
    if (m_details) {
        const std::optional<WebsiteAuditDetails> shown = m_shownDetails;
        m_shownDetails.reset();
        showDetails(shown);
    }
}
