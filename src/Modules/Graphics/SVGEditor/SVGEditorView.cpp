#include "Modules/Graphics/SVGEditor/SVGEditorView.h"

#include "Components/CodeEditor/CodeEditorThemeAppearance.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/Document/DocumentToolbar.h"
#include "Components/FindBar/TextFindBar.h"
#include "Components/FrontToolCommands.h"
#include "Components/HTMLSyntax/HTMLSyntaxHighlighter.h"
#include "Components/PaletteIcons.h"
#include "Modules/Graphics/SVGEditor/SVGView.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

DocumentDescription exportDescription()
{
    DocumentDescription d = SVGEditorViewModel::description();
    d.objectNamePrefix = QStringLiteral("svgExport");
    d.savePanelTitle = QStringLiteral("Export SVG as PNG");
    d.saveFilters = {QStringLiteral("PNG image (*.png)")};
    d.defaultSuffix = QStringLiteral("png");
    return d;
}

} // namespace

SVGEditorView::SVGEditorView(QString windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_host(this, SVGEditorViewModel::description()),
      m_exportHost(this, exportDescription())
{
    setObjectName(QStringLiteral("svgEditorView"));
    setAcceptDrops(true);
    m_model = new SVGEditorViewModel(std::move(windowID), &m_host, this);
    DocumentViewKit::attach(this, m_model->session());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar();
    layout->addWidget(m_toolbar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("svgSplit"));
    m_splitter->setChildrenCollapsible(false);
    m_leftPane = new QWidget(m_splitter);
    m_leftPane->setMinimumWidth(280);
    m_leftLayout = new QVBoxLayout(m_leftPane);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(0);
    const Theme &theme = environment && environment->themeManager ? environment->themeManager->theme() : Theme::light();
    m_editor = new CodeEditorView(std::make_shared<const HTMLSyntaxHighlighter>(theme), m_leftPane);
    m_editor->setObjectName(QStringLiteral("svgCodeEditor"));
    m_editor->setEditable(true);
    m_editor->setShowLineNumbers(false);
    m_editor->setWordWrap(true);
    m_editor->setAutoIndentOnNewline(true);
    m_editor->setText(m_model->input(), m_model->session()->editorTextVersion());
    QPointer<SVGEditorViewModel> model(m_model);
    m_editor->setOnTextChange([model](const QString &text) {
        if (model)
            model->editorTextChanged(text);
    });
    m_leftLayout->addWidget(m_editor, 1);
    m_splitter->addWidget(m_leftPane);
    m_preview = new SVGView(&m_model->zoom(), m_splitter);
    m_splitter->addWidget(m_preview);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({500, 500});
    layout->addWidget(m_splitter, 1);
    styleEditor();

    connect(m_model, &SVGEditorViewModel::changed, this, &SVGEditorView::refresh);
    connect(m_model, &SVGEditorViewModel::editorTextReplaced, this,
            [this] { DocumentViewKit::takeReplacedText(m_editor, m_model->session()); });
    connect(m_model, &SVGEditorViewModel::inputRevisionChanged, this,
            [this] { m_preview->setSvgString(m_model->input()); });
    connect(m_model, &SVGEditorViewModel::findCommandIssued, this, &SVGEditorView::refresh);
    if (environment && environment->themeManager)
        connect(environment->themeManager, &ThemeManager::themeChanged, this, &SVGEditorView::styleEditor);
    if (environment && environment->settingsManager)
        connect(environment->settingsManager, &SettingsManager::settingsIDChanged, this, &SVGEditorView::styleEditor);
    m_preview->setSvgString(m_model->input());
    refresh();
}

SVGEditorView::~SVGEditorView()
{
    // The editor reports to the model; it goes first.
    delete m_splitter;
    m_editor = nullptr;
}

void SVGEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_model->appear();
        m_preview->setSvgString(m_model->input());
    }
}

void SVGEditorView::styleEditor()
{
    const ThemeManager *themes = m_environment ? m_environment->themeManager : nullptr;
    const Theme &theme = themes ? themes->theme() : Theme::light();
    const SettingsManager *settings = m_environment ? m_environment->settingsManager : nullptr;
    m_editor->setHighlighter(std::make_shared<const HTMLSyntaxHighlighter>(theme));
    m_editor->setAppearance(codeEditorAppearance(theme, settings));
}

