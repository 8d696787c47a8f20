#include "Modules/Network/Whois/RDAPResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {

using Error = RDAPResponse::DecodingError;

// Thrown inside the decoder only; decode() turns it into its result.
struct Failure
{
    Error error;
};

class Decoder
{
public:
    QStringList path;
    // The characters of text still kept in lists: a huge answer keeps its first items up to the
    // budget (and each text cut to a length), not every byte a server sent.
    qsizetype budget = RDAPResponse::kKeptCharacters;

    [[noreturn]] void fail(Error::Kind kind, const QString &type, const QString &text,
                           const QString &key = {}) const
    {
        throw Failure {Error {kind, type, key, path, text}};
    }

    static QString kindName(const QJsonValue &value)
    {
        switch (value.type()) {
        case QJsonValue::Null: return QStringLiteral("null");
        case QJsonValue::Bool: return QStringLiteral("a boolean");
        case QJsonValue::Double: return QStringLiteral("a number");
        case QJsonValue::String: return QStringLiteral("a string");
        case QJsonValue::Array: return QStringLiteral("an array");
        case QJsonValue::Object: return QStringLiteral("a dictionary");
        case QJsonValue::Undefined: break;
        }
        return QStringLiteral("nothing");
    }

    void expect(const QJsonValue &value, QJsonValue::Type type, const QString &typeName,
                const QString &wanted) const
    {
        if (value.type() == type)
            return;
        if (value.isNull())
            fail(Error::Kind::valueNotFound, typeName,
                 QStringLiteral("Expected %1 value but found null instead.").arg(typeName));
        fail(Error::Kind::typeMismatch, typeName,
             QStringLiteral("Expected to decode %1 but found %2 instead.").arg(wanted, kindName(value)));
    }

    QString string(const QJsonValue &value)
    {
        expect(value, QJsonValue::String, QStringLiteral("String"), QStringLiteral("String"));
        QString text = value.toString();
        // The mark counts in, so a stored response decodes again to the same value.
        if (text.size() > RDAPResponse::kKeptTextLength) {
            text.truncate(RDAPResponse::kKeptTextLength - 1);
            text.append(QChar(0x2026));
        }
        budget -= text.size();
        return text;
    }

    QJsonObject object(const QJsonValue &value, const QString &typeName) const
    {
        expect(value, QJsonValue::Object, typeName, QStringLiteral("Dictionary<String, Any>"));
        return value.toObject();
    }

    QJsonArray array(const QJsonValue &value, const QString &typeName) const
    {
        expect(value, QJsonValue::Array, typeName, QStringLiteral("Array<Any>"));
        return value.toArray();
    }

    template<typename F>
    auto at(const QString &key, F &&f)
    {
        path.append(key);
        auto result = f();
        path.removeLast();
        return result;
    }

    template<typename F>
    auto required(const QJsonObject &object, const QString &key, F &&decodeOne)
    {
        if (!object.contains(key))
            fail(Error::Kind::keyNotFound, {},
                 QStringLiteral("No value associated with key \"%1\".").arg(key), key);
        return at(key, [&] { return decodeOne(object.value(key)); });
    }

