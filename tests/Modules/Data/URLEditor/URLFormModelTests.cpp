#include "Modules/Data/URLEditor/URLFormModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using F = URLComponentField;

struct Row
{
    QString name, value;
    friend bool operator==(const Row &, const Row &) = default;
};

QList<Row> rows(const URLFormModel &model)
{
    QList<Row> out;
    for (const URLQueryParameter &item : model.queryItems())
        out.append({item.name, item.value});
    return out;
}

TEST(URLFormModel, TakesARawTextApartKeepingItAsTyped)
{
    URLFormModel model;
    const QString raw = QStringLiteral("  ftp://localhost:21/pub?x=1&x=2#top\n");
    model.updateFromRaw(raw);
    EXPECT_EQ(model.rawURL(), raw);
    EXPECT_EQ(model.scheme(), "ftp");
    EXPECT_EQ(model.host(), "localhost");
    EXPECT_EQ(model.port(), "21");
    EXPECT_EQ(model.path(), "/pub");
    EXPECT_EQ(model.fragment(), "top");
    EXPECT_EQ(rows(model), (QList<Row> {{"x", "1"}, {"x", "2"}}));
    EXPECT_TRUE(model.errorMessage().isEmpty());
}

struct ParseCase
{
    const char *raw;
    const char *scheme, *host, *port, *path, *fragment;
    const char *error;
};

TEST(URLFormModel, ParseTable)
{
    const ParseCase cases[] = {
        {"localhost/pub", "", "", "", "localhost/pub", "", ""},
        {"urn:isbn:123", "urn", "", "", "isbn:123", "", ""},
        {"https://h:0443/a%20b#x%20y", "https", "h", "443", "/a b", "x y", ""},
        {"ftp://localhost/?flag", "ftp", "localhost", "", "/", "", ""},
        {"http://exa mple.com", "", "", "", "", "", "Invalid URL."},
        {"1ftp://h", "", "", "", "", "", "Invalid URL."},
        {"   ", "", "", "", "", "", ""},
        {"", "", "", "", "", "", ""},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.raw);
        URLFormModel model;
        model.updateFromRaw(QStringLiteral("https://old.example/x?k=v"));
        model.updateFromRaw(QString::fromUtf8(c.raw));
        EXPECT_EQ(model.rawURL(), QString::fromUtf8(c.raw));
        EXPECT_EQ(model.scheme(), c.scheme);
        EXPECT_EQ(model.host(), c.host);
        EXPECT_EQ(model.port(), c.port);
        EXPECT_EQ(model.path(), c.path);
        EXPECT_EQ(model.fragment(), c.fragment);
        EXPECT_EQ(model.errorMessage(), c.error);
    }
}

