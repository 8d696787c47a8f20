#include "Modules/Data/AppBundleTool/AppBundleToolModel.h"

#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Storage/RecentURLStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

AppBundleInspectorModel::AppBundleInspectorModel(QObject *parent) : QObject(parent) {}

void AppBundleInspectorModel::inspect(const QString &path)
{
    const quint64 request = ++m_requestID;
    m_result.reset();
    m_errorMessage.reset();
    m_isInspecting = true;
    Q_EMIT stateChanged();
    QPointer<AppBundleInspectorModel> self(this);
    QThreadPool::globalInstance()->start([self, request, path] {
        auto outcome = RecentURLStore::withSecurityScopedAccess(
            path, [&] { return AppBundleInspectorService::inspect(path); });
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, request, outcome = std::move(outcome)] {
                if (!self || self->m_requestID != request)
                    return;
                self->m_isInspecting = false;
                if (const auto *report = std::get_if<AppBundleInspectionResult>(&outcome)) {
                    self->m_result = *report;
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
