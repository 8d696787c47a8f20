#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"

#include "Extensions/ViewExtensions.h"

#include "Components/PaletteIcons.h"
#include "Components/ViewKit/ActivityButton.h"
#include "Components/ViewKit/ActivitySpinner.h"
#include "Components/ViewKit/TabPicker.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanels.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"
#include "Navigation/ToolViewRegistry.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The platform's save panel as a sheet: a window-modal file dialog.
void showSaveSheet(QWidget *window, const QString &title, const QString &fileName,
                   std::function<void(std::optional<QString>)> answer)
{
    auto *dialog = new QFileDialog(window, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("CSV (*.csv)"));
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->selectFile(fileName);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty())
            answer(files.front());
        else
            answer(std::nullopt);
    });
    dialog->open();
}

} // namespace

WebsiteAuditView::WebsiteAuditView(const QString &windowID, QWidget *parent, WebsitePageChecking *checker,
                                   int progressIntervalMs)
    : QWidget(parent),
      m_viewModel(new WebsiteAuditViewModel(windowID, checker, progressIntervalMs, this)),
      m_saveDialog(showSaveSheet)
{
    setObjectName(QStringLiteral("websiteAuditView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildControls(layout);
    layout->addWidget(ViewExtensions::horizontalDivider(this));

    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(0, 4, 0, 4);
    QStringList titles;
    for (WebsiteAuditPanel panel : WebsiteAuditPanels::allCases)
        titles.append(WebsiteAuditPanels::rawValue(panel));
    m_picker = new CustomTabPicker(titles, 0, {}, 500, this);
    m_picker->setObjectName(QStringLiteral("websiteAuditPanelPicker"));
    pickerRow->addStretch(1);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    layout->addLayout(pickerRow);
    layout->addWidget(ViewExtensions::horizontalDivider(this));

    m_panelArea = new QVBoxLayout;
    m_panelArea->setContentsMargins(0, 0, 0, 0);
    m_panelArea->setSpacing(0);
    layout->addLayout(m_panelArea, 1);

    m_statusDivider = ViewExtensions::horizontalDivider(this);
    layout->addWidget(m_statusDivider);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("websiteAuditStatus"));
    m_status->setContentsMargins(10, 7, 10, 7);
    m_status->setForegroundRole(QPalette::PlaceholderText);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_status);

    connect(m_picker, &CustomTabPicker::selected, this, [this](int index) {
        m_viewModel->setSelectedPanel(WebsiteAuditPanels::allCases[index]);
    });

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &WebsiteAuditView::refresh);
    WebsiteAuditModel *audit = model();
    for (auto signal : {&WebsiteAuditModel::resultsChanged, &WebsiteAuditModel::imageResultsChanged,
                        &WebsiteAuditModel::crawledPagesChanged, &WebsiteAuditModel::isCheckingChanged,
                        &WebsiteAuditModel::statusMessageChanged, &WebsiteAuditModel::errorMessageChanged,
                        &WebsiteAuditModel::currentPageURLChanged, &WebsiteAuditModel::inputChanged})
        connect(audit, signal, this, &WebsiteAuditView::scheduleRefresh);
    connect(m_viewModel, &WebsiteAuditViewModel::stateChanged, this, &WebsiteAuditView::scheduleRefresh);
    connect(m_viewModel, &WebsiteAuditViewModel::settingsChanged, this, &WebsiteAuditView::refreshSettings);

    refreshSettings();
    refresh();
}

WebsiteAuditView::~WebsiteAuditView()
{
    // Before the panels go: they read the view model while they are torn down.
    m_viewModel->shutDown();
}

WebsiteAuditModel *WebsiteAuditView::model() const
{
    return m_viewModel->model();
}

