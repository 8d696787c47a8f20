#include "Modules/Network/HTTPClient/HTTPRequestParser.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

using Headers = QMap<QString, QString>;

struct ParseCase
{
    const char *name;
    QString text;
    QList<HTTPRequest> expected;
    HTTPRequestParser::Variables environment {};
};

HTTPRequest request(HTTPMethod method, QString url, int line, Headers headers = {},
                    std::optional<QString> body = std::nullopt,
                    std::optional<QString> name = std::nullopt)
{
    HTTPRequest r;
    r.method = method;
    r.url = std::move(url);
    r.lineNumber = line;
    r.headers = std::move(headers);
    r.body = std::move(body);
    r.name = std::move(name);
    return r;
}

void PrintTo(const ParseCase &c, std::ostream *out) { *out << c.name; }

class ParseTable : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTable, GivesTheRequestsOfTheFile)
{
    const ParseCase &c = GetParam();
    const QList<HTTPRequest> actual = HTTPRequestParser::parse(c.text, {}, c.environment);
    ASSERT_EQ(actual.size(), c.expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].method, c.expected[i].method);
        EXPECT_EQ(actual[i].url.toStdString(), c.expected[i].url.toStdString());
        EXPECT_EQ(actual[i].lineNumber, c.expected[i].lineNumber);
        EXPECT_EQ(actual[i].headers, c.expected[i].headers);
        EXPECT_EQ(actual[i].body, c.expected[i].body);
        EXPECT_EQ(actual[i].name, c.expected[i].name);
    }
}

const QString tenA = QString(10, u'a') + QStringLiteral("{{a}}");

