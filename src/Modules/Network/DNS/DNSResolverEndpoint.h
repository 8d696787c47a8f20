#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QObject;

// One public resolver of the catalogue: where queries go, and what the list and the map show.
struct DNSResolverEndpoint
{
    QString id;
    QString name;
    QString address; // an IPv4 or IPv6 literal
    std::optional<QString> city;
    std::optional<QString> country;
    std::optional<double> latitude;
    std::optional<double> longitude;
    quint16 port = 53;

    // "City, Country", the one that is present, or "Global Anycast".
    [[nodiscard]] QString location() const;
    // The country's flag, a space and the location; the location alone without a flag.
    [[nodiscard]] QString displayLocation() const;

    // The catalogue's JSON form (absent fields left out).
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing, with the reason in ERROR, when a required key is missing or of the wrong type.
    [[nodiscard]] static std::optional<DNSResolverEndpoint> fromJson(const QJsonValue &value,
                                                                     QString *error = nullptr);

    friend bool operator==(const DNSResolverEndpoint &, const DNSResolverEndpoint &) = default;
};

// Why a catalogue document was refused; description() is the user's text.
struct DNSResolverCatalogError
{
    enum Kind {
        unsupportedVersion,
        invalidResolver,
        duplicateIdentifier,
        duplicateAddress,
        invalidCoordinates,
        catalogTooLarge,
        emptyCatalog,
        tooManyResolvers,
        // The document does not decode (not JSON, a key missing or of the wrong type).
        decodingFailed,
    };
    Kind kind = decodingFailed;
    QString payload; // the id, the address key, or the decoder's text
    qint64 version = 0;

    [[nodiscard]] QString description() const;
};

namespace DNSResolverCatalog {
inline constexpr qint64 maximumBytes = 262144;
inline constexpr int maximumResolvers = 100;

// The endpoints of a catalogue document in document order, or the first fault found.
[[nodiscard]] std::variant<QList<DNSResolverEndpoint>, DNSResolverCatalogError>
decodeAndValidate(const QByteArray &data);
// Whether TEXT is an IPv4 or IPv6 literal, exactly as written.
[[nodiscard]] bool isIPAddress(const QString &text);
} // namespace DNSResolverCatalog

// Hands each propagation check its resolver list: the cache file in the storage folder while
// it is younger than an hour, else a fresh download from the catalogue host (a setting, HTTPS
// only, loopback HTTP for tests), else the stale cache, else (with the product's host) the
// catalogue shipped with the application. Used on the main thread; completions come back there.
class DNSResolverCatalogStore final
{
public:
    // Settings key of the catalogue host ("https://brindlex.app" when empty or missing).
    static constexpr const char *hostSettingKey = "dnsInspector.resolverCatalogBaseURL";
    static constexpr const char *catalogPath = "/brindlex/dns-resolvers.json";
    static constexpr const char *shippedCatalogPath = ":/DNS/dns-resolvers.json";

    // The address from the host setting; an empty QUrl with the reason when the setting is not
    // an HTTPS address (or plain HTTP to a loopback address).
    [[nodiscard]] static QUrl defaultRemoteURL(QString *problem = nullptr);

    struct Failure
    {
        QString text;
        bool cancelled = false;
        [[nodiscard]] QString description() const { return text; }
    };
    using Result = std::variant<QList<DNSResolverEndpoint>, Failure>;
    using Completion = std::function<void(Result)>;

    // Reads the host setting on every download, the shared cache file, and the shipped catalogue.
    DNSResolverCatalogStore();
    // A fixed address and cache; SHIPPED empty means there is no catalogue to fall back on.
    DNSResolverCatalogStore(QUrl remoteURL, QString cacheURL, double cacheLifetime,
                            double requestTimeout, QString shippedCatalog = QString());

    static DNSResolverCatalogStore &shared();

    [[nodiscard]] QString cacheURL() const { return m_cacheURL; }
    [[nodiscard]] double cacheLifetime() const { return m_cacheLifetime; }
    [[nodiscard]] double requestTimeout() const { return m_requestTimeout; }

    // The list for one check. IS_CANCELLED is asked when a download fails: a cancelled check
    // gets the cancellation and no fallback. COMPLETION runs once on CONTEXT's thread.
    void loadForCheck(QObject *context, std::function<bool()> isCancelled, Completion completion);

    struct CachedCatalog
    {
        QList<DNSResolverEndpoint> endpoints;
        bool isFresh = false;
    };
    [[nodiscard]] std::optional<CachedCatalog> loadCachedCatalog(const QDateTime &now) const;

private:
    void downloadCatalog(QObject *context, std::function<void(Result)> completion);
    [[nodiscard]] std::optional<QList<DNSResolverEndpoint>> shippedCatalog() const;

    std::optional<QUrl> m_remoteURL;
    QString m_cacheURL;
    double m_cacheLifetime = 3600;
    double m_requestTimeout = 3;
    QString m_shippedCatalog;
};
