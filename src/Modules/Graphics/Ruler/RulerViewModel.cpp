#include "Modules/Graphics/Ruler/RulerViewModel.h"

#include "Platform/AtomicFile.h"
#include "Platform/ImageFiles.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

const QString kSourceFileURL = QStringLiteral(".sourceFileURL");
const QString kDisplayName = QStringLiteral(".imageDisplayName");
const QString kLastUsedColor = QStringLiteral(".lastUsedColor");
const QString kEdgeSnapping = QStringLiteral("ruler.edgeSnappingEnabled");

std::vector<QPointF> pointsOf(const RulerAnnotation &annotation)
{
    if (const DistanceMeasurement *d = annotation.distance())
        return {d->start, d->end};
    const AngleMeasurement *a = annotation.angle();
    return {a->first, a->vertex, a->second};
}

} // namespace

RulerViewModel::RulerViewModel(const QString &windowID, UserDefaults &defaults, RulerHost *host, QObject *parent)
    : QObject(parent), m_windowID(windowID), m_defaults(defaults), m_host(host), m_store(windowID)
{ }

RulerViewModel::~RulerViewModel()
{
    // A window closed in the middle of a drag keeps its last step.
    if (m_annotationsAwaitFlush)
        (void)m_store.persistAnnotations(m_annotations);
}

QString RulerViewModel::key(const QString &suffix) const
{
    return QStringLiteral("ruler.") + m_windowID + suffix;
}

QString RulerViewModel::imageDisplayName() const
{
    return m_defaults.string(key(kDisplayName)).value_or(QString());
}

std::optional<QUrl> RulerViewModel::sourceFileURL() const
{
    const auto text = m_defaults.string(key(kSourceFileURL));
    if (!text)
        return std::nullopt;
    return QUrl(*text);
}

RulerColor RulerViewModel::lastUsedColor() const
{
    const QString raw = m_defaults.string(key(kLastUsedColor)).value_or(QStringLiteral("red"));
    return RulerColors::fromRawValue(raw).value_or(RulerColor::red);
}

bool RulerViewModel::isEdgeSnappingEnabled() const
{
    return m_defaults.boolValue(kEdgeSnapping, true);
}

void RulerViewModel::setEdgeSnappingEnabled(bool enabled)
{
    m_defaults.setBool(kEdgeSnapping, enabled);
    Q_EMIT changed();
}

QString RulerViewModel::windowTitle() const
{
    const QString name = imageDisplayName();
    return name.isEmpty() ? QStringLiteral("Ruler") : name;
}

void RulerViewModel::setImage(const QImage &image)
{
    m_image = image;
    m_imageSize = image.isNull() ? QSizeF() : ImageFiles::pointSize(image);
}

void RulerViewModel::restoreStoredImage()
{
    const QString path = m_store.storedImageURL();
    if (!QFile::exists(path))
        return;
    const QImage image = ImageFiles::read(path);
    if (image.isNull()) {
        showError(QStringLiteral("Failed to restore stored image."));
        return;
    }
    setImage(image);
    const auto viewport = m_store.restoreViewport();
    m_viewport = viewport.viewport;
    if (viewport.error)
        showError(*viewport.error);
    auto annotations = m_store.restoreAnnotations();
    m_annotations = std::move(annotations.annotations);
    m_annotationsAwaitFlush = false;
    if (annotations.error)
        showError(*annotations.error);
    resetPlacement();
    m_mode = RulerInteractionMode::pan;
    Q_EMIT changed();
}

void RulerViewModel::loadImage(const QString &path)
{
    const QImage image = ImageFiles::read(path);
    if (image.isNull()) {
        showError(QStringLiteral("Failed to load image."));
        return;
    }
    persistImage(image, QFileInfo(path).fileName(), QUrl::fromLocalFile(path));
}

bool RulerViewModel::handleDrop(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return false;
    const QUrl first = urls.first();
    if (!first.isLocalFile())
        return true;
    QPointer<RulerViewModel> self(this);
    const QString path = first.toLocalFile();
    QTimer::singleShot(0, this, [self, path] {
        if (self)
            self->loadImage(path);
    });
    return true;
}

