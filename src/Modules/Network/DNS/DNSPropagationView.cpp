#include "Modules/Network/DNS/DNSPropagationView.h"

#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/WorldMap/RobinsonProjection.h"
#include "Components/WorldMap/RobinsonWorldMapView.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Network/DNS/DNSView.h"
#include "Platform/IconProvider.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Names, places, answers and errors come from the network: never rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFont captionFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(std::max(7.0, base.pointSizeF() - 1.5));
    return f;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    label->setPalette(p);
}

// A one-pixel line in the desktop's separator colour.
class Divider final : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), SystemColors::separator(palette()));
    }
};

QWidget *divider(QWidget *parent)
{
    return new Divider(parent);
}

// The map pane keeps the world's proportion: it asks for the height its width needs.
class MapPane final : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int w) const override
    {
        return int(std::ceil(w / RobinsonProjection::aspectRatio));
    }
};

// The inspector builds this half through its seam; the shared name follows both ways.
const bool registeredWithInspector = DNSInspectorView::registerPropagationView(
    [](const QString &windowID, DNSHostnameBinding *hostname, QWidget *parent) -> QWidget * {
        auto *view = new DNSPropagationView(windowID, hostname->value(), parent);
        QObject::connect(view, &DNSPropagationView::hostnameChanged, hostname,
                         [hostname](const QString &text) {
                             if (hostname->value() != text)
                                 hostname->setValue(text);
                         });
        QObject::connect(hostname, &DNSHostnameBinding::changed, view, &DNSPropagationView::setHostname);
        return view;
    });

} // namespace

// ---- row

DNSPropagationResultRow::DNSPropagationResultRow(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(8);

    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    m_statusSlot = new QStackedWidget(this);
    m_statusSlot->setFixedSize(18, 18);
    m_statusIcon = plainLabel(m_statusSlot);
    m_statusIcon->setAlignment(Qt::AlignCenter);
    m_statusBusy = new BusyIndicator(m_statusSlot);
    m_statusSlot->addWidget(m_statusIcon);
    m_statusSlot->addWidget(m_statusBusy);
    line->addWidget(m_statusSlot, 0, Qt::AlignVCenter);
    m_name = plainLabel(this);
    QFont medium = m_name->font();
    medium.setWeight(QFont::Medium);
    m_name->setFont(medium);
    line->addWidget(m_name, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addSpacing(8);
    m_elapsed = plainLabel(this);
    m_elapsed->setFont(captionFont(font()));
    line->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    header->addLayout(line);
    m_location = plainLabel(this);
    m_location->setFont(captionFont(font()));
    m_location->setContentsMargins(28, 0, 0, 0);
    header->addWidget(m_location);
    column->addLayout(header);

    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(28, 0, 0, 0);
    m_contentLayout->setSpacing(3);
    column->addWidget(m_content);
}

void DNSPropagationResultRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QString DNSPropagationResultRow::elapsedText() const
{
    return m_result.elapsedMilliseconds ? QString::number(*m_result.elapsedMilliseconds) + QStringLiteral(" ms")
                                        : QString();
}

QStringList DNSPropagationResultRow::resultLines() const
{
    QStringList lines;
    for (const QLabel *label : m_content->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        lines.append(label->text());
    return lines;
}

void DNSPropagationResultRow::setResult(const DNSPropagationResult &result)
{
    m_result = result;
    m_name->setText(result.endpoint.name);
    m_location->setText(result.endpoint.displayLocation());
    m_elapsed->setText(elapsedText());
    m_elapsed->setVisible(result.elapsedMilliseconds.has_value());
    rebuildStatus();
}

void DNSPropagationResultRow::rebuildStatus()
{
    const QPalette &pal = palette();
    setTextColor(m_location, SystemColors::secondaryLabel(pal));
    setTextColor(m_elapsed, SystemColors::tertiaryLabel(pal));
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const qreal ratio = devicePixelRatioF();
    auto icon = [&](const QString &name, const QColor &color) {
        m_statusIcon->setPixmap(IconProvider::shared().icon(name, color).pixmap(QSize(16, 16), ratio));
        m_statusSlot->setCurrentWidget(m_statusIcon);
    };
    auto secondary = [&](const QString &text, int maxLines = 1) {
        QLabel *label = plainLabel(m_content);
        label->setText(text);
        setTextColor(label, SystemColors::secondaryLabel(pal));
        if (maxLines > 1) {
            label->setWordWrap(true);
            label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines + 2);
        }
        m_contentLayout->addWidget(label);
    };
    const DNSPropagationStatus &status = m_result.status;
    switch (status.kind) {
    case DNSPropagationStatus::success:
        if (status.records.isEmpty()) {
            icon(QStringLiteral("minus.circle"), QColor(255, 149, 0));
            secondary(QStringLiteral("No record"));
        } else {
            icon(QStringLiteral("checkmark.circle.fill"), dnsPropagationSuccessColor());
            const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            for (const DNSRecord &record : status.records) {
                QLabel *value = plainLabel(m_content);
                value->setText(record.value);
                value->setFont(mono);
                value->setTextInteractionFlags(Qt::TextSelectableByMouse);
                value->setWordWrap(true);
                m_contentLayout->addWidget(value);
            }
        }
        break;
    case DNSPropagationStatus::failure:
        icon(QStringLiteral("xmark.circle.fill"), QColor(255, 59, 48));
        secondary(status.message, 2);
        break;
    case DNSPropagationStatus::pending:
        m_statusSlot->setCurrentWidget(m_statusBusy);
        secondary(QStringLiteral("Waiting"));
        break;
    case DNSPropagationStatus::cancelled:
        icon(QStringLiteral("stop.circle.fill"), QColor(142, 142, 147));
        secondary(QStringLiteral("Cancelled"));
        break;
    }
}

void DNSPropagationResultRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QWidget::mousePressEvent(event);
}

