#pragma once

#include "Modules/Network/CertificateTool/CertificateToolModels.h"
#include "Services/ServiceResult.h"

#include <chrono>
#include <functional>
#include <memory>

using CertificateCaptureResult = ServiceResult<CertificateInspectionResult, CertificateInspectorError>;

// Something that fetches the certificate chain a TLS server presents.
class CertificateChainCapturing
{
public:
    // Called at most once, on any thread; never after cancel() or a newer inspect().
    using Completion = std::function<void(CertificateCaptureResult)>;

    virtual ~CertificateChainCapturing() = default;
    // HOST is normalised; returns at once and replaces any running capture.
    virtual void inspect(const QString &host, quint16 port, Completion completion) = 0;
    // Ends the running capture without a report; returns at once.
    virtual void cancel() = 0;
};

// Captures a chain with OpenSSL: resolves the host, connects over TCP, names the host in the
// handshake (never an address literal), and in the certificate verification step evaluates the
// presented chain against the system store for that host, records the result and refuses the
// handshake, so no application data is ever exchanged. Resolution, connection and handshake
// share one time limit. Each capture runs on a thread of its own and carries an identity, so a
// replaced capture can never report into a newer one.
class RemoteCertificateInspector final : public CertificateChainCapturing
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout {10000};

    explicit RemoteCertificateInspector(std::chrono::milliseconds timeout = defaultTimeout);
    ~RemoteCertificateInspector() override;

    void inspect(const QString &host, quint16 port, Completion completion) override;
    void cancel() override;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::chrono::milliseconds m_timeout;
};