    template<typename F>
    auto optional(const QJsonObject &object, const QString &key, F &&decodeOne)
        -> std::optional<decltype(decodeOne(QJsonValue()))>
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return at(key, [&] { return decodeOne(value); });
    }

    template<typename F>
    auto list(const QJsonValue &value, const QString &typeName, F &&decodeOne)
    {
        QList<decltype(decodeOne(QJsonValue()))> items;
        const QJsonArray elements = array(value, typeName);
        items.reserve(std::min<qsizetype>(elements.size(), 1024));
        for (qsizetype i = 0; i < elements.size() && budget > 0; ++i)
            items.append(at(QStringLiteral("Index %1").arg(i), [&] { return decodeOne(elements[i]); }));
        return items;
    }

    QStringList strings(const QJsonValue &value)
    {
        const auto items = list(value, QStringLiteral("Array<String>"),
                                [&](const QJsonValue &v) { return string(v); });
        return QStringList(items.begin(), items.end());
    }

    // Any JSON value but null, checked to every depth.
    RDAPResponse::AnyCodable any(const QJsonValue &value)
    {
        checkAny(value);
        // A structured value beyond the budget is kept as an empty text.
        if (budget < 0)
            return {QJsonValue(QString())};
        return {value};
    }

    void checkAny(const QJsonValue &value)
    {
        if (value.isArray()) {
            const QJsonArray elements = value.toArray();
            for (qsizetype i = 0; i < elements.size(); ++i)
                at(QStringLiteral("Index %1").arg(i), [&] { checkAny(elements[i]); return 0; });
        } else if (value.isObject()) {
            const QJsonObject members = value.toObject();
            for (auto it = members.begin(); it != members.end(); ++it)
                at(it.key(), [&] { checkAny(it.value()); return 0; });
        } else if (value.isString()) {
            budget -= value.toString().size();
        } else if (value.isNull() || value.isUndefined()) {
            fail(Error::Kind::typeMismatch, QStringLiteral("AnyCodable"),
                 QStringLiteral("Unsupported type"));
        }
    }

    RDAPResponse::JCardProperty property(const QJsonValue &value)
    {
        const QJsonArray parts = array(value, QStringLiteral("JCardProperty"));
        if (parts.size() < 4)
            fail(Error::Kind::valueNotFound, QStringLiteral("JCardProperty"),
                 QStringLiteral("A jCard property needs a name, parameters, a type and a value."));
        RDAPResponse::JCardProperty p;
        p.name = at(QStringLiteral("Index 0"), [&] { return string(parts[0]); });
        p.parameters = at(QStringLiteral("Index 1"), [&] { return any(parts[1]); });
        p.type = at(QStringLiteral("Index 2"), [&] { return string(parts[2]); });
        // A structured value (an address, a name's parts) is kept as written.
        p.value = at(QStringLiteral("Index 3"), [&] { return any(parts[3]); });
        return p;
    }

    RDAPResponse::JCard jcard(const QJsonValue &value)
    {
        const QJsonArray parts = array(value, QStringLiteral("JCard"));
        if (parts.size() < 2)
            fail(Error::Kind::valueNotFound, QStringLiteral("JCard"),
                 QStringLiteral("A jCard needs a marker and a list of properties."));
        at(QStringLiteral("Index 0"), [&] { return string(parts[0]); });
        RDAPResponse::JCard card;
        card.properties = at(QStringLiteral("Index 1"), [&] {
            return list(parts[1], QStringLiteral("Array<JCardProperty>"),
                        [&](const QJsonValue &v) { return property(v); });
        });
        return card;
    }

    std::optional<QString> optionalString(const QJsonObject &o, const char *key)
    {
        return optional(o, QString::fromLatin1(key), [&](const QJsonValue &v) { return string(v); });
    }

    RDAPResponse::Link link(const QJsonValue &value)
    {
        const QJsonObject o = object(value, QStringLiteral("Link"));
        return {optionalString(o, "href"), optionalString(o, "type"), optionalString(o, "value"),
                optionalString(o, "rel")};
    }

    RDAPResponse::Entity entity(const QJsonValue &value)
    {
        const QJsonObject o = object(value, QStringLiteral("Entity"));
        RDAPResponse::Entity e;
        e.objectClassName = optionalString(o, "objectClassName");
        e.handle = optionalString(o, "handle");
        e.roles = optional(o, QStringLiteral("roles"), [&](const QJsonValue &v) { return strings(v); });
        e.vcardArray = optional(o, QStringLiteral("vcardArray"),
                                [&](const QJsonValue &v) { return jcard(v); });
        e.entities = optional(o, QStringLiteral("entities"), [&](const QJsonValue &v) {
            return list(v, QStringLiteral("Array<Entity>"),
                        [&](const QJsonValue &x) { return entity(x); });
        });
        e.links = optional(o, QStringLiteral("links"), [&](const QJsonValue &v) {
            return list(v, QStringLiteral("Array<Link>"), [&](const QJsonValue &x) { return link(x); });
        });
        return e;
    }

    RDAPResponse response(const QJsonValue &value)
    {
        const QJsonObject o = object(value, QStringLiteral("RDAPResponse"));
        RDAPResponse r;
        r.objectClassName = optionalString(o, "objectClassName");
        r.handle = optionalString(o, "handle");
        r.port43 = optionalString(o, "port43");
        r.status = optional(o, QStringLiteral("status"), [&](const QJsonValue &v) { return strings(v); });
        r.events = required(o, QStringLiteral("events"), [&](const QJsonValue &v) {
            return list(v, QStringLiteral("Array<Event>"), [&](const QJsonValue &x) {
                const QJsonObject e = object(x, QStringLiteral("Event"));
                RDAPResponse::Event event;
                event.eventAction = required(e, QStringLiteral("eventAction"),
                                             [&](const QJsonValue &s) { return string(s); });
                event.eventDate = required(e, QStringLiteral("eventDate"),
                                           [&](const QJsonValue &s) { return string(s); });
                return event;
            });
        });
        r.notices = optional(o, QStringLiteral("notices"), [&](const QJsonValue &v) {
            return list(v, QStringLiteral("Array<Notice>"), [&](const QJsonValue &x) {
                const QJsonObject n = object(x, QStringLiteral("Notice"));
                RDAPResponse::Notice notice;
                notice.title = required(n, QStringLiteral("title"),
                                        [&](const QJsonValue &s) { return string(s); });
                notice.description = required(n, QStringLiteral("description"),
                                              [&](const QJsonValue &s) { return strings(s); });
                return notice;
            });
        });
        r.ldhName = optionalString(o, "ldhName");
        r.entities = optional(o, QStringLiteral("entities"), [&](const QJsonValue &v) {
            return list(v, QStringLiteral("Array<Entity>"), [&](const QJsonValue &x) { return entity(x); });
        });
        r.nameservers = optional(o, QStringLiteral("nameservers"), [&](const QJsonValue &v) {
            return list(v, QStringLiteral("Array<Nameserver>"), [&](const QJsonValue &x) {
                const QJsonObject n = object(x, QStringLiteral("Nameserver"));
                return RDAPResponse::Nameserver {optionalString(n, "ldhName"),
                                                 optionalString(n, "objectClassName")};
            });
        });
        return r;
    }
};