void DNSPropagationResultRow::paintEvent(QPaintEvent *)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    QColor accent = SystemColors::accent(palette());
    accent.setAlphaF(0.12f);
    painter.fillRect(rect(), accent);
}

void DNSPropagationResultRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        rebuildStatus();
    QWidget::changeEvent(event);
}

// ---- view

DNSPropagationView::DNSPropagationView(const QString &windowID, const QString &hostname,
                                       QWidget *parent)
    : DNSPropagationView(new DNSPropagationViewModel(windowID, hostname), parent)
{
}

DNSPropagationView::DNSPropagationView(DNSPropagationViewModel *viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel)
{
    m_viewModel->setParent(this);
    build();
    DNSPropagationModel *model = m_viewModel->model();
    connect(m_viewModel, &DNSPropagationViewModel::controlsChanged, this, &DNSPropagationView::refreshControls);
    connect(m_viewModel, &DNSPropagationViewModel::hostnameChanged, this, [this](const QString &text) {
        if (m_hostname->text() != text)
            m_hostname->setText(text);
        Q_EMIT hostnameChanged(text);
    });
    connect(m_viewModel, &DNSPropagationViewModel::selectedScopeChanged, this, [this] {
        const int index = DNSPropagationViewModel::menuScopes().indexOf(m_viewModel->selectedScope());
        m_recordType->setCurrentIndex(index);
    });
    connect(m_viewModel, &DNSPropagationViewModel::selectionChanged, this, &DNSPropagationView::applySelection);
    connect(model, &DNSPropagationModel::resultsReset, this, &DNSPropagationView::rebuildRows);
    connect(model, &DNSPropagationModel::resultChanged, this, &DNSPropagationView::refreshRow);
    connect(model, &DNSPropagationModel::errorMessageChanged, this, &DNSPropagationView::refreshContent);
    rebuildRows();
    refreshControls();
}

