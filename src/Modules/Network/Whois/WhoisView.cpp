#include "Modules/Network/Whois/WhoisView.h"

#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Network/Whois/RDAPResultViews.h"
#include "Modules/Network/Whois/WhoisBulkCheckPanel.h"
#include "Modules/Network/Whois/WhoisViewModel.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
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

} // namespace

WhoisView::WhoisView(const QString &windowID, ModelContainer *store,
                     RDAPService::AddressPolicy policy, QWidget *parent)
    : WhoisView(new WhoisViewModel(windowID, store, policy), parent)
{
}

WhoisView::WhoisView(const QString &windowID, const AppEnvironment *environment,
                     RDAPService::AddressPolicy policy, QWidget *parent)
    : WhoisView(new WhoisViewModel(
                    windowID,
                    [environment]() -> ModelContainer * {
                        return environment ? environment->modelContainer : nullptr;
                    },
                    policy),
                parent)
{
}

WhoisView::WhoisView(WhoisViewModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_model->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    m_mode = new TabPicker({WhoisPanels::rawValue(WhoisPanel::lookup),
                            WhoisPanels::rawValue(WhoisPanel::bulkCheck)},
                           int(m_model->selectedPanel()), this);
    m_mode->setAccessibleName(QStringLiteral("Mode"));
    bar->addStretch(1);
    bar->addWidget(m_mode);
    bar->addStretch(1);
    layout->addLayout(bar);
    layout->addWidget(separator(this));

    m_panels = new QStackedWidget(this);
    m_panels->addWidget(buildLookupPanel());
    m_bulkPanel = new WhoisBulkCheckPanel(m_model, m_panels);
    m_panels->addWidget(m_bulkPanel);
    layout->addWidget(m_panels, 1);

    connect(m_mode, &TabPicker::selected, this,
            [this](int index) { m_model->setSelectedPanel(static_cast<WhoisPanel>(index)); });
    connect(m_model, &WhoisViewModel::selectedPanelChanged, this, &WhoisView::refreshPanel);
    connect(m_model->lookup(), &WhoisLookupModel::changed, this, &WhoisView::refreshLookup);
    NotificationCenter::defaultCenter().addObserver(
        Notifications::whoisLookup, this,
        [this](const NotificationCenter::Notification &n) { m_model->handleLookupRequest(n.object); });
    refreshPanel();
    refreshLookup();
}

WhoisView::~WhoisView()
{
    if (m_onScreen)
        m_model->disappear();
}

QWidget *WhoisView::buildLookupPanel()
{
    auto *panel = new QWidget(m_panels);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *rowLayout = ViewExtensions::centeredControlsRow(layout, panel);
    QWidget *row = rowLayout->parentWidget();
    m_query = new QLineEdit(row);
    m_query->setObjectName(QStringLiteral("whoisQuery"));
    m_query->setPlaceholderText(QStringLiteral("Enter a domain name"));
    m_query->setMinimumWidth(240);
    // The field shares the font and height of the button beside it.
    m_query->setMinimumHeight(34);
    m_query->setClearButtonEnabled(true);
    rowLayout->addWidget(m_query, 1);
    m_lookupButton = new QPushButton(QStringLiteral("Lookup"), row);
    m_lookupButton->setMinimumWidth(52 + 24);
    m_lookupButton->setMinimumHeight(34);
    rowLayout->addWidget(m_lookupButton);
    rowLayout->addSpacing(16);
    layout->addWidget(separator(panel));

    m_results = new QStackedWidget(panel);
    auto *loading = new QWidget(m_results);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new BusyIndicator(loading), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_loading = loading;
    m_results->addWidget(m_loading);
    m_noResult = new CenteredMessageView(QStringLiteral("No Result"), std::nullopt, std::nullopt,
                                         palette().color(QPalette::Window), nullptr, m_results);
    m_results->addWidget(m_noResult);
    m_rdapScroll = new QScrollArea(m_results);
    m_rdapScroll->setWidgetResizable(true);
    m_rdapScroll->setFrameShape(QFrame::NoFrame);
    m_rdapScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_results->addWidget(m_rdapScroll);
    m_whoisPage = new QWidget(m_results);
    auto *whoisLayout = new QHBoxLayout(m_whoisPage);
    whoisLayout->setContentsMargins(20, 0, 20, 20);
    m_whoisText = new QPlainTextEdit(m_whoisPage);
    m_whoisText->setObjectName(QStringLiteral("whoisText"));
    m_whoisText->setReadOnly(true);
    m_whoisText->setMaximumWidth(600);
    m_whoisText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_whoisText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_whoisText->document()->setDocumentMargin(8);
    whoisLayout->addStretch(0);
    whoisLayout->addWidget(m_whoisText, 1);
    whoisLayout->addStretch(0);
    m_results->addWidget(m_whoisPage);
    layout->addWidget(m_results, 1);

    connect(m_query, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model->lookup()->setSearch(text); });
    connect(m_query, &QLineEdit::returnPressed, this, [this] { m_model->lookup()->performLookup(); });
    connect(m_lookupButton, &QPushButton::clicked, this,
            [this] { m_model->lookup()->performLookup(); });
    return panel;
}

