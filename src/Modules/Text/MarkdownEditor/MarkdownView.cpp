#include "Modules/Text/MarkdownEditor/MarkdownView.h"

#include "Components/CodeEditor/CodeEditorThemeAppearance.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/Document/DocumentToolbar.h"
#include "Components/FileState/PromptDialog.h"
#include "Components/FindBar/TextFindBar.h"
#include "Components/MarkdownRendering/MarkdownRenderingView.h"
#include "Modules/Text/MarkdownEditor/MarkdownPreviewSettingsView.h"
#include "Modules/Text/MarkdownEditor/MarkdownPreviewTheme.h"
#include "Modules/Text/MarkdownEditor/MarkdownSyntaxHighlighter.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

MarkdownView::MarkdownView(QString windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_host(this, MarkdownViewModel::description())
{
    setObjectName(QStringLiteral("markdownView"));
    m_model = new MarkdownViewModel(std::move(windowID), &m_host, this);
    DocumentViewKit::attach(this, m_model->session());
    QPointer<MarkdownViewModel> model(m_model);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar();
    layout->addWidget(m_toolbar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("markdownSplit"));
    m_splitter->setChildrenCollapsible(false);
    m_leftPane = new QWidget(m_splitter);
    m_leftLayout = new QVBoxLayout(m_leftPane);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(0);

    m_editor = new CodeEditorView(nullptr, m_leftPane);
    m_editor->setObjectName(QStringLiteral("markdownEditor"));
    m_editor->setEditable(true);
    m_editor->setAutoIndentOnNewline(false);
    m_editor->setText(m_model->input(), m_model->editorTextVersion());
    m_editor->setOnTextChange([model](const QString &text) {
        if (model)
            model->editorTextChanged(text);
    });
    m_editor->setOnBridgeReady([model](std::shared_ptr<CodeEditorBridge> bridge) {
        if (model)
            model->setEditorBridge(bridge);
    });
    m_editor->setOnScrollProgressChange([model](double progress) {
        if (model)
            model->editorScrolled(progress);
    });
    m_leftLayout->addWidget(m_editor, 1);

    // The outside-change notice stands in a row of its own above the text, never over it.
    m_pillRow = new QWidget(m_leftPane);
    m_pillRow->setObjectName(QStringLiteral("markdownModifiedRow"));
    auto *pillLayout = new QHBoxLayout(m_pillRow);
    pillLayout->setContentsMargins(0, 6, 0, 6);
    m_pill = new QPushButton(m_pillRow);
    pillLayout->addStretch(1);
    pillLayout->addWidget(m_pill);
    pillLayout->addStretch(1);
    m_pillRow->hide();
    m_leftLayout->insertWidget(m_leftLayout->indexOf(m_editor), m_pillRow);
    m_pill->setObjectName(QStringLiteral("markdownModifiedPill"));
    m_pill->setFlat(true);
    m_pill->setCursor(Qt::PointingHandCursor);
    m_pill->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    m_pill->setToolTip(QStringLiteral("Reload the file from disk (Ctrl+R)."));
    m_pill->setText(QStringLiteral("File modified outside Brindlex   Reload Ctrl+R"));
    connect(m_pill, &QPushButton::clicked, m_model, &MarkdownViewModel::requestReload);

    m_splitter->addWidget(m_leftPane);
    m_previewPane = new QWidget(m_splitter);
    m_previewPane->setObjectName(QStringLiteral("markdownPreviewPane"));
    m_previewPane->setAutoFillBackground(true);
    m_previewPane->setBackgroundRole(QPalette::Base);
    auto *previewLayout = new QVBoxLayout(m_previewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new MarkdownRenderingView(m_previewPane);
    m_preview->setObjectName(QStringLiteral("markdownPreview"));
    m_preview->setOnScrollProgressChange([model](double progress) {
        if (model)
            model->previewScrolled(progress);
    });
    m_model->setPreviewScrollBridge(m_preview->scrollBridge());
    previewLayout->addWidget(m_preview);
    m_splitter->addWidget(m_previewPane);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MarkdownView::showContextMenu);

    // Window resizing has no begin or end here: the preview steps aside while the size changes
    // and comes back after a quiet moment, so the web page is not laid out at every step.
    m_resizeQuiet.setSingleShot(true);
    m_resizeQuiet.setInterval(resizeQuietMs);
    connect(&m_resizeQuiet, &QTimer::timeout, this, [this] {
        m_isResizing = false;
        m_preview->setVisible(true);
    });

    connect(m_model, &MarkdownViewModel::changed, this, &MarkdownView::refresh);
    connect(m_model, &MarkdownViewModel::editorTextVersionChanged, this,
            [this] { DocumentViewKit::takeReplacedText(m_editor, m_model->session()); });
    connect(m_model, &MarkdownViewModel::inputRevisionChanged, this, [this](int revision) {
        if (m_findBar)
            m_findBar->setRevision(revision);
        renderPreview();
    });
    connect(m_model, &MarkdownViewModel::findCommandIssued, this, &MarkdownView::updateFindBar);
    if (ThemeManager *themes = themeManagerOf(environment))
        connect(themes, &ThemeManager::themeChanged, this, &MarkdownView::applyAppearance);
    connect(&AppAppearance::shared(), &AppAppearance::effectiveAppearanceChanged, this,
            &MarkdownView::applyAppearance);
    if (SettingsManager *settings = settingsManagerOf(environment)) {
        connect(settings, &SettingsManager::settingsIDChanged, this, &MarkdownView::applyAppearance);
        connect(settings, &SettingsManager::vimKeybindingsEnabledChanged, this, &MarkdownView::applyAppearance);
        connect(settings, &SettingsManager::markdownPreviewFontSizeChanged, this, &MarkdownView::renderPreview);
        connect(settings, &SettingsManager::markdownPreviewLineSpacingChanged, this, &MarkdownView::renderPreview);
    }
    applyAppearance();
    refresh();
}

MarkdownView::~MarkdownView()
{
    // The editor goes first, while the model it reports to still exists.
    delete m_editor;
    m_editor = nullptr;
}

void MarkdownView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
    if (!m_appeared) {
        m_appeared = true;
        const int total = std::max(width(), 900);
        m_splitter->setSizes({total / 2, total - total / 2});
    }
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_appeared || !event->oldSize().isValid() || event->oldSize() == event->size())
        return;
    if (m_model->showPreview()) {
        m_isResizing = true;
        m_preview->setVisible(false);
        m_resizeQuiet.start();
    }
}

