#include "Modules/Data/AppBundleTool/AppBundleToolModel.h"

#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Modules/Data/AppBundleTool/PropertyList.h"
#include "Storage/RecentURLStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// The bundle's icon, at most 256 points on its longer side: the screen shows it at 72, and an
// icon file holds sizes up to 1024.
QImage readArtwork(const std::optional<QString> &iconFile)
{
    const auto bytes = iconFile ? PropertyList::readRegularFile(*iconFile) : std::nullopt;
    if (!bytes)
        return {};
    const QImage image = QImage::fromData(*bytes);
    if (image.width() > 256 || image.height() > 256)
        return image.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

AppBundleInspectorModel::AppBundleInspectorModel(QObject *parent) : QObject(parent) {}

void AppBundleInspectorModel::inspect(const QString &path)
{
    const quint64 request = ++m_requestID;
    m_result.reset();
    m_errorMessage.reset();
    m_artwork = QImage();
    m_isInspecting = true;
    Q_EMIT stateChanged();
    QPointer<AppBundleInspectorModel> self(this);
    QThreadPool::globalInstance()->start([self, request, path] {
        QImage artwork;
        auto outcome = RecentURLStore::withSecurityScopedAccess(path, [&] {
            auto inspected = AppBundleInspectorService::inspect(path);
            if (const auto *report = std::get_if<AppBundleInspectionResult>(&inspected))
                artwork = readArtwork(report->iconFile);
            return inspected;
        });
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, request, outcome = std::move(outcome), artwork = std::move(artwork)] {
                if (!self || self->m_requestID != request)
                    return;
                self->m_isInspecting = false;
                if (const auto *report = std::get_if<AppBundleInspectionResult>(&outcome)) {
                    self->m_result = *report;
                    self->m_artwork = artwork;
                    self->m_errorMessage.reset();
                } else {
                    self->m_result.reset();
                    self->m_errorMessage = description(std::get<AppBundleInspectorError>(outcome));
                }
                Q_EMIT self->stateChanged();
            },
            Qt::QueuedConnection);
    });
}

void AppBundleInspectorModel::cancel()
{
    ++m_requestID;
    if (m_isInspecting) {
        m_isInspecting = false;
        Q_EMIT stateChanged();
    }
}
