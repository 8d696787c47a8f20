#pragma once

#include "Modules/Data/JWT/JWTCredentials.h"
#include "Modules/Data/JWT/JWTService.h"

#include <QObject>

class UserDefaults;

// The JWT decoder of one window without its widgets: the token (user defaults,
// "jwt.<window>.decode.token"), the secret and public key (keychain), the decoded parts and
// the verification. Decoding and HMAC checks run at once on each edit; RSA and ECDSA checks
// run on a worker, and an answer for a token or key that has changed since is dropped.
// Main thread.
class JWTDecodeViewModel final : public QObject
{
    Q_OBJECT
public:
    JWTDecodeViewModel(const QString &windowID, std::shared_ptr<JWTCredentialStore> store,
                       UserDefaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] const QString &token() const { return m_token; }
    [[nodiscard]] const QString &secret() const { return m_credentials.value(0); }
    [[nodiscard]] const QString &publicKey() const { return m_credentials.value(1); }
    [[nodiscard]] bool isLoadingCredentials() const { return !m_credentials.isLoaded(); }
    [[nodiscard]] QString credentialsNotice() const { return m_credentials.keepingNotice(); }
    [[nodiscard]] const QString &header() const { return m_header; }
    [[nodiscard]] const QString &headerError() const { return m_headerError; }
    [[nodiscard]] const QString &payload() const { return m_payload; }
    [[nodiscard]] const QString &payloadError() const { return m_payloadError; }
    [[nodiscard]] const QString &signature() const { return m_signature; }
    [[nodiscard]] const QString &signatureError() const { return m_signatureError; }
    [[nodiscard]] bool isSignatureValid() const { return m_isSignatureValid; }
    [[nodiscard]] bool isVerifying() const { return m_verifying; }
    [[nodiscard]] std::optional<QString> algorithm() const;
    [[nodiscard]] JWTService::KeyInput keyInput() const;
    [[nodiscard]] QString keyInputTitle() const;
    [[nodiscard]] QString keyInputMessage() const;
    [[nodiscard]] const QString &verificationCredential() const;
    // "Signature verified" shows only with a credential typed.
    [[nodiscard]] bool showsVerified() const;

    void setToken(const QString &token);
    void setSecret(const QString &secret);
    void setPublicKey(const QString &publicKey);

    void screenDidAppear();
    void screenWillDisappear();

    [[nodiscard]] const QString &secretAccount() const { return m_secretAccount; }
    [[nodiscard]] const QString &publicKeyAccount() const { return m_publicKeyAccount; }

Q_SIGNALS:
    void tokenChanged();
    void credentialsChanged();
    void resultChanged();

private:
    void credentialsLoaded();
    void decodeJWT(const QString &token);
    void validateSignature(const QString &token, const QString &credential);
    [[nodiscard]] const QString &credential(const QString &token) const;

    UserDefaults &m_defaults;
    const QString m_tokenKey;
    const QString m_secretAccount;
    const QString m_publicKeyAccount;
    JWTCredentials m_credentials;
    QString m_token;
    QString m_header, m_headerError, m_payload, m_payloadError, m_signature, m_signatureError;
    bool m_isSignatureValid = false;
    bool m_verifying = false;
    bool m_shown = false;
    quint64 m_verification = 0;
};
