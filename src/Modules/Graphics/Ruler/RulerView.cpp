#include "Modules/Graphics/Ruler/RulerView.h"

#include "Components/FileState/DropAreaView.h"
#include "Components/FrontToolCommands.h"
#include "Components/PaletteIcons.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Graphics/Ruler/RulerCanvasView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/IconProvider.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

RulerView::RulerView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_model(new RulerViewModel(windowID, UserDefaults::standard(), this, this))
{
    const ViewExtensions::ToolPage page = ViewExtensions::makeToolPage(this);
    m_bar = page.bar;
    auto *open = addButton(QStringLiteral("Open"), QStringLiteral("icons8-folder"), QStringLiteral("Open an image."));
    auto *paste = addButton(QStringLiteral("Paste"), QStringLiteral("icons8-paste"),
                            QStringLiteral("Paste an image or copied image file."));
    auto *clear = addButton(QStringLiteral("Clear"), QStringLiteral("icons8-trash"), QStringLiteral("Clear the current image."));
    auto *exportButton = addButton(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"),
                                   QStringLiteral("Export or copy the image with measurements."));
    m_exportMenu = new QMenu(exportButton);
    using D = RulerExportDestination;
    using R = RulerExportRegion;
    const std::tuple<const char *, D, R> items[] = {
        {"Export Image...", D::file, R::wholeImage},
        {"Export Visible Area...", D::file, R::visibleArea},
        {nullptr, D::file, R::wholeImage},
        {"Copy Image", D::clipboard, R::wholeImage},
        {"Copy Visible Area", D::clipboard, R::visibleArea},
    };
    for (const auto &[title, destination, region] : items) {
        if (!title) {
            m_exportMenu->addSeparator();
            continue;
        }
        m_exportMenu->addAction(QString::fromLatin1(title), this,
                                [this, d = destination, r = region] { m_model->exportRulerImage(d, r); });
    }
    exportButton->setMenu(m_exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    page.items->addSpacing(8);
    auto *ruler = addButton(QStringLiteral("Ruler"), QStringLiteral("ruler"), QStringLiteral("Add a ruler measurement. (R)"));
    auto *angle = addButton(QStringLiteral("Angle"), QStringLiteral("angle"), QStringLiteral("Add an angle measurement. (A)"));
    page.items->addSpacing(8);
    auto *actual = addButton(QStringLiteral("100%"), QStringLiteral("1.magnifyingglass"), QStringLiteral("Show image at 100%. (Ctrl+1)"));
    auto *zoomOut = addButton(QStringLiteral("Zoom Out"), QStringLiteral("minus.magnifyingglass"), QStringLiteral("Zoom out. (Ctrl+-)"));
    auto *zoomIn = addButton(QStringLiteral("Zoom In"), QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom in. (Ctrl++)"));
    page.items->addSpacing(8);
    auto *settings = addButton(QStringLiteral("Ruler Settings"), QStringLiteral("slider.horizontal.3"), QStringLiteral("Ruler settings."));
    auto *settingsMenu = new QMenu(settings);
    m_snap = settingsMenu->addAction(QStringLiteral("Snap to Edges"));
    m_snap->setCheckable(true);
    connect(m_snap, &QAction::toggled, this, [this](bool on) { m_model->setEdgeSnappingEnabled(on); });
    settings->setMenu(settingsMenu);
    settings->setPopupMode(QToolButton::InstantPopup);
    page.items->addStretch(1);
    for (QToolButton *button : {clear, exportButton, ruler, angle, actual, zoomOut, zoomIn, settings})
        m_imageButtons.append(button);
    for (QToolButton *button : m_buttons)
        page.items->insertWidget(page.items->count() - 1, button);

    // The File menu's Open and the Edit menu's Paste hold Ctrl+O and Ctrl+V; they reach the
    // ruler while it is in front.
    FrontToolCommands::shared().claim(this, ToolCommand::openFile, [this] { openImage(); });
    FrontToolCommands::shared().claim(this, ToolCommand::paste, [this] { m_model->pasteImage(); });
    const std::pair<QKeySequence, std::function<void()>> zooms[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_1), [this] { if (m_model->hasImage()) m_model->zoomToActualSize(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { if (m_model->hasImage()) m_model->zoomOut(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { if (m_model->hasImage()) m_model->zoomIn(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { if (m_model->hasImage()) m_model->zoomIn(); }},
    };
    for (const auto &[keys, run] : zooms) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
    }

    connect(open, &QToolButton::clicked, this, &RulerView::openImage);
    connect(paste, &QToolButton::clicked, m_model, &RulerViewModel::pasteImage);
    connect(clear, &QToolButton::clicked, m_model, &RulerViewModel::clearImage);
    connect(ruler, &QToolButton::clicked, m_model, &RulerViewModel::startDistancePlacement);
    connect(angle, &QToolButton::clicked, m_model, &RulerViewModel::startAnglePlacement);
    connect(actual, &QToolButton::clicked, m_model, &RulerViewModel::zoomToActualSize);
    connect(zoomOut, &QToolButton::clicked, m_model, &RulerViewModel::zoomOut);
    connect(zoomIn, &QToolButton::clicked, m_model, &RulerViewModel::zoomIn);

    m_stack = new QStackedWidget(this);
    m_drop = new DropAreaView(QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("Drop or paste an image here"),
                              std::nullopt, QStringLiteral("Browse Image"), m_stack);
    connect(m_drop, &DropAreaView::actionTriggered, this, &RulerView::openImage);
    m_canvas = new RulerCanvasView(m_stack);
    m_stack->addWidget(m_drop);
    m_stack->addWidget(m_canvas);
    page.root->addWidget(m_stack, 1);

    RulerCanvasModel *canvas = m_canvas->model();
    canvas->onImageClick = [this](QPointF p) { m_model->handleImageClick(p); };
    canvas->onAnnotationSelect = [this](std::optional<QUuid> id) { m_model->handleAnnotationSelect(id); };
    canvas->onAnnotationColorChange = [this](QUuid id, RulerColor c) { m_model->handleAnnotationColorChange(id, c); };
    canvas->onAnnotationDelete = [this](QUuid id) { m_model->handleAnnotationDelete(id); };
    canvas->onCanvasSizeChange = [this](QSizeF size) { m_model->handleCanvasSizeChange(size); };
    canvas->onViewportChange = [this](const RulerViewport &v) { m_model->handleViewportChange(v); };
    canvas->onAnnotationMove = [this](QUuid id, QSizeF delta) { m_model->handleAnnotationMove(id, delta); };
    canvas->onMeasurementEndpointDrag = [this](QUuid id, DistanceMeasurement::Endpoint e, QPointF p) {
        m_model->handleMeasurementEndpointDrag(id, e, p);
    };
    canvas->onAngleMeasurementPointDrag = [this](QUuid id, AngleMeasurement::Point point, QPointF p) {
        m_model->handleAngleMeasurementPointDrag(id, point, p);
    };
    canvas->onCancelInteraction = [this] { m_model->cancelInteraction(); };
    canvas->onDragEnd = [this] { m_model->handleDragEnd(); };
    canvas->onFitScaleChanged = [this](double fit) {
        RulerViewport v = m_model->viewport();
        const double clamped = RulerViewport::clampedScale(fit);
        if (std::abs(v.lastFitScale - clamped) > 0.0001) {
            v.lastFitScale = clamped;
            m_model->updateViewport(v);
        }
    };
    m_canvas->onStartDistance = [this] { m_model->startDistancePlacement(); };
    m_canvas->onStartAngle = [this] { m_model->startAnglePlacement(); };

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("rulerErrorBanner"));
    m_banner->setContentsMargins(14, 10, 14, 10);
    m_banner->setAutoFillBackground(false);
    ViewExtensions::setFollowingStyleSheet(
        m_banner, QStringLiteral("QLabel#rulerErrorBanner { background: palette(window); border-radius: 10px; "
                                 "border: 1px solid palette(mid); color: palette(placeholder-text); }"));
    m_banner->hide();

    ViewExtensions::useContentBackground(this);
    setAcceptDrops(true);
    connect(m_model, &RulerViewModel::changed, this, &RulerView::refresh);
    refresh();
}

QToolButton *RulerView::addButton(const QString &title, const QString &icon, const QString &help)
{
    auto *button = new QToolButton(m_bar);
    button->setText(title);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    PaletteIcons::follow(button, icon, QPalette::WindowText);
    m_buttons.append(button);
    return button;
}

QToolButton *RulerView::toolButton(const QString &title) const
{
    for (QToolButton *button : m_buttons)
        if (button->text() == title)
            return button;
    return nullptr;
}

void RulerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->restoreStoredImage();
}

void RulerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

void RulerView::placeBanner()
{
    if (!m_banner->isVisible())
        return;
    m_banner->adjustSize();
    const QSize size = m_banner->sizeHint().boundedTo(QSize(width() - 40, 200));
    m_banner->setGeometry((width() - size.width()) / 2, height() - 36 - size.height(), size.width(), size.height());
    m_banner->raise();
}

void RulerView::refresh()
{
    const bool hasImage = m_model->hasImage();
    for (QToolButton *button : m_imageButtons)
        button->setEnabled(hasImage);
    {
        const QSignalBlocker block(m_snap);
        m_snap->setChecked(m_model->isEdgeSnappingEnabled());
    }
    setWindowTitle(m_model->windowTitle());
    RulerCanvasModel *canvas = m_canvas->model();
    canvas->setImage(m_model->image(), m_model->imageSize());
    canvas->setAnnotations(m_model->annotations());
    canvas->setPending(m_model->pendingMeasurementStart(), m_model->pendingAngleFirst(), m_model->pendingAngleVertex());
    canvas->setSelectedAnnotationID(m_model->selectedAnnotationID());
    canvas->setPendingAnnotationColor(m_model->lastUsedColor());
    canvas->setInteractionMode(m_model->interactionMode());
    canvas->setEdgeSnappingEnabled(m_model->isEdgeSnappingEnabled());
    canvas->setViewport(m_model->viewport());
    const bool wasCanvas = m_stack->currentWidget() == m_canvas;
    m_stack->setCurrentWidget(hasImage ? static_cast<QWidget *>(m_canvas) : m_drop);
    if (hasImage && !wasCanvas)
        m_canvas->setFocus(Qt::OtherFocusReason);
    if (const auto &message = m_model->errorMessage()) {
        m_banner->setText(*message);
        m_banner->show();
        placeBanner();
    } else {
        m_banner->hide();
    }
}

void RulerView::openImage()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    const QString path = QFileDialog::getOpenFileName(window(), QStringLiteral("Open Image"), QString(),
                                                      QStringLiteral("Images (%1)").arg(patterns.join(u' ')));
    if (!path.isEmpty())
        m_model->loadImage(path);
}

void RulerView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        m_drop->setTargeted(true);
    }
}

void RulerView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_drop->setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void RulerView::dropEvent(QDropEvent *event)
{
    m_drop->setTargeted(false);
    if (m_model->handleDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
}

QList<QUrl> RulerView::clipboardFileURLs()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QList<QUrl> files;
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files.append(url);
    return files;
}

QImage RulerView::clipboardImage()
{
    return QApplication::clipboard()->image();
}

void RulerView::copyImageToClipboard(const QImage &image)
{
    QApplication::clipboard()->setImage(image);
}

std::optional<QString> RulerView::chooseExportFile(const QString &proposedName)
{
    if (exportFileChooser)
        return exportFileChooser(proposedName);
    const QString path = QFileDialog::getSaveFileName(window(), QStringLiteral("Export Image"), proposedName,
                                                      QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

RulerExportRenderer::Appearance RulerView::appearance()
{
    return {palette().color(QPalette::Base), IconProvider::appearanceOf(palette()) == IconProvider::Appearance::Dark};
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::ruler, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new RulerView(arguments.windowID, parent);
})
