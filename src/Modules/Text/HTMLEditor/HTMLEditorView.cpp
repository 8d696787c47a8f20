#include "Modules/Text/HTMLEditor/HTMLEditorView.h"

#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/CodeEditorThemeAppearance.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/Document/DocumentToolbar.h"
#include "Components/FileState/PromptDialog.h"
#include "Components/FindBar/TextFindBar.h"
#include "Components/HTMLSyntax/HTMLSyntaxHighlighter.h"
#include "Modules/Text/HTMLEditor/HTMLPreviewView.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const Theme &currentTheme(const AppEnvironment *environment)
{
    const ThemeManager *themes = themeManagerOf(environment);
    return themes ? themes->theme() : Theme::light();
}

} // namespace

HTMLEditorView::HTMLEditorView(QString windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_host(this, HTMLEditorViewModel::description())
{
    setObjectName(QStringLiteral("htmlEditorView"));
    m_model = new HTMLEditorViewModel(std::move(windowID), &m_host, this);
    DocumentViewKit::attach(this, m_model->session());

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    buildToolbar();
    m_layout->addWidget(m_toolbar);
    rebuildSplit();

    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(0);
    connect(&m_previewTimer, &QTimer::timeout, this, &HTMLEditorView::updatePreview);

    connect(m_model, &HTMLEditorViewModel::changed, this, &HTMLEditorView::refresh);
    connect(m_model, &HTMLEditorViewModel::previewTextChanged, this, &HTMLEditorView::schedulePreview);
    connect(m_model, &HTMLEditorViewModel::editorTextReplaced, this,
            [this] { DocumentViewKit::takeReplacedText(m_editor, m_model->session()); });
    connect(m_model, &HTMLEditorViewModel::findCommandIssued, this, &HTMLEditorView::updateFindBar);
    if (ThemeManager *themes = themeManagerOf(environment))
        connect(themes, &ThemeManager::themeChanged, this, &HTMLEditorView::themeOrSettingsChanged);
    if (SettingsManager *settings = settingsManagerOf(environment)) {
        connect(settings, &SettingsManager::settingsIDChanged, this, &HTMLEditorView::themeOrSettingsChanged);
        connect(settings, &SettingsManager::vimKeybindingsEnabledChanged, this,
                &HTMLEditorView::themeOrSettingsChanged);
    }
    refresh();
}

HTMLEditorView::~HTMLEditorView()
{
    // The editor reports to the model; it goes first.
    delete m_splitter;
    m_splitter = nullptr;
    m_editor = nullptr;
}

void HTMLEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_model->appear();
    }
}

void HTMLEditorView::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("htmlToolbar"));
    m_toolbar->setIconSize(QSize(18, 18));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto menuButton = [this](const char *name, const QString &icon, const QString &text,
                                   const QString &help) {
        return DocumentViewKit::addMenuButton(m_toolbar, QLatin1StringView(name), icon, text, help);
    };

    const DocumentToolbarCommands commands {QStringLiteral("html"), QStringLiteral("HTML")};
    m_openMenu = DocumentToolbar::addFileCommands(m_toolbar, m_model->session(), commands);
    DocumentToolbar::addFind(m_toolbar, m_model->session(), commands);

    QMenu *format = menuButton("htmlFormat", QStringLiteral("text.alignleft"), QStringLiteral("Format"),
                               QStringLiteral("Format HTML."));
    format->addAction(QStringLiteral("Format"), m_model, &HTMLEditorViewModel::formatHTML);
    format->addAction(QStringLiteral("Minify"), m_model, &HTMLEditorViewModel::minifyHTML);
    m_toolbar->addSeparator();

    QMenu *settings = menuButton("htmlEditorSettings", QStringLiteral("slider.horizontal.3"),
                                 QStringLiteral("Editor Settings"),
                                 QStringLiteral("Configure editor display options."));
    m_previewAction = settings->addAction(QStringLiteral("Preview Panel"));
    m_previewAction->setCheckable(true);
    connect(m_previewAction, &QAction::toggled, m_model, &HTMLEditorViewModel::setShowPreview);
    settings->addSeparator();
    m_lineNumbersAction = settings->addAction(QStringLiteral("Line Numbers"));
    m_lineNumbersAction->setCheckable(true);
    connect(m_lineNumbersAction, &QAction::toggled, m_model, &HTMLEditorViewModel::setShowLineNumbers);
    m_wordWrapAction = settings->addAction(QStringLiteral("Word Wrap"));
    m_wordWrapAction->setCheckable(true);
    connect(m_wordWrapAction, &QAction::toggled, m_model, &HTMLEditorViewModel::setWordWrap);
}