void DNSPropagationView::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout *form = ViewExtensions::centeredControlsRow(column, this);
    QWidget *formRow = form->parentWidget();
    m_hostname = new QLineEdit(formRow);
    m_hostname->setPlaceholderText(QStringLiteral("Enter a domain or hostname"));
    QFont title2 = m_hostname->font();
    title2.setPointSizeF(title2.pointSizeF() + 4);
    m_hostname->setFont(title2);
    m_hostname->setMinimumWidth(240);
    m_hostname->setMinimumHeight(34);
    m_hostname->setText(m_viewModel->hostname());
    form->addWidget(m_hostname, 1);
    m_recordType = new QComboBox(formRow);
    m_recordType->setAccessibleName(QStringLiteral("Record Type"));
    for (const DNSQueryScope scope : DNSPropagationViewModel::menuScopes())
        m_recordType->addItem(scope.rawValue());
    m_recordType->setFixedWidth(130);
    m_recordType->setCurrentIndex(DNSPropagationViewModel::menuScopes().indexOf(m_viewModel->selectedScope()));
    form->addWidget(m_recordType);
    m_action = new QPushButton(QStringLiteral("Check"), formRow);
    m_action->setMinimumWidth(52 + 24);
    form->addWidget(m_action);
    m_activitySlot = new QStackedWidget(formRow);
    m_activitySlot->setFixedSize(16, 16);
    m_activitySlot->addWidget(new QWidget(m_activitySlot));
    m_activity = new BusyIndicator(m_activitySlot);
    m_activitySlot->addWidget(m_activity);
    form->addWidget(m_activitySlot);
    column->addWidget(divider(this));

    m_content = new QStackedWidget(this);
    m_empty = new CenteredMessageView(QStringLiteral("No Result"), std::nullopt, std::nullopt,
                                      SystemColors::controlBackground(palette()), nullptr, m_content);
    m_content->addWidget(m_empty);

    m_split = new QSplitter(Qt::Horizontal, m_content);
    m_split->setChildrenCollapsible(false);
    m_list = new QScrollArea(m_split);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumWidth(380);
    m_rowsHost = new QWidget(m_list);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(16, 0, 16, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch(1);
    m_list->setWidget(m_rowsHost);
    m_split->addWidget(m_list);

    auto *mapPane = new MapPane(m_split);
    m_mapPane = mapPane;
    m_mapPane->setMinimumWidth(320);
    // The world is fitted edge to edge; a margin keeps its curved sides off the window's edge.
    auto *mapHost = new QWidget(m_mapPane);
    auto *mapMargins = new QHBoxLayout(mapHost);
    mapMargins->setContentsMargins(16, 16, 16, 16);
    m_map = new RobinsonWorldMapView(mapHost);
    mapMargins->addWidget(m_map);
    m_map->setAccessibleName(QStringLiteral("DNS resolver world map"));
    m_mapEmpty = new CenteredMessageView(QStringLiteral("No resolver locations"), QStringLiteral("map"),
                                         std::nullopt, SystemColors::controlBackground(palette()),
                                         nullptr, m_mapPane);
    m_mapPane->addWidget(mapHost);
    m_mapPane->addWidget(m_mapEmpty);
    m_split->addWidget(m_mapPane);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({ 520, 700 });
    m_content->addWidget(m_split);
    column->addWidget(m_content, 1);

    connect(m_hostname, &QLineEdit::textEdited, m_viewModel, &DNSPropagationViewModel::setHostname);
    connect(m_hostname, &QLineEdit::returnPressed, m_viewModel, &DNSPropagationViewModel::performCheck);
    connect(m_recordType, &QComboBox::activated, this, [this](int index) {
        m_viewModel->setSelectedScope(DNSPropagationViewModel::menuScopes().value(index, DNSQueryScope::a));
    });
    connect(m_action, &QPushButton::clicked, m_viewModel, &DNSPropagationViewModel::handleCheckAction);
    connect(m_map, &RobinsonWorldMapView::markerClicked, m_viewModel, &DNSPropagationViewModel::selectResolver);
}

bool DNSPropagationView::showsResults() const
{
    return m_content->currentWidget() == m_split;
}

