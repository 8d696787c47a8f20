// Strict decoding of RDAP domain responses, their derived values and the stored form.
#include "Modules/Network/Whois/RDAPResponse.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <ostream>

namespace {

using Kind = RDAPResponse::DecodingError::Kind;

std::optional<RDAPResponse> decode(const char *json)
{
    return RDAPResponse::fromJSON(QByteArray(json));
}

std::optional<Kind> failureKind(const char *json)
{
    auto result = RDAPResponse::decode(QByteArray(json));
    if (auto *error = std::get_if<RDAPResponse::DecodingError>(&result))
        return error->kind;
    return std::nullopt;
}

// An entity document with the given jCard properties (JSON array text).
QByteArray entityWith(const char *properties, const char *extra = "")
{
    return QByteArray(R"({"events": [], "entities": [{"roles": ["registrar"], "vcardArray": ["vcard", )")
        + properties + "]" + extra + "}]}";
}

struct FailureCase
{
    const char *name;
    const char *json;
    Kind kind;
};

[[maybe_unused]] static void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class RDAPDecodingFailure : public ::testing::TestWithParam<FailureCase> { };

TEST_P(RDAPDecodingFailure, RefusesTheWholeDocument)
{
    EXPECT_EQ(failureKind(GetParam().json), GetParam().kind) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RDAPDecodingFailure,
    ::testing::Values(
        FailureCase {"no events", R"({"ldhName": "example.com"})", Kind::keyNotFound},
        FailureCase {"error document",
                     R"({"errorCode": 404, "title": "Not Found", "description": ["gone"]})",
                     Kind::keyNotFound},
        FailureCase {"events null", R"({"events": null})", Kind::valueNotFound},
        FailureCase {"event without date", R"({"events": [{"eventAction": "registration"}]})",
                     Kind::keyNotFound},
        FailureCase {"event date a number",
                     R"({"events": [{"eventAction": "registration", "eventDate": 5}]})",
                     Kind::typeMismatch},
        FailureCase {"status a string", R"({"events": [], "status": "active"})", Kind::typeMismatch},
        FailureCase {"roles with a number", R"({"events": [], "entities": [{"roles": [1]}]})",
                     Kind::typeMismatch},
        FailureCase {"notice without description", R"({"events": [], "notices": [{"title": "T"}]})",
                     Kind::keyNotFound},
        FailureCase {"jCard marker a number",
                     R"({"events": [], "entities": [{"vcardArray": [4, []]}]})", Kind::typeMismatch},
        FailureCase {"jCard property too short",
                     R"({"events": [], "entities": [{"vcardArray": ["vcard", [["fn", {}, "text"]]]}]})",
                     Kind::valueNotFound},
        FailureCase {"jCard parameter null",
                     R"({"events": [], "entities": [{"vcardArray": ["vcard", [["fn", {"a": null}, "text", "X"]]]}]})",
                     Kind::typeMismatch},
        FailureCase {"not an object", R"([1, 2])", Kind::typeMismatch},
        FailureCase {"not JSON", R"({"events": [)", Kind::dataCorrupted}));

TEST(RDAPResponse, EmptyEventsDecodeWithoutDates)
{
    const auto r = decode(R"({"events": []})");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->createdAt());
    EXPECT_FALSE(r->expiresAt());
    EXPECT_FALSE(r->updatedAt());
}

TEST(RDAPResponse, DatesAreTheFirstExactActionAsWritten)
{
    const auto r = decode(R"({"events": [
        {"eventAction": "Registration", "eventDate": "capital"},
        {"eventAction": "registration", "eventDate": "1997-09-15T04:00:00.123+02:00"},
        {"eventAction": "registration", "eventDate": "second"},
        {"eventAction": "expiration", "eventDate": "not a date"},
        {"eventAction": "last changed", "eventDate": "2024-01-01Z"},
        {"eventAction": "last update of RDAP database", "eventDate": "x"}]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->createdAt(), QStringLiteral("1997-09-15T04:00:00.123+02:00"));
    EXPECT_EQ(r->expiresAt(), QStringLiteral("not a date"));
    EXPECT_EQ(r->updatedAt(), QStringLiteral("2024-01-01Z"));
}

