#include "Modules/Data/JSON/JSONView.h"

#include "Components/CodeEditor/CodeEditorThemeAppearance.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/Document/DocumentToolbar.h"
#include "Components/FileState/PromptDialog.h"
#include "Components/FindBar/TextFindBar.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Modules/Data/JSON/JSONBannerButton.h"
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONEditorView.h"
#include "Modules/Data/JSON/JSONSidebarView.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

JSONView::JSONView(QString windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_host(this, JSONViewModel::description())
{
    setObjectName(QStringLiteral("jsonView"));
    m_model = new JSONViewModel(std::move(windowID), &m_host, this);
    DocumentViewKit::attach(this, m_model->documentSession());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar();
    layout->addWidget(m_toolbar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_leftPane = new QWidget(m_splitter);
    m_leftLayout = new QVBoxLayout(m_leftPane);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(0);
    m_errorBannerButton = new JSONBannerButton(QStringLiteral("Show"), 1.0, 0.2);
    connect(m_errorBannerButton, &QPushButton::clicked, m_model, &JSONViewModel::bannerAction);
    m_errorBanner = new StatusBannerView(StatusBannerType::error, QString(), {m_errorBannerButton},
                                         themeManagerOf(environment),
                                         settingsManagerOf(environment), m_leftPane);
    m_errorBanner->hide();
    m_leftLayout->addWidget(m_errorBanner);
    m_draftBanner
        = new StatusBannerView(StatusBannerType::warning, QString(), themeManagerOf(environment),
                               settingsManagerOf(environment), m_leftPane);
    m_draftBanner->hide();
    m_leftLayout->addWidget(m_draftBanner);
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("jsonLoadingProgress"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    m_loadingBanner = new StatusBannerView(StatusBannerType::info, QString(), {busy},
                                           themeManagerOf(environment),
                                           settingsManagerOf(environment), m_leftPane);
    m_loadingBanner->setObjectName(QStringLiteral("jsonLoadingBanner"));
    m_loadingBanner->hide();
    m_leftLayout->addWidget(m_loadingBanner);
    m_loadingBannerDelay.setSingleShot(true);
    m_loadingBannerDelay.setInterval(loadingBannerDelayMs);
    connect(&m_loadingBannerDelay, &QTimer::timeout, this, [this] {
        if (!m_model->busyMessage())
            return;
        m_loadingBanner->show();
        m_leftLayout->activate();
    });
    m_splitter->addWidget(m_leftPane);
    m_splitter->setStretchFactor(0, 2);
    layout->addWidget(m_splitter, 1);

    rebuildEditor();
    updateSidebar();

    connect(m_model, &JSONViewModel::changed, this, &JSONView::refresh);
    connect(m_model, &JSONViewModel::focusEditorRequested, this, [this] {
        if (m_editor)
            m_editor->focusEditor();
    });
    connect(m_model->session(), &JSONDocumentSession::editVersionChanged, this, [this](qint64 version) {
        if (m_findBar)
            m_findBar->setRevision(int(version));
    });
    if (ThemeManager *themes = themeManagerOf(environment))
        connect(themes, &ThemeManager::themeChanged, this, &JSONView::themeOrSettingsChanged);
    if (SettingsManager *settings = settingsManagerOf(environment)) {
        connect(settings, &SettingsManager::settingsIDChanged, this, &JSONView::themeOrSettingsChanged);
        connect(settings, &SettingsManager::vimKeybindingsEnabledChanged, this, &JSONView::themeOrSettingsChanged);
    }
    refresh();
}

JSONView::~JSONView()
{
    // The editor goes first, while the session it reports to still exists.
    delete m_editor;
    m_editor = nullptr;
}

void JSONView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_restored) {
        m_restored = true;
        m_model->restore();
    }
}

JSONTheme JSONView::jsonTheme() const
{
    const ThemeManager *themes = themeManagerOf(m_environment);
    return toJSONTheme(themes ? themes->theme() : Theme::light());
}

void JSONView::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("jsonToolbar"));
    m_toolbar->setIconSize(QSize(18, 18));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const DocumentToolbarCommands commands {QStringLiteral("json"), QStringLiteral("JSON")};
    m_openMenu = DocumentToolbar::addFileCommands(m_toolbar, m_model->documentSession(), commands);

    QMenu *copyMenu = DocumentViewKit::addMenuButton(m_toolbar, QStringLiteral("jsonCopy"), QStringLiteral("icons8-copy"),
                                                     QStringLiteral("Copy"),
                                                     QStringLiteral("Copy JSON in various formats."));
    copyMenu->addAction(QStringLiteral("Copy"), this, [this] { m_model->copyJSON(JSONCopyMode::plain); });
    copyMenu->addAction(QStringLiteral("Copy Escaped"), this, [this] { m_model->copyJSON(JSONCopyMode::escaped); });
    copyMenu->addAction(QStringLiteral("Copy Minified"), this, [this] { m_model->copyJSON(JSONCopyMode::minified); });
    copyMenu->addSeparator();
    copyMenu->addAction(QStringLiteral("Copy Filtered"), this, [this] { m_model->copyJSON(JSONCopyMode::filtered); });

    DocumentToolbar::addFind(m_toolbar, m_model->documentSession(), commands);

    QMenu *formatMenu = DocumentViewKit::addMenuButton(m_toolbar, QStringLiteral("jsonFormat"),
                                                       QStringLiteral("text.alignleft"), QStringLiteral("Format"),
                                                       QStringLiteral("Format JSON in different styles."));
    formatMenu->addAction(QStringLiteral("Pretty"), this, [this] { m_model->format(JSONViewModel::FormatCommand::pretty); });
    formatMenu->addAction(QStringLiteral("Smart"), this, [this] { m_model->format(JSONViewModel::FormatCommand::smart); });
    formatMenu->addAction(QStringLiteral("Minify"), this, [this] { m_model->format(JSONViewModel::FormatCommand::minify); });
    m_toolbar->addSeparator();

    QMenu *settingsMenu = DocumentViewKit::addMenuButton(m_toolbar, QStringLiteral("jsonEditorSettings"),
                                                         QStringLiteral("slider.horizontal.3"),
                                                         QStringLiteral("Editor Settings"),
                                                         QStringLiteral("Configure editor display options."));
    m_toolsPanelAction = settingsMenu->addAction(QStringLiteral("Tree & Query"));
    m_toolsPanelAction->setCheckable(true);
    connect(m_toolsPanelAction, &QAction::toggled, m_model, &JSONViewModel::setShowToolsPanel);
    settingsMenu->addSeparator();
    m_lineNumbersAction = settingsMenu->addAction(QStringLiteral("Line Numbers"));
    m_lineNumbersAction->setCheckable(true);
    connect(m_lineNumbersAction, &QAction::toggled, m_model, &JSONViewModel::setShowLineNumbers);
    m_wordWrapAction = settingsMenu->addAction(QStringLiteral("Word Wrap"));
    m_wordWrapAction->setCheckable(true);
    connect(m_wordWrapAction, &QAction::toggled, m_model, &JSONViewModel::setWordWrap);
}

