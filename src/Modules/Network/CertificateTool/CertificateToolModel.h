#pragma once

#include "Modules/Network/CertificateTool/CertificateToolModels.h"
#include "Modules/Network/CertificateTool/RemoteCertificateTool.h"

#include <QObject>

#include <memory>
#include <optional>

// The state of one certificate inspector view: the last remote and file results, a message for
// each, and which kind of inspection runs. Checks the typed host and port, starts captures,
// reads files on the thread pool, and takes back only the outcome of the request it awaits
// (each request has a number never used again). Main thread.
class CertificateInspectorModel final : public QObject
{
    Q_OBJECT
public:
    // Files larger than this are not certificate files.
    static constexpr qint64 maxFileBytes = qint64(16) << 20;

    explicit CertificateInspectorModel(std::shared_ptr<CertificateChainCapturing> inspector = nullptr,
                                       QObject *parent = nullptr);
    ~CertificateInspectorModel() override;

    [[nodiscard]] const std::optional<CertificateInspectionResult> &remoteResult() const { return m_remoteResult; }
    [[nodiscard]] const std::optional<CertificateInspectionResult> &localResult() const { return m_localResult; }
    [[nodiscard]] const std::optional<QString> &remoteError() const { return m_remoteError; }
    [[nodiscard]] const std::optional<QString> &localError() const { return m_localError; }
    [[nodiscard]] const std::optional<CertificateInspectorMode> &loadingMode() const { return m_loadingMode; }

    // HOST and PORT as typed.
    void inspectRemote(const QString &host, const QString &port);
    // The path of a certificate file the user chose.
    void inspectLocal(const QString &path);
    void cancel();
    void restore(const std::optional<CertificateInspectionResult> &remote,
                 const std::optional<CertificateInspectionResult> &local);

    // Reads PATH and inspects it; any thread.
    [[nodiscard]] static CertificateInspectionOutcome inspectFile(const QString &path);

Q_SIGNALS:
    // Any observed field changed.
    void changed();
    // The inspection time of a result changed (a result appeared, went or was replaced).
    void remoteResultChanged();
    void localResultChanged();

private:
    void setRemote(const std::optional<CertificateInspectionResult> &result, const std::optional<QString> &error);
    void setLocal(const std::optional<CertificateInspectionResult> &result, const std::optional<QString> &error);

    std::optional<CertificateInspectionResult> m_remoteResult;
    std::optional<CertificateInspectionResult> m_localResult;
    std::optional<QString> m_remoteError;
    std::optional<QString> m_localError;
    std::optional<CertificateInspectorMode> m_loadingMode;
    std::shared_ptr<CertificateChainCapturing> m_inspector;
    quint64 m_nextRequest = 1;
    quint64 m_remoteRequest = 0;
    quint64 m_localRequest = 0;
};