INSTANTIATE_TEST_SUITE_P(
    Requests, ParseTable,
    testing::Values(
        ParseCase {"empty", "", {}},
        ParseCase {"lowerCaseAndTabAreNoRequestLines", "get http://x\nGET\thttp://y\nGETX", {}},
        ParseCase {"lastLineRequest", "# hi\nGET http://a/b", {request(HTTPMethod::GET, "http://a/b", 2)}},
        ParseCase {"protocolAndExtraTextIgnored", "POST  http://a/b more HTTP/1.1",
                   {request(HTTPMethod::POST, "http://a/b", 1)}},
        ParseCase {"indentedRequestLine", "   OPTIONS http://a", {request(HTTPMethod::OPTIONS, "http://a", 1)}},
        ParseCase {"headersAndBody",
                   "POST http://a\nContent-Type: application/json\nHost: h:8080\nno colon\n"
                   "X: 1\nX: 2\n\n  {\"a\": 1}  \n\n}",
                   {request(HTTPMethod::POST, "http://a", 1,
                            {{"Content-Type", "application/json"}, {"Host", "h:8080"}, {"X", "2"}},
                            QStringLiteral("  {\"a\": 1}  \n}"))}},
        ParseCase {"continuationLines",
                   "GET http://a/s\n\t?q=1\n\t  &r=2  \n\t###\nAccept: */*",
                   {request(HTTPMethod::GET, "http://a/s?q=1&r=2###", 1, {{"Accept", "*/*"}})}},
        ParseCase {"separatorAndNextRequestEndABlock",
                   "GET http://a\n###\nDELETE http://b\nPUT http://c",
                   {request(HTTPMethod::GET, "http://a", 1), request(HTTPMethod::DELETE, "http://b", 3),
                    request(HTTPMethod::PUT, "http://c", 4)}},
        ParseCase {"names",
                   "# @name first\n#@name second\n@x = 1\nGET http://a\n###\n# @name\nGET http://b\n"
                   "###\n#@namethird\nPATCH http://c",
                   {request(HTTPMethod::GET, "http://a", 4, {}, std::nullopt, QStringLiteral("second")),
                    request(HTTPMethod::GET, "http://b", 7),
                    request(HTTPMethod::PATCH, "http://c", 10, {}, std::nullopt, QStringLiteral("third"))}},
        ParseCase {"nameLineInsideBlocksIsText",
                   "GET http://a\n# @name no\n\nbody\n# @name tail\nGET http://b",
                   {request(HTTPMethod::GET, "http://a", 1, {}, QStringLiteral("body\n# @name tail")),
                    request(HTTPMethod::GET, "http://b", 6)}},
        ParseCase {"commentWithColonInHeadersIsAHeader", "GET http://a\n# note: here",
                   {request(HTTPMethod::GET, "http://a", 1, {{"# note", "here"}})}},
        ParseCase {"variables",
                   "@host = example.org\n@ = nothing\n@noequals\n@path=/a=b\n"
                   "GET http://{{host}}{{path}}/{{missing}}\nX: {{ host }}",
                   {request(HTTPMethod::GET, "http://example.org/a=b/{{missing}}", 5, {{"X", "{{ host }}"}})}},
        ParseCase {"variableExpandsTenLevels", "@a = a{{a}}\nGET {{a}}", {request(HTTPMethod::GET, tenA, 2)}},
        ParseCase {"environmentOverriddenBelowTheLine",
                   "GET http://{{h}}/1\n###\n@h = file\nGET http://{{h}}/2\nX-H: {{h}}\n\n{{h}}",
                   {request(HTTPMethod::GET, "http://env/1", 1),
                    request(HTTPMethod::GET, "http://file/2", 4, {{"X-H", "file"}}, QStringLiteral("file"))},
                   {{"h", "env"}}},
        ParseCase {"crlfIsOneLineEnd",
                   "@h = a\r\n# @name n\r\nPOST http://{{h}}\r\n\tx\r\nA: 1\r\n\r\nbody\r\n\r\nmore\r\n###\r\nGET http://b\r\n",
                   {request(HTTPMethod::POST, "http://ax", 3, {{"A", "1"}}, QStringLiteral("body\nmore"),
                            QStringLiteral("n")),
                    request(HTTPMethod::GET, "http://b", 11)}},
        ParseCase {"otherLineEnds",
                   QStringLiteral("GET http://a\u2028X: 1\u0085\u000Bbody\u2029\fGET http://b\rHEAD http://c"),
                   {request(HTTPMethod::GET, "http://a", 1, {{"X", "1"}}, QStringLiteral("body")),
                    request(HTTPMethod::GET, "http://b", 6), request(HTTPMethod::HEAD, "http://c", 7)}}),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

HTTPResponse jsonResponse(const QByteArray &body)
{
    HTTPResponse response;
    response.statusCode = 201;
    response.statusMessage = HTTPResponse::statusPhrase(201);
    response.headers = {{"Content-Type", "application/json"}};
    response.cookies = {{"session", "abc"}};
    response.body = body;
    return response;
}

struct ReferenceCase
{
    const char *name;
    QString placeholder;
    QString expected; // the URL after substitution
};

void PrintTo(const ReferenceCase &c, std::ostream *out) { *out << c.name; }

class ReferenceTable : public testing::TestWithParam<ReferenceCase>
{
};

TEST_P(ReferenceTable, ResolvesAgainstEarlierResponses)
{
    const HTTPRequestParser::ResponseCache cache {
        {"login", jsonResponse(R"({"items":[{"id":7,"ok":true,"o":{"k":[1,2]},"f":1.5,"n":null,"s":"t x"}],"7":"seven"})")},
        {"plain", [] {
             HTTPResponse r = jsonResponse("not json");
             return r;
         }()},
    };
    const QList<HTTPRequest> requests
        = HTTPRequestParser::parse(QStringLiteral("GET ") + GetParam().placeholder, cache, {});
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].url.toStdString(), GetParam().expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    References, ReferenceTable,
    testing::Values(
        ReferenceCase {"statusCode", "{{login.response.statusCode.x}}", "201"},
        ReferenceCase {"statusMessage", "{{login.response.statusMessage}}", "Created"},
        ReferenceCase {"header", "{{login.response.headers.Content-Type}}", "application/json"},
        ReferenceCase {"headerIsCaseSensitive", "{{login.response.headers.content-type}}",
                       "{{login.response.headers.content-type}}"},
        ReferenceCase {"headersWithoutName", "{{login.response.headers}}", "{{login.response.headers}}"},
        ReferenceCase {"cookie", "{{login.response.cookies.session}}", "abc"},
        ReferenceCase {"doubleDotsCountAsOne", "{{login..response.body.items.0.id}}", "7"},
        ReferenceCase {"arrayPath", "{{login.response.body.items.+0.id}}", "7"},
        ReferenceCase {"indexBeyondEnd", "{{login.response.body.items.5.id}}",
                       "{{login.response.body.items.5.id}}"},
        ReferenceCase {"negativeIndex", "{{login.response.body.items.-1.id}}",
                       "{{login.response.body.items.-1.id}}"},
        ReferenceCase {"digitsAreKeysOnObjects", "{{login.response.body.7}}", "seven"},
        ReferenceCase {"boolean", "{{login.response.body.items.0.ok}}", "true"},
        ReferenceCase {"objectIsCompact", "{{login.response.body.items.0.o}}", R"({"k":[1,2]})"},
        ReferenceCase {"fraction", "{{login.response.body.items.0.f}}", "1.5"},
        ReferenceCase {"null", "{{login.response.body.items.0.n}}", "null"},
        ReferenceCase {"stringIsNotSubstitutedFurther", "{{login.response.body.items.0.s}}", "t x"},
        ReferenceCase {"stepsPastAScalar", "{{login.response.body.items.0.id.x}}",
                       "{{login.response.body.items.0.id.x}}"},
        ReferenceCase {"capitalisedResponseWord", "{{login.Response.statusCode}}",
                       "{{login.Response.statusCode}}"},
        ReferenceCase {"unknownRequest", "{{other.response.statusCode}}", "{{other.response.statusCode}}"},
        ReferenceCase {"plainTextBody", "{{plain.response.body}}", "{{plain.response.body}}"},
        ReferenceCase {"plainTextBodyPath", "{{plain.response.body.a}}", "{{plain.response.body.a}}"},
        ReferenceCase {"unknownPart", "{{login.response.time}}", "{{login.response.time}}"}),
    [](const testing::TestParamInfo<ReferenceCase> &info) { return std::string(info.param.name); });

