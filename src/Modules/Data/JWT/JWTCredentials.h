#pragma once

#include "Modules/Data/JWT/JWTCredentialStore.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

// The two credentials of one JWT screen (secret and key), each under its own account. Reads
// and writes run in order on one keychain worker, so the window never waits on the keyring;
// the screen shows a loading state until load() answers. Writes go 0.5 seconds after the last
// edit and at once through saveNow(); an empty text deletes its item. An account whose read
// failed (locked keyring, no service, time-out) is never written or deleted unless the user
// edited its field, so an unreadable secret is not wiped. Main thread.
class JWTCredentials final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 500;

    JWTCredentials(std::array<QString, 2> accounts, std::shared_ptr<JWTCredentialStore> store,
                   QObject *parent = nullptr);

    // Reads both accounts; loaded() follows on the main thread.
    void load();
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] const QString &value(int index) const { return m_values[std::size_t(index)]; }
    [[nodiscard]] bool didReadFail(int index) const { return m_readFailed[std::size_t(index)]; }
    // Said where the credentials are typed, once the user typed one while no secret service
    // runs: it cannot be kept, and leaving the screen forgets it. Empty otherwise.
    [[nodiscard]] QString keepingNotice() const;
    // A user edit; ignored until loaded. Schedules the save.
    void setValue(int index, const QString &value);
    // Sets a value the screen chose itself (the demonstration), saved like an edit.
    void setValueFromScreen(int index, const QString &value) { setValue(index, value); }
    // The screen goes: the waiting save is written now, and a read still running is dropped.
    void saveNow();
    [[nodiscard]] bool isSavePending() const { return m_saveTimer.isActive(); }

    // Waits for every queued keychain job (tests and quitting).
    static void drain();

Q_SIGNALS:
    void loaded();

private:
    void save();

    const std::array<QString, 2> m_accounts;
    const std::shared_ptr<JWTCredentialStore> m_store;
    std::array<QString, 2> m_values;
    std::array<bool, 2> m_readFailed {false, false};
    std::array<bool, 2> m_edited {false, false};
    bool m_unavailable = false;
    bool m_loaded = false;
    quint64 m_generation = 0;
    QTimer m_saveTimer;
};
