#pragma once

#include "Modules/Data/JWT/JWTCredentials.h"
#include "Modules/Data/JWT/JWTService.h"

#include <QObject>

class UserDefaults;

// The JWT encoder of one window without its widgets: header and payload (user defaults,
// "jwt.<window>.encode.header" and ".payload"), the secret and private key (keychain), and the
// token built after every change. HMAC and unsigned tokens are built at once; RSA and ECDSA
// signing runs on a worker, and a result for inputs that have changed since is dropped. The
// first screen ever, with nothing entered, starts from the demonstration. Main thread.
class JWTEncodeViewModel final : public QObject
{
    Q_OBJECT
public:
    static inline const QString demoSecretKey = QStringLiteral("jwt.encode.demoSecret");
    static inline const QString didLoadDemoKey = QStringLiteral("jwt.encode.didLoadDemo");
    // The demonstration's HMAC secret, kept as a setting with this default.
    static inline const QString defaultDemoSecret
        = QStringLiteral("demo-hmac-signing-phrase-must-exceed-thirty-two-bytes-ok");

    JWTEncodeViewModel(const QString &windowID, std::shared_ptr<JWTCredentialStore> store,
                       UserDefaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] const QString &header() const { return m_header; }
    [[nodiscard]] const QString &payload() const { return m_payload; }
    [[nodiscard]] const QString &secret() const { return m_credentials.value(0); }
    [[nodiscard]] const QString &privateKey() const { return m_credentials.value(1); }
    [[nodiscard]] bool isLoadingCredentials() const { return !m_credentials.isLoaded(); }
    [[nodiscard]] QString credentialsNotice() const { return m_credentials.keepingNotice(); }
    [[nodiscard]] const QString &token() const { return m_token; }
    [[nodiscard]] const QString &headerError() const { return m_headerError; }
    [[nodiscard]] const QString &payloadError() const { return m_payloadError; }
    [[nodiscard]] const QString &secretError() const { return m_secretError; }
    [[nodiscard]] bool isSigning() const { return m_signing; }
    [[nodiscard]] std::optional<QString> algorithm() const;
    [[nodiscard]] JWTService::KeyInput keyInput() const;
    [[nodiscard]] QString keyInputTitle() const;
    [[nodiscard]] QString keyInputMessage() const;

    void setHeader(const QString &header);
    void setPayload(const QString &payload);
    void setSecret(const QString &secret);
    void setPrivateKey(const QString &privateKey);

    void screenDidAppear();
    void screenWillDisappear();

    [[nodiscard]] const QString &secretAccount() const { return m_secretAccount; }
    [[nodiscard]] const QString &privateKeyAccount() const { return m_privateKeyAccount; }

Q_SIGNALS:
    void inputsChanged();
    void resultChanged();

private:
    void credentialsLoaded();
    void updateToken(const QString &header, const QString &payload, const QString &credential);
    void apply(const JWTService::EncodeResult &result);
    [[nodiscard]] const QString &credential(const QString &header) const;

    UserDefaults &m_defaults;
    const QString m_headerKey;
    const QString m_payloadKey;
    const QString m_secretAccount;
    const QString m_privateKeyAccount;
    JWTCredentials m_credentials;
    QString m_header, m_payload;
    QString m_token, m_headerError, m_payloadError, m_secretError;
    bool m_signing = false;
    bool m_shown = false;
    quint64 m_signingGeneration = 0;
};
