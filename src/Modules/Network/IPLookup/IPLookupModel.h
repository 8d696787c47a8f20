#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The place a lookup found, pinned on the map.
struct MapPin
{
    QUuid id;
    double latitude = 0;
    double longitude = 0;
    QString title;
};

// The IP location tool of one window: the address (kept in "iplookup.<windowID>.address"), the
// database files the user added (shared by all windows in "iplookup.recentDBs", newest first),
// the window's selected database, the rows and pin of the last lookup, and the error of the last
// failure. Lookups open the database and search it on the thread pool; each carries a number,
// and only the newest lookup's outcome is applied, so rows of two lookups never mix. Main thread.
class IPLookupModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *noneSelected = "__none__";
    static constexpr double initialLatitude = 37.7749;
    static constexpr double initialLongitude = -122.4194;

    explicit IPLookupModel(const QString &windowID, QObject *parent = nullptr);

    [[nodiscard]] const QString &address() const { return m_address; }
    [[nodiscard]] const QStringList &recentDBs() const { return m_recentDBs; }
    [[nodiscard]] const QString &selectedDBPath() const { return m_selectedDBPath; }
    [[nodiscard]] const QList<std::pair<QString, QString>> &results() const { return m_results; }
    [[nodiscard]] const std::optional<MapPin> &pin() const { return m_pin; }
    [[nodiscard]] std::pair<double, double> regionCenter() const { return m_center; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isLookingUpPublicIP() const { return m_isLookingUpPublicIP; }
    [[nodiscard]] bool isBusy() const { return m_isLoading || m_isLookingUpPublicIP; }

    // An edit of the address field: stored, and the error cleared.
    void setAddress(const QString &address);
    // The view came on screen: the database list is read again and a stored address looked up
    // without alerts.
    void appear();
    void lookupIP(bool userInitiated);
    void lookupPublicIP();
    void lookupRandomIP();
    // An "ip-location" link's address, unchanged.
    void lookupLinkAddress(const QString &address);

    // A database file the user picked: put first unless listed, and selected.
    void addDatabase(const QString &path);
    void removeDB(const QString &path);
    void selectDB(const QString &path);
    [[nodiscard]] QString selectedDBPathLabel() const;
    // The alert was dismissed.
    void dismissError();

    // The product web site's page about databases.
    [[nodiscard]] static QString databaseDocsURL();
    // The public-address service, a setting whose default is the real service.
    [[nodiscard]] static QString publicAddressURL();
    [[nodiscard]] static bool hasAddressFormat(const QString &text);

Q_SIGNALS:
    void changed();
    // A user-initiated failure: the view shows the error alert.
    void errorAlertRequested();

private:
    void storeRecentDBs();
    void fail(const QString &message, bool alert);

    QString m_addressKey;
    QString m_address;
    QStringList m_recentDBs;
    QString m_selectedDBPath = QString::fromLatin1(noneSelected);
    QList<std::pair<QString, QString>> m_results;
    std::optional<MapPin> m_pin;
    std::pair<double, double> m_center {initialLatitude, initialLongitude};
    QString m_error;
    bool m_isLoading = false;
    bool m_isLookingUpPublicIP = false;
    quint64 m_lookupNumber = 0;
    quint64 m_publicNumber = 0;
};