void RulerViewModel::pasteImage()
{
    if (!m_host)
        return;
    for (const QUrl &url : m_host->clipboardFileURLs()) {
        if (!url.isLocalFile())
            continue;
        if (!ImageFiles::read(url.toLocalFile()).isNull()) {
            loadImage(url.toLocalFile());
            return;
        }
    }
    const QImage image = m_host->clipboardImage();
    if (!image.isNull()) {
        persistImage(image, QStringLiteral("Pasted Image"), std::nullopt);
        return;
    }
    showError(QStringLiteral("Clipboard does not contain an image."));
}

void RulerViewModel::persistImage(const QImage &image, const QString &displayName, const std::optional<QUrl> &sourceURL)
{
    const std::optional<QByteArray> png = ImageFiles::pngData(image);
    if (!png) {
        showError(QStringLiteral("Failed to prepare image for storage."));
        return;
    }
    if (const auto error = AtomicFile::write(m_store.storedImageURL(), *png)) {
        showError(QStringLiteral("Failed to store image: ") + error->description);
        return;
    }
    const QImage stored = ImageFiles::fromData(*png);
    setImage(stored.isNull() ? image : stored);
    m_viewport.resetToActualSize();
    persistViewport();
    m_annotations.clear();
    persistAnnotations();
    resetPlacement();
    m_mode = RulerInteractionMode::pan;
    m_defaults.setString(key(kDisplayName), displayName);
    if (sourceURL)
        m_defaults.setString(key(kSourceFileURL), sourceURL->toString());
    else
        m_defaults.remove(key(kSourceFileURL));
    setError(std::nullopt);
    Q_EMIT changed();
}

void RulerViewModel::clearImage()
{
    setImage(QImage());
    m_viewport.resetToActualSize();
    m_store.removeStoredViewport();
    m_annotations.clear();
    m_store.removeStoredAnnotations();
    m_annotationsAwaitFlush = false;
    resetPlacement();
    m_mode = RulerInteractionMode::pan;
    m_defaults.remove(key(kSourceFileURL));
    m_defaults.setString(key(kDisplayName), QString());
    setError(std::nullopt);
    QFile::remove(m_store.storedImageURL());
    Q_EMIT changed();
}

void RulerViewModel::resetPlacement()
{
    m_pendingStart.reset();
    m_pendingAngleFirst.reset();
    m_pendingAngleVertex.reset();
    m_selected.reset();
}

void RulerViewModel::setInteractionMode(RulerInteractionMode mode)
{
    resetPlacement();
    m_mode = mode;
    Q_EMIT changed();
}

void RulerViewModel::cancelInteraction()
{
    setInteractionMode(RulerInteractionMode::pan);
}

void RulerViewModel::startDistancePlacement()
{
    setInteractionMode(RulerInteractionMode::placingDistance);
}

void RulerViewModel::startAnglePlacement()
{
    setInteractionMode(RulerInteractionMode::placingAngle);
}

void RulerViewModel::zoomToActualSize()
{
    m_viewport.setScale(1.0);
    persistViewport();
    Q_EMIT changed();
}

void RulerViewModel::zoomOut()
{
    m_viewport.zoomBy(0.8);
    persistViewport();
    Q_EMIT changed();
}

void RulerViewModel::zoomIn()
{
    m_viewport.zoomBy(1.25);
    persistViewport();
    Q_EMIT changed();
}

void RulerViewModel::setError(std::optional<QString> message)
{
    m_error = std::move(message);
}

void RulerViewModel::showError(const QString &message)
{
    const QUuid token = QUuid::createUuid();
    m_errorID = token;
    m_error = message;
    QPointer<RulerViewModel> self(this);
    QTimer::singleShot(errorDisplayMs, this, [self, token] {
        if (!self || self->m_errorID != token)
            return;
        self->m_error.reset();
        Q_EMIT self->changed();
    });
    Q_EMIT changed();
}