void WebsiteAuditView::buildControls(QVBoxLayout *layout)
{
    QHBoxLayout *rowLayout = ViewExtensions::centeredControlsRow(layout, this);
    QWidget *row = rowLayout->parentWidget();
    row->setObjectName(QStringLiteral("websiteAuditControls"));

    m_address = ViewExtensions::titleField(QStringLiteral("websiteAuditAddress"),
                                           QStringLiteral("Enter a website address"), row);
    rowLayout->addWidget(m_address, 1);

    m_options = new QToolButton(row);
    m_options->setObjectName(QStringLiteral("websiteAuditOptions"));
    m_options->setText(QStringLiteral("Options"));
    m_options->setPopupMode(QToolButton::InstantPopup);
    m_options->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_options->setMinimumHeight(30);
    auto *menu = new QMenu(m_options);
    menu->addSection(QStringLiteral("Maximum Pages"));
    auto *limits = new QActionGroup(menu);
    limits->setExclusive(true);
    for (WebsiteCrawlPageLimit limit : WebsiteCrawlPageLimits::allCases) {
        QAction *action = menu->addAction(WebsiteCrawlPageLimits::title(limit));
        action->setCheckable(true);
        action->setData(WebsiteCrawlPageLimits::rawValue(limit));
        limits->addAction(action);
        m_limitActions.append(action);
        connect(action, &QAction::triggered, this, [this, limit] { m_viewModel->setPageLimit(limit); });
    }
    menu->addSeparator();
    m_externalAction = menu->addAction(QStringLiteral("Check External Links"));
    m_externalAction->setCheckable(true);
    connect(m_externalAction, &QAction::toggled, m_viewModel, &WebsiteAuditViewModel::setCheckExternalLinks);
    m_subdomainsAction = menu->addAction(QStringLiteral("Crawl Subdomains"));
    m_subdomainsAction->setCheckable(true);
    connect(m_subdomainsAction, &QAction::toggled, m_viewModel, &WebsiteAuditViewModel::setCrawlSubdomains);
    m_options->setMenu(menu);
    rowLayout->addWidget(m_options);

    m_crawl = new ActivityButton(12, QStringLiteral("Start"), row);
    m_crawl->setObjectName(QStringLiteral("websiteAuditCrawl"));
    m_crawl->setMinimumWidth(52 + 24);
    rowLayout->addWidget(m_crawl);
    rowLayout->addSpacing(16);

    connect(m_address, &QLineEdit::textEdited, m_viewModel, &WebsiteAuditViewModel::setInput);
    // Return runs the action whatever the field holds; the model says what is wrong with it.
    connect(m_address, &QLineEdit::returnPressed, this, &WebsiteAuditView::submit);
    connect(m_crawl, &QPushButton::clicked, this, &WebsiteAuditView::submit);
}

void WebsiteAuditView::submit()
{
    m_viewModel->handleCrawlAction(m_address->text());
}

void WebsiteAuditView::refreshSettings()
{
    const QString input = m_viewModel->input();
    if (m_address->text() != input)
        m_address->setText(input);
    const QString limit = WebsiteCrawlPageLimits::rawValue(m_viewModel->pageLimit());
    for (QAction *action : std::as_const(m_limitActions))
        action->setChecked(action->data().toString() == limit);
    const QSignalBlocker blockExternal(m_externalAction), blockSubdomains(m_subdomainsAction);
    m_externalAction->setChecked(m_viewModel->checkExternalLinks());
    m_subdomainsAction->setChecked(m_viewModel->crawlSubdomains());
    m_crawl->showState(model()->isChecking(), m_viewModel->canPressCrawlButton());
}

void WebsiteAuditView::scheduleRefresh()
{
    if (!m_refresh.isActive())
        m_refresh.start();
}

void WebsiteAuditView::refresh()
{
    m_refresh.stop();
    const WebsiteAuditModel *audit = model();
    const bool checking = audit->isChecking();
    m_address->setEnabled(!checking);
    m_options->setEnabled(!checking);
    m_crawl->showState(checking, m_viewModel->canPressCrawlButton());

    m_picker->setBadgeCounts({{1, int(audit->linkFindingCount())},
                              {2, int(audit->metadataFindingCount())},
                              {3, int(audit->indexingFindingCount())},
                              {4, int(audit->imageFindingCount())}});
    const WebsiteAuditPanel panel = m_viewModel->selectedPanel();
    m_picker->setSelectedIndex(int(panel));
    showPanel(panel);

    const auto &status = audit->statusMessage();
    m_statusDivider->setVisible(status.has_value());
    m_status->setVisible(status.has_value());
    m_status->setText(status.value_or(QString()));
    updateAlerts();
    Q_EMIT contentChanged();
}