void MarkdownView::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("markdownToolbar"));
    m_toolbar->setIconSize(QSize(18, 18));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    const DocumentToolbarCommands commands {QStringLiteral("markdown"), QStringLiteral("Markdown")};
    m_openMenu = DocumentToolbar::addFileCommands(m_toolbar, m_model->session(), commands);
    DocumentToolbar::addFind(m_toolbar, m_model->session(), commands);

    QMenu *menu = DocumentViewKit::addMenuButton(m_toolbar, QStringLiteral("markdownEditorSettings"),
                                                 QStringLiteral("slider.horizontal.3"), QStringLiteral("Editor Settings"),
                                                 QStringLiteral("Configure editor display options."));
    m_previewAction = menu->addAction(QStringLiteral("Preview Panel"));
    m_previewAction->setCheckable(true);
    connect(m_previewAction, &QAction::toggled, m_model, &MarkdownViewModel::setShowPreview);
    m_syncAction = menu->addAction(QStringLiteral("Synchronized Scrolling"));
    m_syncAction->setCheckable(true);
    connect(m_syncAction, &QAction::toggled, m_model, &MarkdownViewModel::setSynchronizeScrolling);
    QAction *previewSettings = menu->addAction(QStringLiteral("Preview Settings…"));
    connect(previewSettings, &QAction::triggered, this, &MarkdownView::presentPreviewSettings);
    menu->addSeparator();
    m_lineNumbersAction = menu->addAction(QStringLiteral("Line Numbers"));
    m_lineNumbersAction->setCheckable(true);
    connect(m_lineNumbersAction, &QAction::toggled, m_model, &MarkdownViewModel::setShowLineNumbers);
    m_wordWrapAction = menu->addAction(QStringLiteral("Word Wrap"));
    m_wordWrapAction->setCheckable(true);
    connect(m_wordWrapAction, &QAction::toggled, m_model, &MarkdownViewModel::setWordWrap);
}

void MarkdownView::showContextMenu(const QPoint &position)
{
    QMenu menu(this);
    QAction *open = menu.addAction(QStringLiteral("Open Markdown File..."), m_model, &MarkdownViewModel::openFile);
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    QAction *save = menu.addAction(QStringLiteral("Save"), this, [this] { m_model->saveFile(); });
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    QAction *saveAs = menu.addAction(QStringLiteral("Save As..."), this, [this] {
        QTimer::singleShot(0, m_model, [model = QPointer<MarkdownViewModel>(m_model)] {
            if (model)
                model->saveAsFile();
        });
    });
    saveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    menu.addSeparator();
    menu.addAction(QStringLiteral("New Document"), m_model, &MarkdownViewModel::startNewDocument);
    menu.exec(mapToGlobal(position));
}