void RulerViewModel::persistAnnotations(RulerStateStore::Flush flush)
{
    const auto error = m_store.persistAnnotations(m_annotations, flush);
    if (flush == RulerStateStore::Flush::skipped)
        m_annotationsAwaitFlush = true;
    else if (!error)
        m_annotationsAwaitFlush = false;
    if (error)
        showError(*error);
}

void RulerViewModel::handleDragEnd()
{
    if (m_annotationsAwaitFlush)
        persistAnnotations();
}

void RulerViewModel::persistViewport()
{
    if (const auto error = m_store.persistViewport(m_viewport))
        showError(*error);
}

void RulerViewModel::handleImageClick(QPointF point)
{
    if (m_mode == RulerInteractionMode::placingDistance)
        handleDistanceClick(point);
    else if (m_mode == RulerInteractionMode::placingAngle)
        handleAngleClick(point);
}

void RulerViewModel::handleAnnotationSelect(const std::optional<QUuid> &id)
{
    m_selected = id;
    Q_EMIT changed();
}

void RulerViewModel::handleCanvasSizeChange(QSizeF size)
{
    m_canvasSize = size;
}

void RulerViewModel::handleViewportChange(const RulerViewport &viewport)
{
    m_viewport = viewport;
    persistViewport();
    Q_EMIT changed();
}

void RulerViewModel::updateViewport(const RulerViewport &viewport)
{
    if (m_viewport == viewport)
        return;
    m_viewport = viewport;
    Q_EMIT changed();
}

void RulerViewModel::handleDistanceClick(QPointF point)
{
    if (!m_pendingStart) {
        m_pendingStart = point;
        Q_EMIT changed();
        return;
    }
    m_annotations.push_back({DistanceMeasurement{QUuid::createUuid(), *m_pendingStart, point, lastUsedColor()}});
    persistAnnotations();
    m_pendingStart.reset();
    m_selected = m_annotations.back().id();
    m_mode = RulerInteractionMode::pan;
    Q_EMIT changed();
}

void RulerViewModel::handleAngleClick(QPointF point)
{
    if (!m_pendingAngleFirst) {
        m_pendingAngleFirst = point;
    } else if (!m_pendingAngleVertex) {
        m_pendingAngleVertex = point;
    } else {
        m_annotations.push_back(
            {AngleMeasurement{QUuid::createUuid(), *m_pendingAngleFirst, *m_pendingAngleVertex, point, lastUsedColor()}});
        persistAnnotations();
        m_selected = m_annotations.back().id();
        m_pendingAngleFirst.reset();
        m_pendingAngleVertex.reset();
        m_mode = RulerInteractionMode::pan;
    }
    Q_EMIT changed();
}

RulerAnnotation *RulerViewModel::find(const QUuid &id)
{
    for (RulerAnnotation &annotation : m_annotations)
        if (annotation.id() == id)
            return &annotation;
    return nullptr;
}

void RulerViewModel::handleAnnotationColorChange(const QUuid &id, RulerColor color)
{
    RulerAnnotation *annotation = find(id);
    if (!annotation)
        return;
    m_defaults.setString(key(kLastUsedColor), RulerColors::rawValue(color));
    std::visit([color](auto &m) { m.color = color; }, annotation->value);
    persistAnnotations();
    Q_EMIT changed();
}

void RulerViewModel::handleAnnotationDelete(const QUuid &id)
{
    std::erase_if(m_annotations, [&id](const RulerAnnotation &a) { return a.id() == id; });
    if (m_selected == id)
        m_selected.reset();
    persistAnnotations();
    Q_EMIT changed();
}