CodeEditorAppearance JSONView::editorAppearance() const
{
    const ThemeManager *themes = themeManagerOf(m_environment);
    return codeEditorAppearance(themes ? themes->theme() : Theme::light(), settingsManagerOf(m_environment));
}

QString JSONView::editorIdentity() const
{
    const ThemeManager *themes = themeManagerOf(m_environment);
    const SettingsManager *settings = settingsManagerOf(m_environment);
    return (themes ? themes->theme().name : Theme::light().name) + u' '
           + (settings ? settings->settingsID() : QString())
           + (settings && settings->vimKeybindingsEnabled() ? QStringLiteral(" vim") : QString());
}

void JSONView::rebuildEditor()
{
    JSONDocumentSession *session = m_model->session();
    // Text the old editor holds but has not reported yet goes with the document.
    QString text = session->committedText();
    if (m_editor) {
        const QString live = m_editor->codeEditor()->text();
        if (live != session->committedText())
            m_model->commitEditorText(live);
        text = live;
        delete m_editor;
    }
    const SettingsManager *settings = settingsManagerOf(m_environment);
    m_editor = new JSONEditorView(session, text, jsonTheme(), editorAppearance(),
                                  settings && settings->vimKeybindingsEnabled(), m_leftPane);
    m_editorIdentity = editorIdentity();
    m_editor->setOnIdleTextSnapshot([this](const TextSnapshot &idle) { m_model->commitEditorSnapshot(idle); });
    m_leftLayout->insertWidget(m_findBar ? 1 : 0, m_editor, 1);
    m_editor->setShowLineNumbers(m_model->showLineNumbers());
    m_editor->setWordWrap(m_model->wordWrap());
}