void MarkdownView::presentPreviewSettings()
{
    auto *sheet = new MarkdownPreviewSettingsView(settingsManagerOf(m_environment), dialogParent());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

bool MarkdownView::isDarkAppearance() const
{
    return AppAppearance::shared().isDark();
}

CodeEditorAppearance MarkdownView::editorAppearance() const
{
    const ThemeManager *themes = themeManagerOf(m_environment);
    return codeEditorAppearance(themes ? themes->theme() : Theme::light(), settingsManagerOf(m_environment));
}

void MarkdownView::applyAppearance()
{
    const ThemeManager *themes = themeManagerOf(m_environment);
    const Theme &theme = themes ? themes->theme() : Theme::light();
    const CodeEditorAppearance appearance = editorAppearance();
    m_editor->setAppearance(appearance);
    m_editor->setHighlighter(std::make_shared<MarkdownSyntaxHighlighter>(theme, appearance.font, true));
    if (const SettingsManager *settings = settingsManagerOf(m_environment))
        m_editor->setVimKeybindingsEnabled(settings->vimKeybindingsEnabled());

    const bool dark = isDarkAppearance();
    const QString background = dark ? QStringLiteral("rgb(107, 64, 20)") : QStringLiteral("rgb(255, 209, 122)");
    const QString text = dark ? QStringLiteral("#f5e6d3") : QStringLiteral("#3b2a10");
    m_pill->setStyleSheet(QStringLiteral("QPushButton#markdownModifiedPill{background:%1;color:%2;border:none;"
                                         "border-radius:12px;padding:5px 11px;font-size:12px;font-weight:600;}")
                              .arg(background, text));
    renderPreview();
}

void MarkdownView::renderPreview()
{
    if (!m_model->showPreview())
        return;
    const SettingsManager *settings = settingsManagerOf(m_environment);
    const double fontSize = settings ? settings->markdownPreviewFontSize() : 13.0;
    const double lineSpacing = settings ? settings->markdownPreviewLineSpacing() : 1.2;
    m_preview->setLiveMarkdown(m_model->previewMarkdown(),
                               MarkdownPreviewTheme::make(fontSize, lineSpacing, isDarkAppearance()));
}

void MarkdownView::updatePreview()
{
    const bool show = m_model->showPreview();
    if (show != m_previewPane->isVisibleTo(this)) {
        m_previewPane->setVisible(show);
        if (show)
            renderPreview();
    }
}

void MarkdownView::refresh()
{
    setWindowTitle(m_model->viewTitle());
    {
        const QSignalBlocker a(m_previewAction), b(m_syncAction), c(m_lineNumbersAction), d(m_wordWrapAction);
        m_previewAction->setChecked(m_model->showPreview());
        m_syncAction->setChecked(m_model->synchronizeScrolling());
        m_syncAction->setEnabled(m_model->showPreview());
        m_lineNumbersAction->setChecked(m_model->showLineNumbers());
        m_wordWrapAction->setChecked(m_model->wordWrap());
    }
    m_editor->setShowLineNumbers(m_model->showLineNumbers());
    m_editor->setWordWrap(m_model->wordWrap());
    DocumentToolbar::showFindMatch(m_editor, m_model->currentFindHighlight(), m_model->findJumpRequest(), palette());
    m_pillRow->setVisible(m_model->wasModifiedExternally());
    updatePreview();
    updateFindBar();

    QPointer<MarkdownViewModel> model(m_model);
    PromptDialog::follow(m_reloadPrompt, m_model->isReloadConfirmationPresented(), [this, model] {
        auto *dialog = new PromptDialog(dialogParent(), QStringLiteral("Reload Modified File?"),
                                        QStringLiteral("Reloading will discard your unsaved changes in Brindlex."),
                                        {{QStringLiteral("Cancel"), PromptDialog::Role::Cancel},
                                         {QStringLiteral("Reload"), PromptDialog::Role::Destructive}});
        dialog->setObjectName(QStringLiteral("markdownReloadPrompt"));
        connect(dialog, &PromptDialog::answered, this, [model](int index) {
            if (!model)
                return;
            if (index == 1)
                model->confirmReload();
            else
                model->cancelReload();
        });
        return dialog;
    });
}

void MarkdownView::updateFindBar()
{
    DocumentViewKit::updateFindBar(m_findBar, m_model->session(), m_leftPane, m_leftLayout);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::markdown, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new MarkdownView(arguments.windowID, arguments.environment, parent);
})
