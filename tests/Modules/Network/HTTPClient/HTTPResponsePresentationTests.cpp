#include "Modules/Network/HTTPClient/HTTPResponsePresentation.h"

#include <gtest/gtest.h>

namespace {

const QString rule(40, QChar(0x2500));

HTTPRequest plainRequest()
{
    HTTPRequest request;
    request.method = HTTPMethod::GET;
    request.url = QStringLiteral("http://x/y");
    return request;
}

TEST(HTTPResponsePresentation, ConsoleTranscripts)
{
    struct Case
    {
        const char *name;
        HTTPRequest request;
        std::optional<HTTPResponse> response;
        QString expected;
    };
    HTTPRequest full = plainRequest();
    full.method = HTTPMethod::POST;
    full.name = QStringLiteral("create");
    full.headers = {{"b-lower", "2"}, {"Accept", "*/*"}};
    full.body = QStringLiteral("{\n  \"a\": 1\n}");
    HTTPResponse noContent;
    noContent.statusCode = 204;
    noContent.statusMessage = HTTPResponse::statusPhrase(204);
    noContent.headers = {{"date", "today"}, {"Server", "loop"}};
    HTTPResponse json = noContent;
    json.statusCode = 200;
    json.statusMessage = QStringLiteral("OK");
    json.headers.clear();
    json.body = QByteArray(R"({"z":1})");
    HTTPResponse binary = json;
    binary.body = QByteArray("\xff\xfe", 2);

    const std::vector<Case> cases {
        {"requestAlone", plainRequest(), std::nullopt, "### Request\n\nGET http://x/y"},
        {"named request with headers and body", full, std::nullopt,
         "### Request (create)\n\nPOST http://x/y\nAccept: */*\nb-lower: 2\n\n{\n  \"a\": 1\n}"},
        {"noContent", plainRequest(), noContent,
         "### Request\n\nGET http://x/y\n\n" + rule + "\n\n### Response\n\nHTTP/1.1 204 No Content\nServer: loop\ndate: today"},
        {"jsonBody", plainRequest(), json,
         "### Request\n\nGET http://x/y\n\n" + rule + "\n\n### Response\n\nHTTP/1.1 200 OK\n\n" + *json.prettyPrintedBody()},
        {"bodyNeitherJSONNorText", plainRequest(), binary,
         "### Request\n\nGET http://x/y\n\n" + rule + "\n\n### Response\n\nHTTP/1.1 200 OK"},
        {"failure", plainRequest(), HTTPResponse::failure(QStringLiteral("cancelled")),
         "### Request\n\nGET http://x/y\n\n" + rule
             + "\n\n### Response\n\nRequest Failed\n\n{\n    \"error\": \"cancelled\"\n}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HTTPResponsePresentation shown = HTTPResponsePresentation::make(c.request, c.response);
        EXPECT_EQ(shown.consoleText.toStdString(), c.expected.toStdString());
    }
}

TEST(HTTPResponsePresentation, StatusTextsAndHeaderRows)
{
    HTTPResponse response;
    response.statusCode = 418;
    response.statusMessage = HTTPResponse::statusPhrase(418);
    response.headers = {{"x-lower", "1"}, {"Content-Type", "text/plain"}, {"Age", "3"}};
    EXPECT_EQ(HTTPResponsePresentation::statusText(response), QStringLiteral("418 I'm a teapot"));
    EXPECT_EQ(HTTPResponsePresentation::statusText(HTTPResponse::failure({})), QStringLiteral("Request Failed"));
    const HTTPResponsePresentation shown = HTTPResponsePresentation::make(std::nullopt, response);
    ASSERT_EQ(shown.headerItems.size(), 3);
    EXPECT_EQ(shown.headerItems[0].first, QStringLiteral("Age"));
    EXPECT_EQ(shown.headerItems[2].first, QStringLiteral("x-lower"));
    EXPECT_TRUE(shown.consoleText.isEmpty());
    EXPECT_TRUE(shown.bodyText.isEmpty());
}

} // namespace
