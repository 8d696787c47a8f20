#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The Whois tool's model of an RDAP domain response (RFC 9083): a plain value decoded strictly
// from the server's JSON, shown by the result views and stored again as JSON text. Members
// outside the model are dropped on decoding. Any thread.
struct RDAPResponse
{
    // Why a document did not decode: the first problem met, with the path to it.
    struct DecodingError
    {
        enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };
        Kind kind = Kind::dataCorrupted;
        QString typeName;     // the expected type, for typeMismatch and valueNotFound
        QString key;          // the missing key, for keyNotFound
        QStringList path;     // coding keys from the root to the failing value
        QString debugDescription;

        // The line written to the log.
        [[nodiscard]] QString logLine() const;
    };

    // One JSON value other than null, at any depth (a jCard parameter set, a structured value).
    struct AnyCodable
    {
        QJsonValue value;
        friend bool operator==(const AnyCodable &, const AnyCodable &) = default;
    };

    struct Event
    {
        QString eventAction;
        QString eventDate; // as the server wrote it
        friend bool operator==(const Event &, const Event &) = default;
    };

    struct Notice
    {
        QString title;
        QStringList description;
        friend bool operator==(const Notice &, const Notice &) = default;
    };

    struct Nameserver
    {
        std::optional<QString> ldhName;
        std::optional<QString> objectClassName;
        friend bool operator==(const Nameserver &, const Nameserver &) = default;
    };

    struct Link
    {
        std::optional<QString> href;
        std::optional<QString> type;
        std::optional<QString> value;
        std::optional<QString> rel;
        friend bool operator==(const Link &, const Link &) = default;
    };

    struct JCardProperty
    {
        QString name;
        AnyCodable parameters;
        QString type;
        // The value as written: text for most properties, an array for a postal address or a
        // name's components. Only text gives a display value.
        AnyCodable value;

        [[nodiscard]] std::optional<QString> text() const;
        friend bool operator==(const JCardProperty &, const JCardProperty &) = default;
    };

    struct JCard
    {
        QList<JCardProperty> properties;

        // The text of the first property named NAME that has a text value.
        [[nodiscard]] std::optional<QString> firstText(const QString &name) const;
        friend bool operator==(const JCard &, const JCard &) = default;
    };

    struct Entity
    {
        std::optional<QString> objectClassName;
        std::optional<QString> handle;
        std::optional<QStringList> roles;
        std::optional<JCard> vcardArray;
        std::optional<QList<Entity>> entities;
        std::optional<QList<Link>> links;

        [[nodiscard]] std::optional<QString> registrarName() const;
        [[nodiscard]] std::optional<QString> abusePhone() const;
        [[nodiscard]] std::optional<QString> abuseEmail() const;
        // Written out: a defaulted comparison cannot see through the nested list of its own type.
        friend bool operator==(const Entity &a, const Entity &b);
    };

    std::optional<QString> objectClassName;
    std::optional<QString> handle;
    std::optional<QString> port43;
    std::optional<QStringList> status;
    QList<Event> events;
    std::optional<QList<Notice>> notices;
    std::optional<QString> ldhName;
    std::optional<QList<Entity>> entities;
    std::optional<QList<Nameserver>> nameservers;

    [[nodiscard]] std::optional<QString> createdAt() const;
    [[nodiscard]] std::optional<QString> expiresAt() const;
    [[nodiscard]] std::optional<QString> updatedAt() const;

    using DecodeResult = std::variant<RDAPResponse, DecodingError>;
    // What a decoded response keeps at most: list items until this many characters of text are
    // kept (the rest are dropped), and this many of any one text (cut with "…").
    static constexpr qsizetype kKeptCharacters = qsizetype(1) << 20;
    static constexpr qsizetype kKeptTextLength = qsizetype(16) << 10;

    // From a parsed JSON value (the document's root).
    [[nodiscard]] static DecodeResult decode(const QJsonValue &root);
    // From JSON bytes; bytes that are not JSON give dataCorrupted.
    [[nodiscard]] static DecodeResult decode(const QByteArray &json);
    // Only a complete value, or nothing.
    [[nodiscard]] static std::optional<RDAPResponse> fromJSON(const QByteArray &json);

    [[nodiscard]] QJsonObject toJSONObject() const;
    // Indented JSON text, as stored in a WhoisEntry.
    [[nodiscard]] QByteArray toStorageJSON() const;

    friend bool operator==(const RDAPResponse &, const RDAPResponse &) = default;
};