QWidget *WebsiteAuditView::panelContent(WebsiteAuditPanel panel)
{
    switch (panel) {
    case WebsiteAuditPanel::overview: return new WebsiteAuditOverviewPanel(*this, this);
    case WebsiteAuditPanel::links: return makeWebsiteAuditLinksPanel(*this, this);
    case WebsiteAuditPanel::metadata: return makeWebsiteAuditMetadataPanel(*this, this);
    case WebsiteAuditPanel::indexing: return makeWebsiteAuditIndexingPanel(*this, this);
    case WebsiteAuditPanel::images: break;
    }
    return makeWebsiteAuditImagesPanel(*this, this);
}

void WebsiteAuditView::showPanel(WebsiteAuditPanel panel)
{
    if (m_shownPanel == panel && m_panelWidget)
        return;
    // Only the picked panel exists.
    delete m_panelWidget.data();
    m_shownPanel = panel;
    m_panelWidget = panelContent(panel);
    m_panelArea->addWidget(m_panelWidget, 1);
}

void WebsiteAuditView::updateAlerts()
{
    WebsiteAuditModel *audit = model();
    if (audit->errorMessage() && !m_auditAlert) {
        m_auditAlert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Unable to Audit Website"),
                                       audit->errorMessage().value_or(QStringLiteral("The website could not be audited.")),
                                       QMessageBox::Ok, this);
        m_auditAlert->setObjectName(QStringLiteral("websiteAuditAlert"));
        m_auditAlert->setAttribute(Qt::WA_DeleteOnClose);
        m_auditAlert->setWindowModality(Qt::WindowModal);
        connect(m_auditAlert, &QMessageBox::finished, audit, &WebsiteAuditModel::dismissError);
        m_auditAlert->open();
    } else if (!audit->errorMessage() && m_auditAlert) {
        m_auditAlert->close();
    } else if (m_auditAlert) {
        m_auditAlert->setText(*audit->errorMessage());
    }

    const auto &exportError = m_viewModel->exportErrorMessage();
    if (exportError && !m_exportAlert) {
        m_exportAlert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Unable to Export CSV"),
                                        exportError.value_or(QStringLiteral("The CSV file could not be saved.")),
                                        QMessageBox::Ok, this);
        m_exportAlert->setObjectName(QStringLiteral("websiteAuditExportAlert"));
        m_exportAlert->setAttribute(Qt::WA_DeleteOnClose);
        m_exportAlert->setWindowModality(Qt::WindowModal);
        connect(m_exportAlert, &QMessageBox::finished, m_viewModel,
                [this] { m_viewModel->setExportErrorMessage(std::nullopt); });
        m_exportAlert->open();
    } else if (!exportError && m_exportAlert) {
        m_exportAlert->close();
    } else if (m_exportAlert) {
        m_exportAlert->setText(*exportError);
    }
}

QPushButton *WebsiteAuditView::exportButton(WebsiteAuditPanel panel, bool disabled, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("Export"), parent);
    button->setObjectName(QStringLiteral("websiteAuditExport"));
    button->setFlat(true);
    button->setIconSize(QSize(12, 12));
    button->setToolTip(QStringLiteral("Export the currently shown issues as CSV."));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont small = button->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    button->setFont(small);
    PaletteIcons::follow(button, QStringLiteral("square.and.arrow.up"), QPalette::ButtonText);
    button->setEnabled(!disabled);
    connect(button, &QPushButton::clicked, this, [this, panel] { exportVisibleFindings(panel); });
    return button;
}

void WebsiteAuditView::exportVisibleFindings(WebsiteAuditPanel panel)
{
    // The file holds the rows of the moment of the press, whatever arrives while the dialog is open.
    const auto exported = m_viewModel->csvExport(panel);
    if (!exported)
        return;
    QWidget *window = QApplication::activeWindow();
    if (!window)
        window = this->window();
    if (!window || !window->isVisible()) {
        m_viewModel->setExportErrorMessage(QStringLiteral("The save dialog could not be opened."));
        return;
    }
    const QString title = QStringLiteral("Export ") + WebsiteAuditPanels::rawValue(panel) + QStringLiteral(" Issues");
    QPointer<WebsiteAuditViewModel> viewModel = m_viewModel;
    const QString contents = exported->contents;
    m_saveDialog(window, title, exported->fileName, [viewModel, contents](std::optional<QString> path) {
        if (viewModel && path)
            viewModel->writeExport(*path, contents);
    });
}

void WebsiteAuditView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewModel->restoreSnapshot();
}

void WebsiteAuditView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        scheduleRefresh();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::websiteAudit,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new WebsiteAuditView(arguments.windowID, parent);
                            })
