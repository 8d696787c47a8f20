#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;
class UserDefaults;

// The update layer behind "Check for Updates…": reads an update feed (an appcast, an RSS
// document whose items carry versions) from the address in the setting "SUFeedURL", compares
// the newest item with the running version and reports what it found. It never downloads or
// runs anything: an available update is offered as a link for the browser. Without a feed
// address (the default) no check is possible.
class SoftwareUpdater final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    static inline const QString feedURLKey = QStringLiteral("SUFeedURL");
    static constexpr qint64 maximumFeedSize = 2 * 1024 * 1024;

    struct AppcastItem
    {
        QString version; // the build version, compared
        QString displayVersion;
        QUrl link; // release notes or download page, for the browser
    };
    struct UpToDate
    {
        QString currentVersion;
    };
    struct UpdateAvailable
    {
        AppcastItem item;
    };
    struct Failed
    {
        QString message;
    };
    using Result = std::variant<UpToDate, UpdateAvailable, Failed>;

    SoftwareUpdater(UserDefaults &defaults, QString currentVersion, QObject *parent = nullptr);
    ~SoftwareUpdater() override;

    // Starts the updater: from now on it follows the feed setting.
    void start();
    [[nodiscard]] bool isStarted() const { return m_started; }
    // Started, a usable feed address is set, and no check is running.
    [[nodiscard]] bool canCheckForUpdates() const { return m_canCheck; }
    [[nodiscard]] std::optional<QUrl> feedURL() const;
    // A user-initiated check; the answer arrives through checkFinished().
    void checkForUpdates();

    // The newest item of an appcast, or the reason there is none.
    [[nodiscard]] static std::variant<AppcastItem, QString> parseAppcast(const QByteArray &xml);
    // Compares dotted version texts numerically ("1.10" > "1.9"): negative, zero or positive.
    [[nodiscard]] static int compareVersions(const QString &a, const QString &b);

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const SoftwareUpdater::Result &result);

private:
    void updateCanCheck();
    void finish(const Result &result);

    UserDefaults &m_defaults;
    const QString m_currentVersion;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    bool m_started = false;
    bool m_canCheck = false;
    bool m_tooLarge = false;
};

// The menu item's model: a copy of the updater's can-check flag, false until the updater
// reports, which it does at once on construction and then on every change.
class CheckForUpdatesViewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    explicit CheckForUpdatesViewModel(SoftwareUpdater &updater, QObject *parent = nullptr);

    [[nodiscard]] bool canCheckForUpdates() const { return m_canCheckForUpdates; }

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void assign(bool value);

    bool m_canCheckForUpdates = false;
};