void put(QJsonObject &o, const char *key, const std::optional<QString> &value)
{
    if (value)
        o.insert(QString::fromLatin1(key), *value);
}

QJsonArray stringArray(const QStringList &items)
{
    QJsonArray a;
    for (const QString &s : items)
        a.append(s);
    return a;
}

QJsonObject entityJSON(const RDAPResponse::Entity &e)
{
    QJsonObject o;
    put(o, "objectClassName", e.objectClassName);
    put(o, "handle", e.handle);
    if (e.roles)
        o.insert(QStringLiteral("roles"), stringArray(*e.roles));
    if (e.vcardArray) {
        QJsonArray properties;
        for (const RDAPResponse::JCardProperty &p : e.vcardArray->properties)
            properties.append(QJsonArray {p.name, p.parameters.value, p.type, p.value.value});
        o.insert(QStringLiteral("vcardArray"), QJsonArray {QStringLiteral("vcard"), properties});
    }
    if (e.entities) {
        QJsonArray nested;
        for (const RDAPResponse::Entity &n : *e.entities)
            nested.append(entityJSON(n));
        o.insert(QStringLiteral("entities"), nested);
    }
    if (e.links) {
        QJsonArray links;
        for (const RDAPResponse::Link &l : *e.links) {
            QJsonObject lo;
            put(lo, "href", l.href);
            put(lo, "type", l.type);
            put(lo, "value", l.value);
            put(lo, "rel", l.rel);
            links.append(lo);
        }
        o.insert(QStringLiteral("links"), links);
    }
    return o;
}

std::optional<QString> eventDate(const QList<RDAPResponse::Event> &events, QLatin1String action)
{
    for (const RDAPResponse::Event &e : events)
        if (e.eventAction == action)
            return e.eventDate;
    return std::nullopt;
}