void DNSPropagationView::setHostname(const QString &hostname)
{
    m_viewModel->setHostname(hostname);
}

void DNSPropagationView::refreshControls()
{
    m_action->setText(m_viewModel->actionTitle());
    m_action->setEnabled(m_viewModel->isActionEnabled());
    m_recordType->setEnabled(m_viewModel->isMenuEnabled());
    m_activitySlot->setCurrentIndex(m_viewModel->showsActivity() ? 1 : 0);
}

void DNSPropagationView::rebuildRows()
{
    const QList<DNSPropagationResult> &results = m_viewModel->model()->results();
    // Rows are reused: a new check of the same catalogue only changes their contents.
    while (m_rows.size() > results.size()) {
        delete m_rows.takeLast();
        if (!m_dividers.isEmpty())
            delete m_dividers.takeLast();
    }
    while (m_rows.size() < results.size()) {
        if (!m_rows.isEmpty()) {
            QWidget *line = divider(m_rowsHost);
            m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, line);
            m_dividers.append(line);
        }
        auto *row = new DNSPropagationResultRow(m_rowsHost);
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        connect(row, &DNSPropagationResultRow::clicked, this, [this, row] {
            m_viewModel->selectResolver(row->result().id());
        });
        m_rows.append(row);
    }
    for (int i = 0; i < results.size(); ++i) {
        m_rows[i]->setResult(results[i]);
        m_rows[i]->setSelected(m_viewModel->selectedResolverID() == results[i].id());
    }
    refreshContent();
    refreshMap();
}

void DNSPropagationView::refreshRow(int index)
{
    const QList<DNSPropagationResult> &results = m_viewModel->model()->results();
    if (index < 0 || index >= results.size() || index >= m_rows.size())
        return;
    m_rows[index]->setResult(results[index]);
    refreshMap();
}

void DNSPropagationView::refreshContent()
{
    DNSPropagationModel *model = m_viewModel->model();
    if (!model->results().isEmpty()) {
        m_content->setCurrentWidget(m_split);
        return;
    }
    const std::optional<QString> &message = model->errorMessage();
    auto *empty = new CenteredMessageView(message.value_or(QStringLiteral("No Result")),
                                          message ? std::optional<QString>(QStringLiteral("exclamationmark.triangle"))
                                                  : std::nullopt,
                                          std::nullopt, SystemColors::controlBackground(palette()),
                                          nullptr, m_content);
    m_content->insertWidget(0, empty);
    m_content->removeWidget(m_empty);
    m_empty->deleteLater();
    m_empty = empty;
    m_content->setCurrentWidget(m_empty);
}

void DNSPropagationView::refreshMap()
{
    const QList<DNSPropagationMapItem> items = m_viewModel->mapItems();
    if (items.isEmpty()) {
        m_mapPane->setCurrentWidget(m_mapEmpty);
        return;
    }
    QList<WorldMapMarker> markers;
    markers.reserve(items.size());
    for (const DNSPropagationMapItem &item : items)
        markers.append(WorldMapMarker { item.id(), item.latitude, item.longitude, item.markerColor(),
                                        item.markerSymbol(), item.toolTip() });
    m_map->setMarkers(markers);
    m_map->setSelectedID(m_viewModel->selectedResolverID());
    m_mapPane->setCurrentIndex(0);
}

void DNSPropagationView::applySelection(const std::optional<QString> &id)
{
    for (DNSPropagationResultRow *row : std::as_const(m_rows))
        row->setSelected(id && row->result().id() == *id);
    m_map->setSelectedID(id);
    if (!id)
        return;
    for (DNSPropagationResultRow *row : std::as_const(m_rows))
        if (row->result().id() == *id) {
            const int margin = std::max(0, (m_list->viewport()->height() - row->height()) / 2);
            m_list->ensureWidgetVisible(row, 0, margin);
            break;
        }
}

void DNSPropagationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewModel->appear();
    m_hostname->setFocus();
}

void DNSPropagationView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!isVisible())
        m_viewModel->disappear();
}