void WhoisView::refreshPanel()
{
    const WhoisPanel panel = m_model->selectedPanel();
    m_mode->setSelectedIndex(int(panel));
    m_panels->setCurrentIndex(int(panel));
}

void WhoisView::refreshLookup()
{
    const WhoisLookupModel *lookup = m_model->lookup();
    if (m_query->text() != lookup->search())
        m_query->setText(lookup->search());
    m_query->setEnabled(!lookup->isLoading());
    m_lookupButton->setEnabled(lookup->canLookup());
    if (lookup->isLoading()) {
        m_results->setCurrentWidget(m_loading);
    } else if (lookup->rdapResponse()) {
        rebuildRDAPForm();
        m_results->setCurrentWidget(m_rdapScroll);
    } else if (lookup->whoisResponse()) {
        if (m_whoisText->toPlainText() != *lookup->whoisResponse())
            m_whoisText->setPlainText(*lookup->whoisResponse());
        m_results->setCurrentWidget(m_whoisPage);
    } else {
        m_results->setCurrentWidget(m_noResult);
    }
}

void WhoisView::rebuildRDAPForm()
{
    const RDAPResponse &rdap = *m_model->lookup()->rdapResponse();
    auto *holder = new QWidget;
    auto *outer = new QHBoxLayout(holder);
    outer->setContentsMargins(20, 16, 20, 16);
    auto *form = new QWidget(holder);
    form->setObjectName(QStringLiteral("rdapForm"));
    form->setMaximumWidth(720);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(RDAPResultViews::overviewView(rdap, form));
    if (rdap.entities)
        for (const RDAPResponse::Entity &entity : *rdap.entities)
            if (QGroupBox *box = RDAPResultViews::entityView(entity, form))
                column->addWidget(box);
    if (rdap.notices)
        column->addWidget(RDAPResultViews::noticesView(*rdap.notices, form));
    column->addStretch(1);
    outer->addStretch(0);
    outer->addWidget(form, 1);
    outer->addStretch(0);
    m_rdapScroll->setWidget(holder); // deletes the previous form
    m_rdapForm = form;
}

void WhoisView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_appeared)
        return;
    m_appeared = true;
    m_onScreen = true;
    m_query->clearFocus();
    m_model->appear();
}

void WhoisView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_onScreen)
        return;
    m_onScreen = false;
    m_model->disappear();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::whois,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                // Plain http to loopback only for end-to-end checks against
                                // local servers; never any other host.
                                const auto policy
                                    = qEnvironmentVariableIsSet("BRINDLEX_RDAP_ALLOW_LOOPBACK_HTTP")
                                    ? RDAPService::AddressPolicy::httpsOrLoopbackHTTP
                                    : RDAPService::AddressPolicy::httpsOnly;
                                return new WhoisView(arguments.windowID, arguments.environment, policy,
                                                     parent);
                            })
