#include "Modules/Network/Whois/WhoisBulkCheckPanel.h"

#include "Components/ViewKit/CenteredLoadingView.h"
#include "Modules/Network/Whois/WhoisViewModel.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QFont calloutFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.92);
    return font;
}

QColor dotColour(WhoisBulkDomainStatus status, const QPalette &palette)
{
    switch (status) {
    case WhoisBulkDomainStatus::available: return QColor::fromRgbF(0.20, 0.70, 0.30);
    case WhoisBulkDomainStatus::unknown: return QColor::fromRgbF(1.0, 0.58, 0.0);
    default: return palette.color(QPalette::PlaceholderText);
    }
}

QPixmap dot(const QColor &colour, qreal ratio)
{
    QPixmap pixmap(QSize(6, 6) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, 6, 6));
    return pixmap;
}

} // namespace

WhoisBulkCheckPanel::WhoisBulkCheckPanel(WhoisViewModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(20, 20, 20, 20);
    auto *input = new QWidget(this);
    input->setMaximumWidth(600);
    input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *inputLayout = new QVBoxLayout(input);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(8);
    m_editor = new QPlainTextEdit(input);
    m_editor->setObjectName(QStringLiteral("bulkEditor"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setPlaceholderText(QStringLiteral("Enter domain names separated by lines, spaces, or commas"));
    m_editor->setFixedHeight(120);
    m_editor->setPlainText(m_model->bulkInput());
    m_editor->document()->setDocumentMargin(6);
    inputLayout->addWidget(m_editor);
    auto *buttonRow = new QHBoxLayout;
    auto *note = new QLabel(QStringLiteral("Up to 100 domains"), input);
    note->setFont(calloutFont(this));
    note->setForegroundRole(QPalette::PlaceholderText);
    buttonRow->addWidget(note);
    buttonRow->addStretch(1);
    m_action = new QPushButton(input);
    m_action->setObjectName(QStringLiteral("bulkAction"));
    m_action->setMinimumWidth(72);
    auto *actionLayout = new QHBoxLayout(m_action);
    actionLayout->setContentsMargins(10, 0, 10, 0);
    actionLayout->setSpacing(6);
    actionLayout->addStretch(1);
    m_spinner = new BusyIndicator(m_action);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_actionText = new QLabel(m_action);
    m_actionText->setAttribute(Qt::WA_TransparentForMouseEvents);
    actionLayout->addWidget(m_spinner);
    actionLayout->addWidget(m_actionText);
    actionLayout->addStretch(1);
    m_action->setMinimumHeight(30);
    buttonRow->addWidget(m_action);
    inputLayout->addLayout(buttonRow);
    inputRow->addStretch(0);
    inputRow->addWidget(input, 1);
    inputRow->addStretch(0);
    layout->addLayout(inputRow);

    layout->addWidget(separator(this));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(6, 6, 6, 6);
    header->addWidget(new QLabel(QStringLiteral("Domains"), this));
    header->addStretch(1);
    m_counter = new QLabel(this);
    m_counter->setFont(calloutFont(this));
    m_counter->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(m_counter);
    layout->addLayout(header);
    layout->addWidget(separator(this));

    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Domain"), QStringLiteral("Status"), QStringLiteral("Details")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setMinimumSectionSize(100);
    m_table->setColumnWidth(0, 280);
    m_table->setColumnWidth(1, 120);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    m_statusSeparator = separator(this);
    layout->addWidget(m_statusSeparator);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(calloutFont(this));
    m_status->setForegroundRole(QPalette::PlaceholderText);
    m_status->setContentsMargins(10, 7, 10, 7);
    layout->addWidget(m_status);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_model->setBulkInput(m_editor->toPlainText());
        refreshButton();
    });
    connect(m_action, &QPushButton::clicked, this, [this] { m_model->handleBulkCheckAction(); });
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const auto &results = m_model->bulk()->results();
        if (column != 0 || row < 0 || row >= results.size())
            return;
        const WhoisBulkDomainResult &result = results[row];
        if (result.status == WhoisBulkDomainStatus::pending
            || result.status == WhoisBulkDomainStatus::checking)
            return;
        m_model->openLookup(result.domain);
    });
    connect(m_model->bulk(), &WhoisBulkCheckModel::changed, this, &WhoisBulkCheckPanel::refresh);
    connect(m_model->bulk(), &WhoisBulkCheckModel::isCheckingChanged, this,
            &WhoisBulkCheckPanel::refresh);
    refresh();
}

void WhoisBulkCheckPanel::refreshButton()
{
    const bool checking = m_model->bulk()->isChecking();
    m_spinner->setVisible(checking);
    m_actionText->setText(checking ? QStringLiteral("Stop") : QStringLiteral("Check"));
    m_action->setAccessibleName(m_actionText->text());
    m_action->setEnabled(m_model->canPressBulkAction());
    m_actionText->setEnabled(m_action->isEnabled());
}

void WhoisBulkCheckPanel::refresh()
{
    const WhoisBulkCheckModel *bulk = m_model->bulk();
    const bool checking = bulk->isChecking();
    m_editor->setReadOnly(checking);
    m_editor->setEnabled(!checking);
    refreshButton();
    m_counter->setText(bulk->counterText());
    m_counter->setVisible(!bulk->results().isEmpty());

    const auto &results = bulk->results();
    m_table->setRowCount(int(results.size()));
    const qreal ratio = devicePixelRatioF();
    for (int row = 0; row < results.size(); ++row) {
        const WhoisBulkDomainResult &r = results[row];
        const bool open = r.status == WhoisBulkDomainStatus::pending
            || r.status == WhoisBulkDomainStatus::checking;
        auto *domain = new QTableWidgetItem(r.domain);
        domain->setFlags(open ? Qt::NoItemFlags : Qt::ItemIsEnabled);
        if (!open)
            domain->setForeground(palette().color(QPalette::Link));
        m_table->setItem(row, 0, domain);

        auto *status = new QTableWidgetItem(WhoisBulkDomainStatuses::title(r.status));
        status->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(row, 1, status);
        QWidget *spinnerCell = m_table->cellWidget(row, 1);
        if (r.status == WhoisBulkDomainStatus::checking) {
            status->setIcon(QIcon());
            status->setText(QString());
            if (!spinnerCell) {
                auto *cell = new QWidget;
                auto *cellLayout = new QHBoxLayout(cell);
                cellLayout->setContentsMargins(4, 0, 4, 0);
                cellLayout->setSpacing(6);
                cellLayout->addWidget(new BusyIndicator(cell));
                cellLayout->addWidget(new QLabel(WhoisBulkDomainStatuses::title(r.status), cell));
                cellLayout->addStretch(1);
                m_table->setCellWidget(row, 1, cell);
            }
        } else {
            if (spinnerCell)
                m_table->removeCellWidget(row, 1);
            status->setIcon(QIcon(dot(dotColour(r.status, palette()), ratio)));
        }
        auto *details = new QTableWidgetItem(r.details.value_or(QString()));
        details->setFlags(Qt::ItemIsEnabled);
        details->setToolTip(r.details.value_or(QString()));
        m_table->setItem(row, 2, details);
    }
    const bool hasMessage = bulk->statusMessage().has_value();
    m_status->setText(bulk->statusMessage().value_or(QString()));
    m_status->setVisible(hasMessage);
    m_statusSeparator->setVisible(hasMessage);
}
