#include "Modules/Network/HTTPClient/HTTPResponse.h"

#include <gtest/gtest.h>

namespace {

TEST(HTTPResponse, SizeTexts)
{
    const std::vector<std::pair<qint64, const char *>> cases {
        {0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},
        {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {104857600, "100.0 MB"}};
    for (const auto &[size, text] : cases) {
        HTTPResponse response;
        response.responseSize = size;
        EXPECT_EQ(response.formattedResponseSize().toStdString(), text) << size;
    }
}

TEST(HTTPResponse, TimeTexts)
{
    const std::vector<std::pair<double, const char *>> cases {
        {0, "0 ms"}, {0.2346, "235 ms"}, {0.9996, "1000 ms"}, {1.0, "1.00 s"}, {12.345, "12.35 s"}};
    for (const auto &[seconds, text] : cases) {
        HTTPResponse response;
        response.responseTime = seconds;
        EXPECT_EQ(response.formattedResponseTime().toStdString(), text) << seconds;
    }
}

TEST(HTTPResponse, StatusPhrasesAndColours)
{
    using C = HTTPResponse::StatusColor;
    const std::vector<std::tuple<int, const char *, C>> cases {
        {0, "Unknown", C::red},           {99, "Unknown", C::gray},
        {100, "Continue", C::gray},       {101, "Switching Protocols", C::gray},
        {199, "Informational", C::gray},  {200, "OK", C::green},
        {204, "No Content", C::green},    {299, "Success", C::green},
        {304, "Not Modified", C::blue},   {306, "Redirection", C::blue},
        {413, "Payload Too Large", C::orange}, {418, "I'm a teapot", C::orange},
        {422, "Unprocessable Entity", C::orange}, {499, "Client Error", C::orange},
        {511, "Network Authentication Required", C::red}, {599, "Server Error", C::red},
        {600, "Unknown", C::gray}};
    for (const auto &[code, phrase, colour] : cases) {
        HTTPResponse response;
        response.statusCode = code;
        EXPECT_EQ(HTTPResponse::statusPhrase(code).toStdString(), phrase) << code;
        EXPECT_EQ(response.statusColor(), colour) << code;
    }
}

TEST(HTTPResponse, PrettyBody)
{
    HTTPResponse response;
    EXPECT_FALSE(response.prettyPrintedBody());
    response.body = QByteArray(R"({"b":1,"a":{"d":2,"c":3}})");
    const QString pretty = response.prettyPrintedBody().value();
    EXPECT_LT(pretty.indexOf(u"\"a\""), pretty.indexOf(u"\"b\""));
    EXPECT_LT(pretty.indexOf(u"\"c\""), pretty.indexOf(u"\"d\""));
    response.body = QByteArray("plain <text>");
    EXPECT_EQ(response.prettyPrintedBody(), QStringLiteral("plain <text>"));
    response.body = QByteArray("\xff\xfe\x01", 3);
    EXPECT_FALSE(response.prettyPrintedBody());
    EXPECT_FALSE(response.bodyString());
}

TEST(HTTPResponse, FailureRecordInsertsTheErrorUnchanged)
{
    const HTTPResponse failure = HTTPResponse::failure(QStringLiteral("Host \"x\" not found"));
    EXPECT_EQ(failure.statusCode, 0);
    EXPECT_EQ(failure.statusMessage, QStringLiteral("Request Failed"));
    EXPECT_EQ(*failure.body, QByteArray("{\n  \"error\": \"Host \"x\" not found\"\n}"));
    EXPECT_EQ(failure.responseSize, failure.body->size());
    EXPECT_EQ(failure.statusColor(), HTTPResponse::StatusColor::red);
}

} // namespace
