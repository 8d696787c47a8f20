#include "Modules/Data/JWT/JWTDecodeViewModel.h"

#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

using JWTService::KeyInput;

JWTDecodeViewModel::JWTDecodeViewModel(const QString &windowID,
                                       std::shared_ptr<JWTCredentialStore> store,
                                       UserDefaults &defaults, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_tokenKey(QStringLiteral("jwt.") + windowID + QStringLiteral(".decode.token")),
      m_secretAccount(QStringLiteral("jwt.") + windowID + QStringLiteral(".decode.secret")),
      m_publicKeyAccount(QStringLiteral("jwt.") + windowID + QStringLiteral(".decode.publicKey")),
      m_credentials({m_secretAccount, m_publicKeyAccount}, std::move(store))
{
    m_token = m_defaults.string(m_tokenKey).value_or(QString());
    connect(&m_credentials, &JWTCredentials::loaded, this, &JWTDecodeViewModel::credentialsLoaded);
}

std::optional<QString> JWTDecodeViewModel::algorithm() const
{
    return JWTService::algorithmFromToken(m_token);
}

KeyInput JWTDecodeViewModel::keyInput() const
{
    return JWTService::decodeKeyInput(algorithm());
}

QString JWTDecodeViewModel::keyInputTitle() const
{
    switch (keyInput()) {
    case KeyInput::secret: return QStringLiteral("Shared Secret");
    case KeyInput::publicKey: return QStringLiteral("Public Key");
    default: return QStringLiteral("Verification Key");
    }
}

QString JWTDecodeViewModel::keyInputMessage() const
{
    return algorithm().value_or(QString()) == QLatin1String("NONE") ? QStringLiteral("No key required")
                                  : QStringLiteral("Token does not use a supported algorithm");
}

const QString &JWTDecodeViewModel::credential(const QString &token) const
{
    return JWTService::decodeKeyInput(JWTService::algorithmFromToken(token)) == KeyInput::publicKey
               ? publicKey()
               : secret();
}

const QString &JWTDecodeViewModel::verificationCredential() const
{
    return credential(m_token);
}

bool JWTDecodeViewModel::showsVerified() const
{
    return !verificationCredential().isEmpty() && m_isSignatureValid && m_signatureError.isEmpty();
}

void JWTDecodeViewModel::screenDidAppear()
{
    m_shown = true;
    m_credentials.load();
    // The parts show at once; the check waits for the credentials.
    decodeJWT(m_token);
}

void JWTDecodeViewModel::credentialsLoaded()
{
    for (const QString &key : {m_secretAccount, m_publicKeyAccount, QStringLiteral("jwt.decode.secret"),
                               QStringLiteral("jwt.decode.publicKey")})
        m_defaults.remove(key);
    Q_EMIT credentialsChanged();
    decodeJWT(m_token);
}

void JWTDecodeViewModel::screenWillDisappear()
{
    m_shown = false;
    ++m_verification;
    m_verifying = false;
    m_credentials.saveNow();
}

void JWTDecodeViewModel::setToken(const QString &token)
{
    if (token == m_token)
        return;
    m_token = token;
    m_defaults.setString(m_tokenKey, token);
    Q_EMIT tokenChanged();
    if (m_shown)
        decodeJWT(token);
}

void JWTDecodeViewModel::setSecret(const QString &value)
{
    if (!m_credentials.isLoaded() || value == secret())
        return;
    m_credentials.setValue(0, value);
    Q_EMIT credentialsChanged();
    if (keyInput() == KeyInput::secret)
        validateSignature(m_token, value);
}

void JWTDecodeViewModel::setPublicKey(const QString &value)
{
    if (!m_credentials.isLoaded() || value == publicKey())
        return;
    m_credentials.setValue(1, value);
    Q_EMIT credentialsChanged();
    if (keyInput() == KeyInput::publicKey)
        validateSignature(m_token, value);
}

void JWTDecodeViewModel::decodeJWT(const QString &token)
{
    ++m_verification;
    m_verifying = false;
    const JWTService::DecodeResult result = JWTService::decode(token, credential(token));
    m_headerError = result.headerError;
    m_payloadError = result.payloadError;
    m_signature = result.signature;
    m_header = result.header;
    m_payload = result.payload;
    // A token that does not decode keeps no banner of the one before it.
    m_signatureError = result.signatureError;
    m_isSignatureValid = result.isSignatureValid;
    if (!m_credentials.isLoaded()) {
        m_signatureError.clear();
        m_isSignatureValid = false;
    }
    Q_EMIT resultChanged();
    if (result.didDecodeToken && m_credentials.isLoaded()
        && JWTService::decodeKeyInput(JWTService::algorithmFromToken(token)) == KeyInput::publicKey)
        validateSignature(token, publicKey());
}

void JWTDecodeViewModel::validateSignature(const QString &token, const QString &credential)
{
    const quint64 generation = ++m_verification;
    if (JWTService::decodeKeyInput(JWTService::algorithmFromToken(token)) != KeyInput::publicKey) {
        m_verifying = false;
        const JWTService::Verification verification = JWTService::validateSignature(token, credential);
        m_signatureError = verification.error;
        m_isSignatureValid = verification.isValid;
        Q_EMIT resultChanged();
        return;
    }
    m_signatureError.clear();
    m_isSignatureValid = false;
    m_verifying = true;
    Q_EMIT resultChanged();
    QPointer<JWTDecodeViewModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, token, credential] {
        const JWTService::Verification verification = JWTService::validateAsymmetricSignature(token, credential);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, token, credential, verification] {
                if (!self || generation != self->m_verification || self->m_token != token
                    || self->publicKey() != credential)
                    return;
                self->m_verifying = false;
                self->m_signatureError = verification.error;
                self->m_isSignatureValid = verification.isValid;
                Q_EMIT self->resultChanged();
            },
            Qt::QueuedConnection);
    });
}