std::optional<QString> abuseText(const RDAPResponse::Entity &entity, const QString &name)
{
    if (!entity.entities)
        return std::nullopt;
    for (const RDAPResponse::Entity &nested : *entity.entities) {
        if (!nested.roles || !nested.roles->contains(QStringLiteral("abuse")))
            continue;
        // Only the first abuse contact counts.
        return nested.vcardArray ? nested.vcardArray->firstText(name) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString RDAPResponse::DecodingError::logLine() const
{
    const QString where = QLatin1Char('[') + path.join(QStringLiteral(", ")) + QLatin1Char(']');
    switch (kind) {
    case Kind::typeMismatch:
        return QStringLiteral("Type mismatch for type ") + typeName + QStringLiteral(" at ") + where
            + QStringLiteral(": ") + debugDescription;
    case Kind::valueNotFound:
        return QStringLiteral("Value not found for type ") + typeName + QStringLiteral(" at ")
            + where + QStringLiteral(": ") + debugDescription;
    case Kind::keyNotFound:
        return QStringLiteral("Key not found for key ") + key + QStringLiteral(" at ") + where
            + QStringLiteral(": ") + debugDescription;
    case Kind::dataCorrupted:
        return QStringLiteral("Data corrupted at ") + where + QStringLiteral(": ") + debugDescription;
    }
    return {};
}

std::optional<QString> RDAPResponse::JCardProperty::text() const
{
    if (value.value.isString())
        return value.value.toString();
    return std::nullopt;
}

std::optional<QString> RDAPResponse::JCard::firstText(const QString &name) const
{
    for (const JCardProperty &p : properties)
        if (p.name == name && p.value.value.isString())
            return p.value.value.toString();
    return std::nullopt;
}

bool operator==(const RDAPResponse::Entity &a, const RDAPResponse::Entity &b)
{
    if (a.entities.has_value() != b.entities.has_value())
        return false;
    if (a.entities) {
        if (a.entities->size() != b.entities->size())
            return false;
        for (qsizetype i = 0; i < a.entities->size(); ++i)
            if (!(a.entities->at(i) == b.entities->at(i)))
                return false;
    }
    return a.objectClassName == b.objectClassName && a.handle == b.handle && a.roles == b.roles
        && a.vcardArray == b.vcardArray && a.links == b.links;
}

std::optional<QString> RDAPResponse::Entity::registrarName() const
{
    return vcardArray ? vcardArray->firstText(QStringLiteral("fn")) : std::nullopt;
}

std::optional<QString> RDAPResponse::Entity::abusePhone() const
{
    return abuseText(*this, QStringLiteral("tel"));
}

std::optional<QString> RDAPResponse::Entity::abuseEmail() const
{
    return abuseText(*this, QStringLiteral("email"));
}

std::optional<QString> RDAPResponse::createdAt() const
{
    return eventDate(events, QLatin1String("registration"));
}

std::optional<QString> RDAPResponse::expiresAt() const
{
    return eventDate(events, QLatin1String("expiration"));
}

std::optional<QString> RDAPResponse::updatedAt() const
{
    return eventDate(events, QLatin1String("last changed"));
}

RDAPResponse::DecodeResult RDAPResponse::decode(const QJsonValue &root)
{
    Decoder decoder;
    try {
        return decoder.response(root);
    } catch (const Failure &failure) {
        return failure.error;
    }
}

RDAPResponse::DecodeResult RDAPResponse::decode(const QByteArray &json)
{
    QJsonParseError parseError;
    // Wrapped, so that a top-level value of any kind parses and is judged by the decoder.
    const QJsonDocument document = QJsonDocument::fromJson("[" + json + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1)
        return DecodingError {DecodingError::Kind::dataCorrupted, {}, {}, {},
                              QStringLiteral("The given data was not valid JSON.")};
    return decode(document.array().at(0));
}

std::optional<RDAPResponse> RDAPResponse::fromJSON(const QByteArray &json)
{
    DecodeResult result = decode(json);
    if (auto *response = std::get_if<RDAPResponse>(&result))
        return std::move(*response);
    return std::nullopt;
}

QJsonObject RDAPResponse::toJSONObject() const
{
    QJsonObject o;
    put(o, "objectClassName", objectClassName);
    put(o, "handle", handle);
    put(o, "port43", port43);
    if (status)
        o.insert(QStringLiteral("status"), stringArray(*status));
    QJsonArray eventArray;
    for (const Event &e : events)
        eventArray.append(QJsonObject {{QStringLiteral("eventAction"), e.eventAction},
                                       {QStringLiteral("eventDate"), e.eventDate}});
    o.insert(QStringLiteral("events"), eventArray);
    if (notices) {
        QJsonArray a;
        for (const Notice &n : *notices)
            a.append(QJsonObject {{QStringLiteral("title"), n.title},
                                  {QStringLiteral("description"), stringArray(n.description)}});
        o.insert(QStringLiteral("notices"), a);
    }
    put(o, "ldhName", ldhName);
    if (entities) {
        QJsonArray a;
        for (const Entity &e : *entities)
            a.append(entityJSON(e));
        o.insert(QStringLiteral("entities"), a);
    }
    if (nameservers) {
        QJsonArray a;
        for (const Nameserver &n : *nameservers) {
            QJsonObject no;
            put(no, "ldhName", n.ldhName);
            put(no, "objectClassName", n.objectClassName);
            a.append(no);
        }
        o.insert(QStringLiteral("nameservers"), a);
    }
    return o;
}

QByteArray RDAPResponse::toStorageJSON() const
{
    return QJsonDocument(toJSONObject()).toJson(QJsonDocument::Indented);
}