void JSONView::themeOrSettingsChanged()
{
    if (editorIdentity() != m_editorIdentity)
        rebuildEditor();
    // The side panel keeps its tabs and takes the new colours.
    if (m_sidebar)
        m_sidebar->setTheme(jsonTheme());
    refresh();
}

void JSONView::updateSidebar()
{
    const bool show = m_model->showToolsPanel();
    if (show && !m_sidebar) {
        QPointer<JSONViewModel> model(m_model);
        m_sidebar = new JSONSidebarView(m_model, jsonTheme(), [model](const QString &text) {
            if (!model)
                return;
            model->saveText(text, model->textStorageURL());
            model->session()->commitFromEditor(text);
        }, themeManagerOf(m_environment), settingsManagerOf(m_environment), m_splitter);
        m_splitter->addWidget(m_sidebar);
        m_splitter->setStretchFactor(1, 1);
        const int total = std::max(width(), 900);
        m_splitter->setSizes({total * 3 / 5, total * 2 / 5});
    } else if (!show && m_sidebar) {
        delete m_sidebar;
        m_sidebar = nullptr;
    }
}

void JSONView::refresh()
{
    setWindowTitle(m_model->viewTitle());
    {
        const QSignalBlocker a(m_toolsPanelAction), b(m_lineNumbersAction), c(m_wordWrapAction);
        m_toolsPanelAction->setChecked(m_model->showToolsPanel());
        m_lineNumbersAction->setChecked(m_model->showLineNumbers());
        m_wordWrapAction->setChecked(m_model->wordWrap());
    }
    updateSidebar();
    if (m_editor) {
        m_editor->setShowLineNumbers(m_model->showLineNumbers());
        m_editor->setWordWrap(m_model->wordWrap());
        DocumentToolbar::showFindMatch(m_editor, m_model->currentFindHighlight(), m_model->editorJumpRequest(),
                                       palette());
    }
    updateFindBar();

    m_errorBanner->setVisible(m_model->shouldShowErrorBanner());
    if (m_model->shouldShowErrorBanner()) {
        m_errorBanner->setMessage(m_model->footerMessage());
        m_errorBannerButton->setText(m_model->canRepair() ? QStringLiteral("Repair")
                                                          : QStringLiteral("Show"));
    }
    const std::optional<QString> &draftMessage
        = m_model->draftSaveError() ? m_model->draftSaveError() : m_model->restoreNotice();
    m_draftBanner->setVisible(draftMessage.has_value());
    if (draftMessage)
        m_draftBanner->setMessage(*draftMessage);
    const std::optional<QString> busy = m_model->busyMessage();
    if (busy) {
        if (m_loadingBanner->isHidden() && m_loadingBannerDelay.interval() == 0) {
            m_loadingBanner->show();
            m_leftLayout->activate();
        } else if (m_loadingBanner->isHidden() && !m_loadingBannerDelay.isActive()) {
            m_loadingBannerDelay.start();
        }
    } else {
        m_loadingBannerDelay.stop();
        if (!m_loadingBanner->isHidden()) {
            m_loadingBanner->hide();
            // The editor takes its new height at once: a text arriving next is laid out once,
            // at the height it keeps.
            m_leftLayout->activate();
        }
    }
    if (busy)
        m_loadingBanner->setMessage(*busy);
}

void JSONView::updateFindBar()
{
    DocumentViewKit::updateFindBar(m_findBar, m_model->documentSession(), m_leftPane, m_leftLayout,
                                   int(m_model->session()->editVersion()));
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::json, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new JSONView(arguments.windowID, arguments.environment, parent);
})
