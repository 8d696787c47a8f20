#include "Modules/Network/CertificateTool/CertificateToolModel.h"

#include "Modules/Network/CertificateTool/CertificateToolService.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace {

std::optional<QDateTime> inspectedAt(const std::optional<CertificateInspectionResult> &result)
{
    return result ? std::optional<QDateTime>(result->inspectedAt) : std::nullopt;
}

} // namespace

CertificateInspectorModel::CertificateInspectorModel(std::shared_ptr<CertificateChainCapturing> inspector,
                                                     QObject *parent)
    : QObject(parent),
      m_inspector(inspector ? std::move(inspector) : std::make_shared<RemoteCertificateInspector>())
{
    m_remoteRequest = m_nextRequest++;
    m_localRequest = m_nextRequest++;
}

CertificateInspectorModel::~CertificateInspectorModel()
{
    m_inspector->cancel();
}

void CertificateInspectorModel::setRemote(const std::optional<CertificateInspectionResult> &result,
                                          const std::optional<QString> &error)
{
    const bool resultMoved = inspectedAt(result) != inspectedAt(m_remoteResult);
    m_remoteResult = result;
    m_remoteError = error;
    if (resultMoved)
        Q_EMIT remoteResultChanged();
}

void CertificateInspectorModel::setLocal(const std::optional<CertificateInspectionResult> &result,
                                         const std::optional<QString> &error)
{
    const bool resultMoved = inspectedAt(result) != inspectedAt(m_localResult);
    m_localResult = result;
    m_localError = error;
    if (resultMoved)
        Q_EMIT localResultChanged();
}

void CertificateInspectorModel::inspectRemote(const QString &hostText, const QString &portText)
{
    const auto host = CertificateInspectorService::normalizedHost(hostText);
    const auto port = host ? CertificateInspectorService::parsedPort(portText)
                           : ServiceResult<quint16, CertificateInspectorError>(host.error());
    if (!host || !port) {
        // A capture already running goes on and may still replace this message.
        setRemote(std::nullopt, (host ? port.error() : host.error()).errorDescription());
        m_loadingMode.reset();
        Q_EMIT changed();
        return;
    }
    m_inspector->cancel();
    const quint64 request = m_nextRequest++;
    m_remoteRequest = request;
    setRemote(std::nullopt, std::nullopt);
    m_loadingMode = CertificateInspectorMode::remote;
    Q_EMIT changed();
    QPointer<CertificateInspectorModel> self(this);
    m_inspector->inspect(host.value(), port.value(), [self, request](CertificateCaptureResult outcome) {
        QMetaObject::invokeMethod(
            qApp,
            [self, request, outcome = std::move(outcome)] {
                if (!self || self->m_remoteRequest != request)
                    return;
                self->m_loadingMode.reset();
                if (outcome)
                    self->setRemote(outcome.value(), std::nullopt);
                else
                    self->setRemote(std::nullopt, outcome.error().errorDescription());
                Q_EMIT self->changed();
            },
            Qt::QueuedConnection);
    });
}

CertificateInspectionOutcome CertificateInspectorModel::inspectFile(const QString &path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file “") + name + QStringLiteral("” could not be opened: ") + file.errorString()
               + u'.';
    if (file.size() > maxFileBytes)
        return CertificateInspectorError {CertificateInspectorError::Kind::unsupportedFile, {}}.errorDescription();
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("The file “") + name + QStringLiteral("” could not be read: ") + file.errorString()
               + u'.';
    if (bytes.size() > maxFileBytes)
        return CertificateInspectorError {CertificateInspectorError::Kind::unsupportedFile, {}}.errorDescription();
    auto result = CertificateInspectorService::inspectLocal(bytes, name);
    if (!result)
        return result.error().errorDescription();
    return std::move(result).value();
}

void CertificateInspectorModel::inspectLocal(const QString &path)
{
    const quint64 request = m_nextRequest++;
    m_localRequest = request;
    setLocal(std::nullopt, std::nullopt);
    m_loadingMode = CertificateInspectorMode::local;
    Q_EMIT changed();
    QPointer<CertificateInspectorModel> self(this);
    QThreadPool::globalInstance()->start([self, request, path] {
        CertificateInspectionOutcome outcome = inspectFile(path);
        QMetaObject::invokeMethod(
            qApp,
            [self, request, outcome = std::move(outcome)] {
                if (!self || self->m_localRequest != request)
                    return;
                self->m_loadingMode.reset();
                if (const auto *result = std::get_if<CertificateInspectionResult>(&outcome))
                    self->setLocal(*result, std::nullopt);
                else
                    self->setLocal(std::nullopt, std::get<QString>(outcome));
                Q_EMIT self->changed();
            },
            Qt::QueuedConnection);
    });
}

void CertificateInspectorModel::cancel()
{
    m_remoteRequest = m_nextRequest++;
    m_localRequest = m_nextRequest++;
    m_inspector->cancel();
    m_loadingMode.reset();
    Q_EMIT changed();
}

void CertificateInspectorModel::restore(const std::optional<CertificateInspectionResult> &remote,
                                        const std::optional<CertificateInspectionResult> &local)
{
    setRemote(remote, std::nullopt);
    setLocal(local, std::nullopt);
    Q_EMIT changed();
}
