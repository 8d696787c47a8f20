#include "Modules/Network/NetworkInformation/NetworkInformationView.h"

#include "Components/ShellIcons.h"
#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/FormSectionTable.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Navigation/ToolViewRegistry.h"
#include "Services/ServiceHosts.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QShowEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kLabelWidth = 120;

} // namespace

NetworkInformationView::NetworkInformationView(NetworkInformationSources sources, QWidget *parent)
    : QWidget(parent), m_model(new NetworkInformationModel(std::move(sources), this))
{
    setObjectName(QStringLiteral("networkInformationView"));
    const ViewExtensions::ToolPage tool = ViewExtensions::makeToolPage(this);
    tool.items->addStretch(1);
    m_refresh = new QToolButton(tool.bar);
    m_refresh->setText(QStringLiteral("Refresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh network information."));
    m_refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_refresh->setAutoRaise(true);
    tool.items->addWidget(m_refresh);

    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(24, 24, 24, 24);
    auto *column = new QWidget(this);
    column->setMaximumWidth(520);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    tool.root->addStretch(1);
    tool.root->addLayout(centre);
    tool.root->addStretch(1);

    const auto section = [&](const QString &title, const QStringList &rows) {
        auto *header = ViewExtensions::sectionHeader(title, m_headers.isEmpty(), column);
        m_headers.append(header);
        stack->addWidget(header);
        QList<FormSectionTableRow *> tableRows;
        for (const QString &name : rows) {
            auto *content = new QWidget;
            auto *line = new QHBoxLayout(content);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            auto *labelCell = new QWidget(content);
            auto *labelLine = new QHBoxLayout(labelCell);
            labelLine->setContentsMargins(0, 0, 0, 0);
            labelLine->setSpacing(6);
            labelLine->addWidget(ViewExtensions::plainLabel(name, labelCell));
            if (name == QLatin1String("Public IP")) {
                m_publicHelp = new QLabel(labelCell);
                const QString host = QUrl(ServiceHosts::publicAddressServiceURL()).host();
                m_publicHelp->setToolTip(QStringLiteral("Public IP is fetched from an anonymous AWS service (") + host
                                         + QStringLiteral(")."));
                labelLine->addWidget(m_publicHelp);
            }
            labelLine->addStretch(1);
            labelCell->setFixedWidth(kLabelWidth);
            line->addWidget(labelCell);
            line->addStretch(1);
            Row row;
            row.title = name;
            row.value = ViewExtensions::plainLabel(QString(), content);
            row.value->setObjectName(QStringLiteral("networkValue"));
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPointSizeF(font().pointSizeF());
            row.value->setFont(mono);
            row.value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.value->setWordWrap(true);
            if (name == QLatin1String("Public IP")) {
                m_spinner = new BusyIndicator(content);
                m_spinner->setFixedHeight(12);
                line->addWidget(m_spinner);
            }
            line->addWidget(row.value, 1);
            row.copy = new QToolButton(content);
            row.copy->setAutoRaise(true);
            row.copy->setIconSize(QSize(13, 13));
            row.copy->setToolTip(QStringLiteral("Copy"));
            row.copy->setAccessibleName(QStringLiteral("Copy ") + name);
            connect(row.copy, &QToolButton::clicked, this, [value = row.value] {
                if (!NetworkInformation::canCopy(value->text()))
                    return;
                QApplication::clipboard()->clear();
                QApplication::clipboard()->setText(value->text());
            });
            line->addWidget(row.copy);
            m_rows.append(row);
            tableRows.append(new FormSectionTableRow(tableRows.size() % 2 == 1, content));
        }
        stack->addWidget(new FormSectionTable(tableRows, column));
    };
    section(QStringLiteral("Network Addresses"), {QStringLiteral("Public IP"), QStringLiteral("Local IP"),
                                                  QStringLiteral("Subnet Mask"), QStringLiteral("Gateway"),
                                                  QStringLiteral("DNS Servers")});
    section(QStringLiteral("Hardware"), {QStringLiteral("MAC Address")});

    connect(m_refresh, &QToolButton::clicked, m_model, &NetworkInformationModel::refresh);
    connect(m_model, &NetworkInformationModel::changed, this, &NetworkInformationView::refresh);
    restyle();
    refresh();
}

QLabel *NetworkInformationView::valueLabel(const QString &row) const
{
    for (const Row &each : m_rows) {
        if (each.title == row)
            return each.value;
    }
    return nullptr;
}

QToolButton *NetworkInformationView::copyButton(const QString &row) const
{
    for (const Row &each : m_rows) {
        if (each.title == row)
            return each.copy;
    }
    return nullptr;
}

void NetworkInformationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every appearance reads everything again.
    if (!event->spontaneous())
        m_model->refresh();
}

void NetworkInformationView::refresh()
{
    const QList<std::pair<QString, QString>> values {
        {QStringLiteral("Public IP"), m_model->publicIPAddress()},
        {QStringLiteral("Local IP"), m_model->localIPAddress()},
        {QStringLiteral("Subnet Mask"), m_model->subnetMask()},
        {QStringLiteral("Gateway"), m_model->gateway()},
        {QStringLiteral("DNS Servers"), m_model->dnsServersText()},
        {QStringLiteral("MAC Address"), m_model->macAddress()},
    };
    for (const auto &[title, value] : values) {
        valueLabel(title)->setText(value);
        copyButton(title)->setEnabled(NetworkInformation::canCopy(value));
    }
    const bool loading = m_model->isLoadingPublicIP();
    m_spinner->setVisible(loading);
    valueLabel(QStringLiteral("Public IP"))->setVisible(!loading);
    copyButton(QStringLiteral("Public IP"))->setVisible(!loading);
}

void NetworkInformationView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void NetworkInformationView::restyle()
{
    const QPalette pal = palette();
    m_refresh->setIcon(shellIcon(QStringLiteral("icons8-refresh"), SystemColors::label(pal)));
    for (const Row &row : m_rows)
        row.copy->setIcon(shellIcon(QStringLiteral("icons8-copy"), SystemColors::secondaryLabel(pal)));
    m_publicHelp->setPixmap(shellPixmap(QStringLiteral("questionmark.circle"), SystemColors::secondaryLabel(pal), 13,
                                        devicePixelRatioF()));
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::networkInformation, [](const ToolViewArguments &, QWidget *parent) -> QWidget * {
    return new NetworkInformationView(NetworkInformationSources::system(), parent);
})