void SVGEditorView::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("svgToolbar"));
    m_toolbar->setIconSize(QSize(18, 18));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A button that repeats a menu command goes through the menu's action, so both act alike.
    const auto throughMenu = [](ToolCommand routed, std::function<void()> direct) {
        return [routed, direct = std::move(direct)] {
            if (!FrontToolCommands::shared().perform(routed))
                direct();
        };
    };
    const auto zoomButton = [this](const char *name, const QString &icon, const QString &text, const QString &help,
                                   const QList<QKeySequence> &keys, void (SVGPreviewZoom::*step)()) {
        QAction *action = m_toolbar->addAction(text);
        action->setObjectName(QLatin1StringView(name));
        PaletteIcons::follow(action, icon, m_toolbar);
        action->setToolTip(help + QStringLiteral(" (") + keys.constFirst().toString(QKeySequence::NativeText) + u')');
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, step] {
            const double scale = m_model->zoom().scale;
            const QSizeF offset = m_model->zoom().offset;
            (m_model->zoom().*step)();
            m_preview->animateZoomFrom(scale, offset);
        });
    };
    const auto menuButton = [this](const char *name, const QString &icon, const QString &text, const QString &help) {
        return DocumentViewKit::addMenuButton(m_toolbar, QLatin1StringView(name), icon, text, help);
    };
    DocumentSession *session = m_model->session();

    DocumentToolbarCommands commands {QStringLiteral("svg"), QStringLiteral("SVG")};
    commands.newDocument = throughMenu(ToolCommand::newDocument, [session] { session->startNewDocument(); });
    commands.save = throughMenu(ToolCommand::save, [session] { session->saveFile(); });
    // The button closes a shown bar; otherwise it is the menu's Find.
    commands.find = [session, openFind = throughMenu(ToolCommand::find, [session] { session->openFind(); })] {
        if (session->isFindVisible())
            session->closeFind();
        else
            openFind();
    };
    m_openMenu = DocumentToolbar::addFileCommands(m_toolbar, session, commands);
    DocumentToolbar::addFind(m_toolbar, session, commands);

    zoomButton("svgActualSize", QStringLiteral("1.magnifyingglass"), QStringLiteral("100%"),
               QStringLiteral("Show SVG at 100%."), {QKeySequence(QStringLiteral("Ctrl+1"))},
               &SVGPreviewZoom::zoomToActualSize);
    zoomButton("svgZoomOut", QStringLiteral("minus.magnifyingglass"), QStringLiteral("Zoom Out"),
               QStringLiteral("Zoom out."), {QKeySequence(QStringLiteral("Ctrl+-"))}, &SVGPreviewZoom::zoomOut);
    zoomButton("svgZoomIn", QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom In"),
               QStringLiteral("Zoom in."), {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))},
               &SVGPreviewZoom::zoomIn);
    m_toolbar->addSeparator();

    m_quickActions = menuButton("svgQuickActions", QStringLiteral("wand.and.stars"), QStringLiteral("Quick Actions"),
                                QStringLiteral("Quick Actions"));
    const auto item = [this](const QString &icon, const QString &text, auto slot) {
        QAction *action = m_quickActions->addAction(text, m_model, slot);
        PaletteIcons::follow(action, icon, m_quickActions);
        return action;
    };
    item(QStringLiteral("curlybraces"), QStringLiteral("Format SVG"), &SVGEditorViewModel::formatSVG);
    item(QStringLiteral("arrow.down.left.and.arrow.up.right"), QStringLiteral("Minify SVG"),
         &SVGEditorViewModel::minifySVG);
    m_quickActions->addSeparator();
    item(QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("Remove Width/Height"),
         &SVGEditorViewModel::makeResponsive);
    item(QStringLiteral("paintpalette"), QStringLiteral("Set to CurrentColor"), &SVGEditorViewModel::setToCurrentColor);
    item(QStringLiteral("eraser"), QStringLiteral("Clean Metadata"), &SVGEditorViewModel::cleanMetadata);
    m_quickActions->addSeparator();
    item(QStringLiteral("doc.on.doc"), QStringLiteral("Copy as Data URI"), &SVGEditorViewModel::copyDataURI);
    QAction *exportAction = m_quickActions->addAction(QStringLiteral("Export as PNG..."), this, &SVGEditorView::exportPNG);
    PaletteIcons::follow(exportAction, QStringLiteral("photo"), m_quickActions);
}

void SVGEditorView::exportPNG()
{
    if (!m_model->canExportPNG()) {
        qWarning().noquote() << QStringLiteral("Error: Could not create NSImage from SVG data");
        return;
    }
    QPointer<SVGEditorViewModel> model(m_model);
    m_exportHost.presentSavePanel(QStringLiteral("icon.png"), [model](std::optional<QString> path) {
        if (model && path)
            model->exportPNG(*path);
    });
}

void SVGEditorView::refresh()
{
    setWindowTitle(m_model->viewTitle());
    DocumentToolbar::showFindMatch(m_editor, m_model->session()->currentFindHighlight(),
                                   m_model->session()->findJumpRequest(), palette());
    DocumentViewKit::updateFindBar(m_findBar, m_model->session(), m_leftPane, m_leftLayout);
}

void SVGEditorView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void SVGEditorView::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    openDroppedFiles(event->mimeData()->urls());
}

void SVGEditorView::openDroppedFiles(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    const QString path = urls.constFirst().toLocalFile();
    if (QFileInfo(path).suffix().toLower() != QStringLiteral("svg"))
        return;
    QPointer<SVGEditorViewModel> model(m_model);
    QTimer::singleShot(0, this, [model, path] {
        if (model)
            model->session()->loadFromOutside(path);
    });
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::svgEditor, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new SVGEditorView(arguments.windowID, arguments.environment, parent);
})
