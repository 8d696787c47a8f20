#include "Modules/Data/HexViewer/HexViewerView.h"

#include "Components/FileState/DropAreaView.h"
#include "Components/FrontToolCommands.h"
#include "Components/PaletteIcons.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Data/HexViewer/HexDumpView.h"
#include "Modules/Data/HexViewer/HexViewerModel.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

HexViewerView::HexViewerView(const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_model(new HexViewerModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    auto *open = new QToolButton(toolbar);
    open->setText(QStringLiteral("Open"));
    PaletteIcons::follow(open, QStringLiteral("icons8-folder"), QPalette::WindowText);
    open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The File menu's Open holds Ctrl+O; the button only says so.
    open->setToolTip(QStringLiteral("Open a file to view its hex dump. (%1)")
                         .arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)));
    connect(open, &QToolButton::clicked, this, &HexViewerView::openFile);
    toolbar->addWidget(open);
    FrontToolCommands::shared().claim(this, ToolCommand::openFile, [this] { openFile(); });
    layout->addWidget(toolbar);

    m_stack = new QStackedWidget(this);
    m_dropArea = new DropAreaView(QStringLiteral("doc.on.doc"), QStringLiteral("Drop a file here"),
                                  std::nullopt, QStringLiteral("Browse File"), m_stack);
    connect(m_dropArea, &DropAreaView::actionTriggered, this, &HexViewerView::openFile);
    m_dump = new HexDumpView(m_model, environment ? environment->themeManager : nullptr,
                             environment ? environment->settingsManager : nullptr, m_stack);
    m_stack->addWidget(m_dropArea);
    m_stack->addWidget(m_dump);
    layout->addWidget(m_stack, 1);
    ViewExtensions::useContentBackground(this);
    setAcceptDrops(true);

    chooseOpenPath = [this] {
        return QFileDialog::getOpenFileName(window(), QStringLiteral("Open File"));
    };
}

bool HexViewerView::isShowingDump() const
{
    return m_stack->currentWidget() == m_dump;
}

void HexViewerView::openFile()
{
    const QString path = chooseOpenPath ? chooseOpenPath() : QString();
    if (!path.isEmpty())
        loadFile(path);
}

void HexViewerView::loadFile(const QString &path)
{
    m_stack->setCurrentWidget(m_dump);
    m_model->loadFile(path);
    m_dump->scrollToRow(0);
}

void HexViewerView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!isShowingDump() && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
        m_dropArea->setTargeted(true);
        event->acceptProposedAction();
    }
}

void HexViewerView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dropArea->setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void HexViewerView::dropEvent(QDropEvent *event)
{
    m_dropArea->setTargeted(false);
    if (handleDrop(event->mimeData()))
        event->acceptProposedAction();
}

bool HexViewerView::handleDrop(const QMimeData *data)
{
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    // Only the first item is taken.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    loadFile(urls.first().toLocalFile());
    return true;
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::hexViewer,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new HexViewerView(arguments.environment, parent);
                            })