void HTMLEditorView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Open HTML File..."), QKeySequence(QStringLiteral("Ctrl+O")), m_model,
                   &HTMLEditorViewModel::openFile);
    menu.addAction(QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S")), this,
                   [this] { m_model->saveFile(); });
    menu.addAction(QStringLiteral("Save As..."), QKeySequence(QStringLiteral("Ctrl+Shift+S")), this,
                   [this] { m_model->saveAsFile(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("New Document"), m_model, &HTMLEditorViewModel::startNewDocument);
    menu.addAction(QStringLiteral("Find"), QKeySequence(QStringLiteral("Ctrl+F")), m_model,
                   &HTMLEditorViewModel::showFind);
    menu.exec(event->globalPos());
}

CodeEditorAppearance HTMLEditorView::editorAppearance() const
{
    return codeEditorAppearance(currentTheme(m_environment), settingsManagerOf(m_environment));
}

void HTMLEditorView::rebuildSplit()
{
    // The split and everything in it are built anew when the preview switch changes; the
    // editor takes the stored text, which already holds every edit.
    delete m_splitter;
    m_editor = nullptr;
    m_findBar = nullptr;
    m_preview = nullptr;
    m_splitShowsPreview = m_model->showPreview();

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("htmlSplit"));
    m_splitter->setChildrenCollapsible(false);
    m_leftPane = new QWidget(m_splitter);
    m_leftPane->setMinimumWidth(280);
    m_leftLayout = new QVBoxLayout(m_leftPane);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(0);

    m_editor = new CodeEditorView(std::make_shared<const HTMLSyntaxHighlighter>(currentTheme(m_environment)),
                                  m_leftPane);
    m_editor->setObjectName(QStringLiteral("htmlCodeEditor"));
    m_editor->setAppearance(editorAppearance());
    const SettingsManager *settings = settingsManagerOf(m_environment);
    m_editor->setVimKeybindingsEnabled(settings && settings->vimKeybindingsEnabled());
    m_editor->setEditable(true);
    m_editor->setAutoIndentOnNewline(true);
    m_editor->setShowLineNumbers(m_model->showLineNumbers());
    m_editor->setWordWrap(m_model->wordWrap());
    m_editor->setText(m_model->input(), m_model->editorTextVersion());
    QPointer<HTMLEditorViewModel> model(m_model);
    m_editor->setOnTextChange([model](const QString &text) {
        if (model)
            model->editorTextChanged(text);
    });
    m_editor->setOnIdleTextChange([model](const QString &text) {
        if (model)
            model->editorBecameIdle(text);
    });
    QPointer<CodeEditorView> editor(m_editor);
    m_model->setLiveTextSource([editor, model]() -> TextSnapshot {
        if (editor)
            return editor->textSnapshot();
        return TextSnapshot(model ? model->previewText() : QString());
    });
    m_leftLayout->addWidget(m_editor, 1);
    m_splitter->addWidget(m_leftPane);

    if (m_splitShowsPreview) {
        m_preview = new HTMLPreviewView(m_splitter);
        m_preview->setMinimumWidth(280);
        m_splitter->addWidget(m_preview);
        m_splitter->setStretchFactor(0, 1);
        m_splitter->setStretchFactor(1, 1);
        const int total = std::max(width(), 1000);
        m_splitter->setSizes({total / 2, total / 2});
        schedulePreview();
    }
    m_layout->addWidget(m_splitter, 1);
    updateFindBar();
}

void HTMLEditorView::themeOrSettingsChanged()
{
    if (!m_editor)
        return;
    m_editor->setHighlighter(std::make_shared<const HTMLSyntaxHighlighter>(currentTheme(m_environment)));
    m_editor->setAppearance(editorAppearance());
    const SettingsManager *settings = settingsManagerOf(m_environment);
    m_editor->setVimKeybindingsEnabled(settings && settings->vimKeybindingsEnabled());
}

void HTMLEditorView::refresh()
{
    setWindowTitle(m_model->viewTitle());
    {
        const QSignalBlocker a(m_previewAction), b(m_lineNumbersAction), c(m_wordWrapAction);
        m_previewAction->setChecked(m_model->showPreview());
        m_lineNumbersAction->setChecked(m_model->showLineNumbers());
        m_wordWrapAction->setChecked(m_model->wordWrap());
    }
    if (m_model->showPreview() != m_splitShowsPreview)
        rebuildSplit();
    if (m_editor) {
        m_editor->setShowLineNumbers(m_model->showLineNumbers());
        m_editor->setWordWrap(m_model->wordWrap());
        DocumentToolbar::showFindMatch(m_editor, m_model->currentFindHighlight(), m_model->findJumpRequest(),
                                       palette());
    }
    updateFindBar();
}

void HTMLEditorView::updateFindBar()
{
    DocumentViewKit::updateFindBar(m_findBar, m_model->session(), m_leftPane, m_leftLayout);
}

void HTMLEditorView::schedulePreview()
{
    if (m_preview)
        m_previewTimer.start();
}

void HTMLEditorView::updatePreview()
{
    if (!m_preview)
        return;
    const std::optional<QString> path = m_model->currentFilePath();
    m_preview->setDocument(m_model->previewText(), m_model->previewBaseFolder().value_or(QString()),
                           path ? QFileInfo(*path).fileName() : QString());
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::htmlEditor, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new HTMLEditorView(arguments.windowID, arguments.environment, parent);
})
