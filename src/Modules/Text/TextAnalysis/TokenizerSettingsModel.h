#pragma once

#include "Services/ProviderModel.h"
#include "Services/TokenEncoding.h"
#include "Services/TokenProvider.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class UserDefaults;

// The on/off settings of the tokenizers as stored: an encoding is on and a provider off unless
// the setting holds a Boolean that says otherwise.
namespace TokenizerSettings {
[[nodiscard]] bool isEnabled(const UserDefaults &defaults, TokenEncoding encoding);
[[nodiscard]] bool isEnabled(const UserDefaults &defaults, TokenProvider provider);
} // namespace TokenizerSettings

// One local vocabulary's row of the tokenizer settings: its on/off setting (on when absent)
// and its vocabulary file, downloaded or deleted from here. Main thread.
class LocalEncodingRowModel final : public QObject
{
    Q_OBJECT
public:
    LocalEncodingRowModel(TokenEncoding encoding, UserDefaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] TokenEncoding encoding() const { return m_encoding; }
    [[nodiscard]] bool enabled() const;
    void setEnabled(bool enabled);
    [[nodiscard]] bool isAvailable() const { return m_isAvailable; }
    [[nodiscard]] bool isDownloading() const { return m_isDownloading; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // "Download Vocabulary (~1.7 MB)".
    [[nodiscard]] QString downloadTitle() const;

    void appear();
    void download();
    void deleteVocabulary();

Q_SIGNALS:
    void changed();

private:
    const TokenEncoding m_encoding;
    UserDefaults &m_defaults;
    bool m_isAvailable = false;
    bool m_isDownloading = false;
    std::optional<QString> m_errorMessage;
};

// One provider's row: its on/off setting (off when absent), its API key (kept in the keychain,
// trimmed; stored 0.6 seconds after typing stops, or when the row goes) and the chosen model
// from the provider's list. A list from a request that a newer one overtook is dropped.
class APIProviderRowModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kKeyReloadDelayMs = 600;

    APIProviderRowModel(TokenProvider provider, UserDefaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] TokenProvider provider() const { return m_provider; }
    [[nodiscard]] bool enabled() const;
    void setEnabled(bool enabled);
    [[nodiscard]] QString selectedModelID() const;
    void setSelectedModelID(const QString &id);
    [[nodiscard]] const QString &key() const { return m_key; }
    void setKey(const QString &key);
    [[nodiscard]] const QList<ProviderModel> &models() const { return m_models; }
    [[nodiscard]] bool isLoadingModels() const { return m_isLoadingModels; }
    [[nodiscard]] const std::optional<QString> &loadError() const { return m_loadError; }

    void appear();
    void disappear();
    void loadModels(bool forceRefresh);
    void saveKey();

Q_SIGNALS:
    void changed();

private:
    void persistSelectedName();

    const TokenProvider m_provider;
    UserDefaults &m_defaults;
    QString m_key;
    QList<ProviderModel> m_models;
    bool m_isLoadingModels = false;
    std::optional<QString> m_loadError;
    QTimer m_keyReload;
    quint64 m_request = 0;
};