TEST(HTTPRequestParser, WholeBodyReferenceKeepsTheServersKeyOrder)
{
    const HTTPRequestParser::ResponseCache cache {{"r", jsonResponse(R"({"z":1,"a":[true]})")}};
    const QList<HTTPRequest> requests
        = HTTPRequestParser::parse(QStringLiteral("POST http://x\n\n{{r.response.body}}"), cache, {});
    ASSERT_EQ(requests.size(), 1);
    ASSERT_TRUE(requests[0].body);
    const QString body = *requests[0].body;
    EXPECT_LT(body.indexOf(u'z'), body.indexOf(u'a'));
    EXPECT_TRUE(body.contains(u'\n'));
    EXPECT_EQ(QJsonDocument::fromJson(body.toUtf8()), QJsonDocument::fromJson(R"({"z":1,"a":[true]})"));
}

TEST(HTTPRequestParser, SplitsLinesAsTheGutterCountsThem)
{
    EXPECT_EQ(HTTPRequestParser::splitLines(u"a\r\nb\rc\n\nd").size(), 5);
    EXPECT_EQ(HTTPRequestParser::splitLines(u"").size(), 1);
    EXPECT_EQ(HTTPRequestParser::trimmed(QStringView(u"\t\u00A0 x y\u3000 ")), QStringView(u"x y"));
    EXPECT_EQ(HTTPRequestParser::requestLineMethod(u"DELETE /x"), HTTPMethod::DELETE);
    EXPECT_FALSE(HTTPRequestParser::requestLineMethod(u"GET"));
    EXPECT_FALSE(HTTPRequestParser::requestLineMethod(u"Get /x"));
}

} // namespace