TEST(RDAPResponse, AnyJCardMarkerAndExtraPropertyValuesAreAccepted)
{
    const auto r = RDAPResponse::fromJSON(
        QByteArray(R"({"events": [], "entities": [{"roles": ["registrar"], "vcardArray": ["card", [["fn", {}, "text", "First", "Second"], ["fn", {}, "text", "Later"]], "extra"]}]})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entities->at(0).registrarName(), QStringLiteral("First"));
}

TEST(RDAPResponse, StructuredJCardValuesKeepTheResponse)
{
    // A postal address and a name's parts are arrays (RFC 7095): kept as written, no text.
    const auto r = RDAPResponse::fromJSON(entityWith(
        R"([["adr", {}, "text", ["", "", "1 Main St", "Town", "", "12345", "US"]],
           ["n", {}, "text", ["Doe", "Jane", "", "", ""]],
           ["fn", {}, "text", ["not", "text"]],
           ["fn", {}, "text", "Example Registrar"]])"));
    ASSERT_TRUE(r);
    const RDAPResponse::Entity &entity = r->entities->at(0);
    const auto &properties = entity.vcardArray->properties;
    ASSERT_EQ(properties.size(), 4);
    EXPECT_TRUE(properties[0].value.value.isArray());
    EXPECT_FALSE(properties[0].text());
    EXPECT_EQ(entity.registrarName(), QStringLiteral("Example Registrar"));
    // And it survives storage.
    const auto again = RDAPResponse::fromJSON(r->toStorageJSON());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *r);
}

TEST(RDAPResponse, ParametersHoldAnyValueButNull)
{
    const auto r = RDAPResponse::fromJSON(entityWith(
        R"([["fn", {}, "text", "A"], ["tel", {"type": "voice", "pref": 1, "x": [true, 2.5]}, "uri", "tel:+1.5"]])"));
    ASSERT_TRUE(r);
    const auto &properties = r->entities->at(0).vcardArray->properties;
    EXPECT_TRUE(properties[0].parameters.value.toObject().isEmpty());
    const QJsonObject parameters = properties[1].parameters.value.toObject();
    EXPECT_EQ(parameters.value(QStringLiteral("type")).toString(), QStringLiteral("voice"));
    EXPECT_EQ(parameters.value(QStringLiteral("pref")).toInteger(), 1);
}

TEST(RDAPResponse, AbuseContactIsTheFirstAbuseEntityOnly)
{
    const auto r = decode(R"({"events": [], "entities": [{"roles": ["registrar"], "entities": [
        {"roles": ["technical"], "vcardArray": ["vcard", [["tel", {}, "uri", "tel:tech"]]]},
        {"roles": ["abuse"]},
        {"roles": ["abuse"], "vcardArray": ["vcard", [["tel", {}, "uri", "tel:+1"], ["email", {}, "text", "a@b.example"]]]}
    ]}, {"roles": ["registrar"], "entities": [
        {"roles": ["Abuse"], "vcardArray": ["vcard", [["tel", {}, "uri", "tel:capital"]]]},
        {"roles": ["other", "abuse"], "vcardArray": ["vcard", [["tel", {}, "uri", "tel:+1.555"], ["email", {}, "text", "abuse@example.com"]]]}
    ]}]})");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->entities->at(0).abusePhone());
    EXPECT_FALSE(r->entities->at(0).abuseEmail());
    EXPECT_EQ(r->entities->at(1).abusePhone(), QStringLiteral("tel:+1.555"));
    EXPECT_EQ(r->entities->at(1).abuseEmail(), QStringLiteral("abuse@example.com"));
    EXPECT_FALSE(r->entities->at(1).registrarName());
}

TEST(RDAPResponse, StoringDropsUnknownAndEmptyMembersAndReadsBackEqual)
{
    const auto r = decode(R"({"objectClassName": "domain", "ldhName": "EXAMPLE.com",
        "secureDNS": {"delegationSigned": false}, "remarks": [], "handle": null,
        "events": [{"eventAction": "registration", "eventDate": "d", "eventActor": "x"}],
        "status": ["active"], "nameservers": [{"ldhName": "NS1.example.com", "ipAddresses": {}}],
        "notices": [{"title": "Terms", "description": ["a", "b"], "links": []}],
        "entities": [{"roles": ["registrar"], "handle": "292", "links": [{"href": "https://r.example", "rel": "about"}]}]})");
    ASSERT_TRUE(r);
    const QJsonObject stored = QJsonDocument::fromJson(r->toStorageJSON()).object();
    EXPECT_FALSE(stored.contains(QStringLiteral("secureDNS")));
    EXPECT_FALSE(stored.contains(QStringLiteral("remarks")));
    EXPECT_FALSE(stored.contains(QStringLiteral("handle")));
    EXPECT_FALSE(stored.contains(QStringLiteral("port43")));
    EXPECT_TRUE(stored.value(QStringLiteral("events")).isArray());
    EXPECT_TRUE(r->toStorageJSON().contains("\n    ")); // indented
    const auto again = RDAPResponse::fromJSON(r->toStorageJSON());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *r);
    EXPECT_EQ(again->ldhName, QStringLiteral("EXAMPLE.com"));
}

TEST(RDAPResponse, AHugeAnswerKeepsItsFirstPartOnly)
{
    // 40,000 notices of 100 characters and one title of a million: about 5 MB of text.
    QByteArray notices;
    for (int i = 0; i < 40000; ++i)
        notices += (i ? "," : "") + QByteArray(R"({"title": "t", "description": [")") + QByteArray(100, 'n') + "\"]}";
    const QByteArray json = R"({"ldhName": "EXAMPLE.TEST", "events": [{"eventAction": ")" + QByteArray(1000000, 'e')
        + R"(", "eventDate": "d"}], "notices": [)" + notices + "]}";
    const auto r = decode(json.constData());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ldhName, QStringLiteral("EXAMPLE.TEST"));
    ASSERT_EQ(r->events.size(), 1);
    EXPECT_EQ(r->events[0].eventAction, QString(RDAPResponse::kKeptTextLength - 1, u'e') + QChar(0x2026));
    EXPECT_EQ(r->events[0].eventDate, QStringLiteral("d"));
    ASSERT_TRUE(r->notices);
    EXPECT_GT(r->notices->size(), 1000);
    EXPECT_LT(r->notices->size(), 40000);
    EXPECT_EQ(r->notices->first().description, QStringList {QString(100, u'n')});
    EXPECT_LT(r->toStorageJSON().size(), 4 * RDAPResponse::kKeptCharacters);
}

TEST(RDAPResponse, LogLinesNameTheProblemAndItsPath)
{
    auto result = RDAPResponse::decode(QByteArray(R"({"events": [{"eventAction": 1, "eventDate": "d"}]})"));
    auto *error = std::get_if<RDAPResponse::DecodingError>(&result);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->logLine().startsWith(QStringLiteral("Type mismatch for type String at [events, Index 0, eventAction]: ")))
        << error->logLine().toStdString();
    result = RDAPResponse::decode(QByteArray(R"({"ldhName": "x"})"));
    error = std::get_if<RDAPResponse::DecodingError>(&result);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->logLine().startsWith(QStringLiteral("Key not found for key events at []: ")));
}

} // namespace
