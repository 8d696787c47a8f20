#include "App/ServiceReviewSubmitter.h"
#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

namespace {

// The completion's argument, once it has come.
std::optional<std::optional<QString>> submit(ReviewSubmitter &submitter, int rating,
                                             const QString &review)
{
    std::optional<std::optional<QString>> outcome;
    int calls = 0;
    submitter.submitReview(rating, QStringLiteral("Ann"), review,
                           [&](std::optional<QString> error) {
                               ++calls;
                               outcome = error;
                           });
    EXPECT_TRUE(testing_support::waitUntil([&] { return calls > 0; }, 10000));
    testing_support::spinEventLoop(20);
    EXPECT_EQ(calls, 1);
    return outcome;
}

} // namespace

TEST(ServiceReviewSubmitter, HandsOnSuccessAndTheErrorsText)
{
    LoopbackHttpServer server;
    UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kWebServiceKey),
                                       server.baseUrl());
    ServiceReviewSubmitter submitter;

    server.setResponse("/api/reviews", Response::json(201, "{\"id\": 7}"));
    const auto accepted = submit(submitter, 4, QStringLiteral("Handy"));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(*accepted, std::nullopt);
    ASSERT_EQ(server.requestCount(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("rating")).toInt(), 4);
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(body.value(QStringLiteral("review")).toString(), QStringLiteral("Handy"));

    const struct
    {
        const char *what;
        Response response;
        QString expected; // empty: any text but none
    } failures[] = {
        {"problem details", Response::json(422, "{\"detail\": \"Review is too short\"}"),
         QStringLiteral("Review is too short")},
        {"not JSON on success", Response::text(200, "ok"), QString()},
        {"no answer", Response::dropped(), QString()},
    };
    for (const auto &row : failures) {
        SCOPED_TRACE(row.what);
        server.setResponse("/api/reviews", row.response);
        const auto failed = submit(submitter, 1, QStringLiteral("x"));
        ASSERT_TRUE(failed);
        ASSERT_TRUE(*failed);
        if (row.expected.isEmpty())
            EXPECT_FALSE((*failed)->trimmed().isEmpty());
        else
            EXPECT_EQ(**failed, row.expected);
    }
}
