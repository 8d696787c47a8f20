#include "Modules/Text/TextAnalysis/TokenizerSettingsModel.h"

#include "Platform/UserDefaults.h"
#include "Services/KeychainStore.h"
#include "Services/ModelsService.h"
#include "Services/TokenizerFileStore.h"

#include <QPointer>

#include <algorithm>

namespace {

bool storedBool(const UserDefaults &defaults, const QString &key, bool fallback)
{
    const auto value = defaults.object(key);
    if (!value || value->typeId() != QMetaType::Bool)
        return fallback;
    return value->toBool();
}

} // namespace

namespace TokenizerSettings {

bool isEnabled(const UserDefaults &defaults, TokenEncoding encoding)
{
    return storedBool(defaults, encoding.enabledDefaultsKey(), true);
}

bool isEnabled(const UserDefaults &defaults, TokenProvider provider)
{
    return storedBool(defaults, provider.enabledDefaultsKey(), false);
}

} // namespace TokenizerSettings

LocalEncodingRowModel::LocalEncodingRowModel(TokenEncoding encoding, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_encoding(encoding), m_defaults(defaults)
{
}

bool LocalEncodingRowModel::enabled() const
{
    return TokenizerSettings::isEnabled(m_defaults, m_encoding);
}

void LocalEncodingRowModel::setEnabled(bool enabled)
{
    m_defaults.setBool(m_encoding.enabledDefaultsKey(), enabled);
    Q_EMIT changed();
}

QString LocalEncodingRowModel::downloadTitle() const
{
    return QStringLiteral("Download Vocabulary (") + m_encoding.approximateDownloadSize() + u')';
}

void LocalEncodingRowModel::appear()
{
    m_isAvailable = TokenizerFileStore().isAvailable(m_encoding);
    Q_EMIT changed();
}

void LocalEncodingRowModel::download()
{
    m_isDownloading = true;
    m_errorMessage.reset();
    Q_EMIT changed();
    QPointer<LocalEncodingRowModel> self(this);
    TokenizerFileStore().download(m_encoding, this, [self](std::optional<TokenizerStoreError> error) {
        if (!self)
            return;
        self->m_isDownloading = false;
        if (error) {
            const QString message = error->description();
            self->m_errorMessage = message.isEmpty() ? QStringLiteral("Download failed.") : message;
        } else {
            self->m_isAvailable = true;
        }
        Q_EMIT self->changed();
    });
}

void LocalEncodingRowModel::deleteVocabulary()
{
    (void)TokenizerFileStore().remove(m_encoding);
    m_isAvailable = false;
    Q_EMIT changed();
}

APIProviderRowModel::APIProviderRowModel(TokenProvider provider, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_provider(provider), m_defaults(defaults)
{
    m_keyReload.setSingleShot(true);
    m_keyReload.setInterval(kKeyReloadDelayMs);
    connect(&m_keyReload, &QTimer::timeout, this, [this] { loadModels(true); });
}

bool APIProviderRowModel::enabled() const
{
    return TokenizerSettings::isEnabled(m_defaults, m_provider);
}

void APIProviderRowModel::setEnabled(bool enabled)
{
    m_defaults.setBool(m_provider.enabledDefaultsKey(), enabled);
    Q_EMIT changed();
}

QString APIProviderRowModel::selectedModelID() const
{
    return m_defaults.string(m_provider.selectedModelDefaultsKey()).value_or(QString());
}

void APIProviderRowModel::setSelectedModelID(const QString &id)
{
    m_defaults.setString(m_provider.selectedModelDefaultsKey(), id);
    persistSelectedName();
    Q_EMIT changed();
}

void APIProviderRowModel::setKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    if (key.trimmed() != KeychainStore::key(m_provider).value_or(QString()))
        m_keyReload.start();
    Q_EMIT changed();
}

void APIProviderRowModel::appear()
{
    m_key = KeychainStore::key(m_provider).value_or(QString());
    Q_EMIT changed();
    if (!m_key.isEmpty())
        loadModels(false);
}

void APIProviderRowModel::disappear()
{
    m_keyReload.stop();
    saveKey();
}

void APIProviderRowModel::saveKey()
{
    const QString trimmed = m_key.trimmed();
    if (trimmed.isEmpty())
        (void)KeychainStore::deleteKey(m_provider);
    else
        (void)KeychainStore::setKey(trimmed, m_provider);
}

void APIProviderRowModel::loadModels(bool forceRefresh)
{
    saveKey();
    const quint64 request = ++m_request;
    if (m_key.trimmed().isEmpty()) {
        m_models.clear();
        m_loadError.reset();
        m_isLoadingModels = false;
        Q_EMIT changed();
        return;
    }
    m_isLoadingModels = true;
    m_loadError.reset();
    Q_EMIT changed();
    QPointer<APIProviderRowModel> self(this);
    ModelsService::shared().models(m_provider, forceRefresh, this,
                                   [self, request](ServiceResult<QList<ProviderModel>, ProviderError> result) {
        // Only the latest request decides the list and the choice.
        if (!self || request != self->m_request)
            return;
        self->m_isLoadingModels = false;
        if (!result) {
            const QString message = result.error().description();
            self->m_loadError = message.isEmpty() ? QStringLiteral("Couldn\u2019t load models.") : message;
            Q_EMIT self->changed();
            return;
        }
        self->m_models = result.value();
        const QString selected = self->selectedModelID();
        const bool offered = std::any_of(self->m_models.begin(), self->m_models.end(),
                                         [&](const ProviderModel &model) { return model.id == selected; });
        if (selected.isEmpty() || !offered)
            self->m_defaults.setString(self->m_provider.selectedModelDefaultsKey(),
                                       self->m_models.isEmpty() ? QString() : self->m_models.first().id);
        self->persistSelectedName();
        Q_EMIT self->changed();
    });
}

void APIProviderRowModel::persistSelectedName()
{
    const QString selected = selectedModelID();
    for (const ProviderModel &model : std::as_const(m_models)) {
        if (model.id == selected) {
            m_defaults.setString(m_provider.selectedModelNameDefaultsKey(), model.displayName);
            return;
        }
    }
    m_defaults.remove(m_provider.selectedModelNameDefaultsKey());
}