QSizeF RulerViewModel::clampedTranslation(QSizeF delta, const std::vector<QPointF> &points, QSizeF imageSize)
{
    if (points.empty())
        return delta;
    double minX = points.front().x(), maxX = minX, minY = points.front().y(), maxY = minY;
    for (const QPointF p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QSizeF(std::min(std::max(delta.width(), -minX), imageSize.width() - maxX),
                  std::min(std::max(delta.height(), -minY), imageSize.height() - maxY));
}

void RulerViewModel::handleAnnotationMove(const QUuid &id, QSizeF delta)
{
    if (!hasImage())
        return;
    RulerAnnotation *annotation = find(id);
    if (!annotation)
        return;
    const QSizeF t = clampedTranslation(delta, pointsOf(*annotation), m_imageSize);
    const QPointF offset(t.width(), t.height());
    if (DistanceMeasurement *d = annotation->distance()) {
        d->start += offset;
        d->end += offset;
    } else if (AngleMeasurement *a = annotation->angle()) {
        a->first += offset;
        a->vertex += offset;
        a->second += offset;
    }
    persistAnnotations(RulerStateStore::Flush::skipped);
    Q_EMIT changed();
}

void RulerViewModel::handleMeasurementEndpointDrag(const QUuid &id, DistanceMeasurement::Endpoint endpoint, QPointF point)
{
    RulerAnnotation *annotation = find(id);
    DistanceMeasurement *d = annotation ? annotation->distance() : nullptr;
    if (!d)
        return;
    (endpoint == DistanceMeasurement::Endpoint::start ? d->start : d->end) = point;
    persistAnnotations(RulerStateStore::Flush::skipped);
    Q_EMIT changed();
}

void RulerViewModel::handleAngleMeasurementPointDrag(const QUuid &id, AngleMeasurement::Point point, QPointF imagePoint)
{
    RulerAnnotation *annotation = find(id);
    AngleMeasurement *a = annotation ? annotation->angle() : nullptr;
    if (!a)
        return;
    switch (point) {
    case AngleMeasurement::Point::first: a->first = imagePoint; break;
    case AngleMeasurement::Point::vertex: a->vertex = imagePoint; break;
    case AngleMeasurement::Point::second: a->second = imagePoint; break;
    }
    persistAnnotations(RulerStateStore::Flush::skipped);
    Q_EMIT changed();
}

QImage RulerViewModel::renderedExportImage(RulerExportRegion region) const
{
    if (!hasImage())
        return {};
    const RulerExportRenderer::Appearance appearance = m_host ? m_host->appearance() : RulerExportRenderer::Appearance{};
    if (region == RulerExportRegion::wholeImage)
        return RulerExportRenderer::renderWholeImage(m_image, m_imageSize, m_annotations, appearance);
    const QSizeF bounds = m_canvasSize.width() > 0 && m_canvasSize.height() > 0 ? m_canvasSize : m_imageSize;
    return RulerExportRenderer::renderVisibleArea(m_image, m_imageSize, m_annotations, bounds, m_viewport, appearance);
}

QString RulerViewModel::defaultExportFileName(RulerExportRegion region) const
{
    QString base = imageDisplayName();
    if (base.isEmpty()) {
        base = QStringLiteral("Ruler");
    } else {
        const qsizetype dot = base.lastIndexOf(u'.');
        if (dot > 0)
            base.truncate(dot);
    }
    return base + (region == RulerExportRegion::wholeImage ? QStringLiteral("-ruler.png") : QStringLiteral("-ruler-visible.png"));
}

void RulerViewModel::exportRulerImage(RulerExportDestination destination, RulerExportRegion region)
{
    const QImage rendered = renderedExportImage(region);
    if (rendered.isNull()) {
        showError(QStringLiteral("Failed to render export image."));
        return;
    }
    if (!m_host)
        return;
    if (destination == RulerExportDestination::clipboard) {
        m_host->copyImageToClipboard(rendered);
        setError(std::nullopt);
        Q_EMIT changed();
        return;
    }
    const std::optional<QString> path = m_host->chooseExportFile(defaultExportFileName(region));
    if (!path)
        return;
    const std::optional<QByteArray> png = ImageFiles::pngData(rendered);
    if (!png) {
        showError(QStringLiteral("Failed to prepare export image."));
        return;
    }
    // Atomic: a failed write keeps the file that was there.
    if (const auto error = AtomicFile::write(*path, *png)) {
        showError(QStringLiteral("Failed to export image: ") + error->description);
        return;
    }
    setError(std::nullopt);
    Q_EMIT changed();
}