TEST(URLFormModel, PartEditsRebuildTheRawText)
{
    struct Case
    {
        const char *raw;
        F field;
        const char *value;
        const char *rebuilt;
    };
    const Case cases[] = {
        {"localhost/pub", F::fragment, "", "/localhost/pub"},
        {"urn:isbn:123", F::fragment, "", "urn:/isbn:123"},
        {"ftp://localhost/?flag", F::fragment, "", "ftp://localhost/?flag="},
        {"ftp://localhost/pub", F::scheme, " ftp ", "ftp://localhost/pub"},
        {"http://localhost/pub", F::scheme, "", "//localhost/pub"},
        {"http://h/p", F::port, "+21", "http://h:21/p"},
        {"http://h/p", F::port, "080", "http://h:80/p"},
        {"http://h/p", F::port, "80a", "http://h/p"},
        {"http://h/p", F::port, "70000", "http://h:70000/p"},
        {"http://h/p", F::port, "-5", "http://h/p"},
        {"http://h/p", F::port, "99999999999999999999", "http://h/p"},
        {"http://h/p", F::path, "a b", "http://h/a%20b"},
        {"http://h/p", F::path, "//x", "http://h//x"},
        {"http://h/p", F::host, "", "http:/p"},
        // The user information has no field: it stays as it was written.
        {"https://user:pw@api.example.com:8443/v1/items?q=1", F::port, "9443",
         "https://user:pw@api.example.com:9443/v1/items?q=1"},
        {"https://us%20er:p%40w@h/p", F::path, "q", "https://us%20er:p%40w@h/q"},
        {"https://user@h/p", F::host, "k", "https://user@k/p"},
        {"https://:pw@h/p", F::fragment, "f", "https://:pw@h/p#f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.raw) + " / " + c.value);
        URLFormModel model;
        model.updateFromRaw(QString::fromUtf8(c.raw));
        model.updateStringComponent(c.field, QString::fromUtf8(c.value));
        EXPECT_EQ(model.rawURL(), c.rebuilt);
        EXPECT_TRUE(model.errorMessage().isEmpty());
        EXPECT_EQ(model.component(c.field), QString::fromUtf8(c.value));
    }
}

TEST(URLFormModel, APathOfTwoSlashesWithoutHostFallsBackToThePlainForm)
{
    URLFormModel model;
    model.updateStringComponent(F::path, QStringLiteral("//x"));
    EXPECT_EQ(model.rawURL(), "//x");
    EXPECT_TRUE(model.errorMessage().isEmpty());
}

TEST(URLFormModel, InvalidProtocolsWriteThePlainFormWithAMessage)
{
    for (const char *scheme : {"1ftp", "f_tp", "ftp:", "\xc3\xa9t"}) {
        SCOPED_TRACE(scheme);
        URLFormModel model;
        model.updateFromRaw(QStringLiteral("ftp://localhost/pub?a=b%20c"));
        model.updateStringComponent(F::scheme, QString::fromUtf8(scheme));
        EXPECT_EQ(model.rawURL(), QString(QString::fromUtf8(scheme) + "://localhost/pub?a=b c"));
        EXPECT_EQ(model.errorMessage(), "Protocol contains invalid characters.");
        model.updateStringComponent(F::scheme, QStringLiteral("ftp"));
        EXPECT_EQ(model.rawURL(), "ftp://localhost/pub?a=b%20c");
        EXPECT_TRUE(model.errorMessage().isEmpty());
    }
}

TEST(URLFormModel, UnencodedFormJoinsThePartsPlainly)
{
    URLFormModel model;
    model.updateStringComponent(F::scheme, QStringLiteral("f_tp"));
    model.updateStringComponent(F::host, QStringLiteral("localhost"));
    model.updateStringComponent(F::port, QStringLiteral("21"));
    model.updateStringComponent(F::path, QStringLiteral("pub"));
    model.addQueryItem();
    model.updateQueryItem(model.queryItems().last(), QStringLiteral("a"), QStringLiteral("1"));
    model.addQueryItem();
    model.updateQueryItem(model.queryItems().last(), QStringLiteral("b"), std::nullopt);
    model.updateStringComponent(F::fragment, QStringLiteral("top"));
    EXPECT_EQ(model.unencodedURL(), "f_tp://localhost:21/pub?a=1&b=#top");
    EXPECT_EQ(model.rawURL(), "f_tp://localhost:21/pub?a=1&b=#top");
    model.updateStringComponent(F::scheme, QString());
    model.updateStringComponent(F::host, QString());
    EXPECT_EQ(model.unencodedURL(), ":21/pub?a=1&b=#top");

    // The plain form keeps the user information too.
    model.updateFromRaw(QStringLiteral("https://user:pw@h/p"));
    model.updateStringComponent(F::scheme, QStringLiteral("f_tp"));
    EXPECT_EQ(model.rawURL(), "f_tp://user:pw@h/p");
}

TEST(URLFormModel, QueryRowsKeepOrderAndIdentity)
{
    URLFormModel model;
    model.updateFromRaw(QStringLiteral("http://h/?x=1&x=2"));
    const URLQueryParameter second = model.queryItems().at(1);
    model.updateQueryItem(second, std::nullopt, QStringLiteral("two words"));
    EXPECT_EQ(rows(model), (QList<Row> {{"x", "1"}, {"x", "two words"}}));
    EXPECT_EQ(model.rawURL(), "http://h/?x=1&x=two%20words");

    // A new row adds nothing until it has a name that is not blank.
    model.addQueryItem();
    EXPECT_EQ(model.queryItems().size(), 3);
    EXPECT_EQ(model.rawURL(), "http://h/?x=1&x=two%20words");
    model.updateQueryItem(model.queryItems().last(), QStringLiteral("  "), QStringLiteral("v"));
    EXPECT_EQ(model.rawURL(), "http://h/?x=1&x=two%20words");
    model.updateQueryItem(model.queryItems().last(), QStringLiteral("k"), std::nullopt);
    EXPECT_EQ(model.rawURL(), "http://h/?x=1&x=two%20words&k=v");

    model.removeQueryItem(model.queryItems().first());
    EXPECT_EQ(model.rawURL(), "http://h/?x=two%20words&k=v");

    // A row that is gone is not updated and nothing is rebuilt.
    const URLQueryParameter gone = model.queryItems().first();
    model.removeQueryItem(gone);
    const QString before = model.rawURL();
    model.updateQueryItem(gone, QStringLiteral("zzz"), std::nullopt);
    EXPECT_EQ(model.rawURL(), before);

    // Every parse hands out new identities.
    const QUuid id = model.queryItems().first().id;
    model.updateFromRaw(model.rawURL());
    EXPECT_NE(model.queryItems().first().id, id);
}

TEST(URLFormModel, ClearingTheRawTextClearsThePartsWithoutMessage)
{
    URLFormModel model;
    model.updateFromRaw(QStringLiteral("http://exa mple"));
    EXPECT_EQ(model.errorMessage(), "Invalid URL.");
    model.updateFromRaw(QStringLiteral("http://h:1/p?a=b#f"));
    model.updateFromRaw(QStringLiteral(" \n"));
    EXPECT_TRUE(model.scheme().isEmpty());
    EXPECT_TRUE(model.queryItems().isEmpty());
    EXPECT_TRUE(model.errorMessage().isEmpty());
    EXPECT_EQ(model.rawURL(), " \n");
}

TEST(URLFormModel, EditsArrivingDuringTheOtherDirectionAreDropped)
{
    URLFormModel model;
    // A control that writes back while the model takes the raw text apart.
    QObject::connect(&model, &URLFormModel::componentsChanged, &model, [&] {
        model.updateStringComponent(F::host, QStringLiteral("intruder"));
    });
    model.updateFromRaw(QStringLiteral("http://h/p"));
    EXPECT_EQ(model.host(), "h");
    EXPECT_EQ(model.rawURL(), "http://h/p");

    URLFormModel rebuilding;
    QObject::connect(&rebuilding, &URLFormModel::rawURLChanged, &rebuilding,
                     [&] { rebuilding.updateFromRaw(QStringLiteral("ignored://x")); });
    rebuilding.updateStringComponent(F::host, QStringLiteral("h"));
    EXPECT_EQ(rebuilding.rawURL(), "//h");
    EXPECT_TRUE(rebuilding.scheme().isEmpty());
}

TEST(URLFormModel, SettingAnEqualValueNotifiesNobody)
{
    URLFormModel model;
    model.updateFromRaw(QStringLiteral("http://h/p"));
    QSignalSpy components(&model, &URLFormModel::componentsChanged);
    QSignalSpy raw(&model, &URLFormModel::rawURLChanged);
    model.updateStringComponent(F::host, QStringLiteral("h"));
    EXPECT_EQ(components.count(), 0);
    EXPECT_EQ(raw.count(), 0);
}

} // namespace
