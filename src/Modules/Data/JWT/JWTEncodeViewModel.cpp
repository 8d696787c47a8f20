#include "Modules/Data/JWT/JWTEncodeViewModel.h"

#include "Extensions/StringExtensions.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>

using JWTService::KeyInput;

namespace {

// The resource's UTF-8 text, re-indented; nothing when it is missing or not UTF-8.
std::optional<QString> demoText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return StringExtensions::formattedJSON(text.trimmed());
}

} // namespace

JWTEncodeViewModel::JWTEncodeViewModel(const QString &windowID,
                                       std::shared_ptr<JWTCredentialStore> store,
                                       UserDefaults &defaults, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_headerKey(QStringLiteral("jwt.") + windowID + QStringLiteral(".encode.header")),
      m_payloadKey(QStringLiteral("jwt.") + windowID + QStringLiteral(".encode.payload")),
      m_secretAccount(QStringLiteral("jwt.") + windowID + QStringLiteral(".encode.secret")),
      m_privateKeyAccount(QStringLiteral("jwt.") + windowID + QStringLiteral(".encode.privateKey")),
      m_credentials({m_secretAccount, m_privateKeyAccount}, std::move(store))
{
    m_header = m_defaults.string(m_headerKey).value_or(QString());
    m_payload = m_defaults.string(m_payloadKey).value_or(QString());
    connect(&m_credentials, &JWTCredentials::loaded, this, &JWTEncodeViewModel::credentialsLoaded);
}

std::optional<QString> JWTEncodeViewModel::algorithm() const
{
    return JWTService::algorithmFromHeader(m_header);
}

KeyInput JWTEncodeViewModel::keyInput() const
{
    return JWTService::encodeKeyInput(algorithm());
}

QString JWTEncodeViewModel::keyInputTitle() const
{
    switch (keyInput()) {
    case KeyInput::secret: return QStringLiteral("Shared Secret");
    case KeyInput::privateKey: return QStringLiteral("Private Key");
    default: return QStringLiteral("Signing Key");
    }
}

QString JWTEncodeViewModel::keyInputMessage() const
{
    return algorithm().value_or(QString()) == QLatin1String("NONE") ? QStringLiteral("No key required")
                                  : QStringLiteral("Select a supported algorithm");
}

const QString &JWTEncodeViewModel::credential(const QString &header) const
{
    return JWTService::encodeKeyInput(JWTService::algorithmFromHeader(header)) == KeyInput::privateKey
               ? privateKey()
               : secret();
}

void JWTEncodeViewModel::screenDidAppear()
{
    m_shown = true;
    m_credentials.load();
}

void JWTEncodeViewModel::credentialsLoaded()
{
    for (const QString &key : {m_secretAccount, m_privateKeyAccount, QStringLiteral("jwt.encode.secret")})
        m_defaults.remove(key);
    if (!m_defaults.boolValue(didLoadDemoKey) && m_header.isEmpty() && m_payload.isEmpty()
        && secret().isEmpty()) {
        if (const auto header = demoText(QStringLiteral(":/jwt/demo-jwt-header.json")))
            setHeader(*header);
        if (const auto payload = demoText(QStringLiteral(":/jwt/demo-jwt-payload.json")))
            setPayload(*payload);
        m_credentials.setValueFromScreen(
            0, m_defaults.string(demoSecretKey).value_or(defaultDemoSecret));
        m_defaults.setBool(didLoadDemoKey, true);
    }
    Q_EMIT inputsChanged();
    updateToken(m_header, m_payload, credential(m_header));
}

void JWTEncodeViewModel::screenWillDisappear()
{
    m_shown = false;
    ++m_signingGeneration;
    m_signing = false;
    m_credentials.saveNow();
}

void JWTEncodeViewModel::setHeader(const QString &header)
{
    if (header == m_header)
        return;
    m_header = header;
    m_defaults.setString(m_headerKey, header);
    Q_EMIT inputsChanged();
    if (m_credentials.isLoaded())
        updateToken(header, m_payload, credential(header));
}

void JWTEncodeViewModel::setPayload(const QString &payload)
{
    if (payload == m_payload)
        return;
    m_payload = payload;
    m_defaults.setString(m_payloadKey, payload);
    Q_EMIT inputsChanged();
    if (m_credentials.isLoaded())
        updateToken(m_header, payload, credential(m_header));
}

void JWTEncodeViewModel::setSecret(const QString &value)
{
    if (!m_credentials.isLoaded() || value == secret())
        return;
    m_credentials.setValue(0, value);
    Q_EMIT inputsChanged();
    if (keyInput() == KeyInput::secret)
        updateToken(m_header, m_payload, value);
}

void JWTEncodeViewModel::setPrivateKey(const QString &value)
{
    if (!m_credentials.isLoaded() || value == privateKey())
        return;
    m_credentials.setValue(1, value);
    Q_EMIT inputsChanged();
    if (keyInput() == KeyInput::privateKey)
        updateToken(m_header, m_payload, value);
}

void JWTEncodeViewModel::apply(const JWTService::EncodeResult &result)
{
    m_token = result.token;
    m_headerError = result.headerError;
    m_payloadError = result.payloadError;
    m_secretError = result.secretError;
    Q_EMIT resultChanged();
}

void JWTEncodeViewModel::updateToken(const QString &header, const QString &payload, const QString &credential)
{
    const quint64 generation = ++m_signingGeneration;
    if (JWTService::encodeKeyInput(JWTService::algorithmFromHeader(header)) != KeyInput::privateKey) {
        m_signing = false;
        apply(JWTService::encode(header, payload, credential));
        return;
    }
    // The old token stays until the new one is signed.
    m_headerError.clear();
    m_payloadError.clear();
    m_secretError.clear();
    m_signing = true;
    Q_EMIT resultChanged();
    QPointer<JWTEncodeViewModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, header, payload, credential] {
        const JWTService::EncodeResult result = JWTService::encodeAsymmetric(header, payload, credential);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, header, payload, credential, result] {
                if (!self || generation != self->m_signingGeneration || self->m_header != header
                    || self->m_payload != payload || self->privateKey() != credential)
                    return;
                self->m_signing = false;
                self->apply(result);
            },
            Qt::QueuedConnection);
    });
}
