// Reading sitemap documents: URL sets, indexes, odd markup, and the strict lastmod form.
#include "Modules/Network/IndexNow/SitemapDocument.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

struct DateCase
{
    const char *name;
    const char *text;
    std::optional<QDateTime> expected;
};

void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

class DateTable : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateTable, Parses)
{
    const DateCase &c = GetParam();
    const auto parsed = parseSitemapDate(QString::fromUtf8(c.text));
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
    if (parsed) {
        EXPECT_EQ(*parsed, *c.expected) << parsed->toString(Qt::ISODateWithMs).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lastmod, DateTable,
    ::testing::Values(
        DateCase {"OffsetWithMilliseconds", "2024-05-01T10:00:00.000+02:00",
                  utc(2024, 5, 1, 8, 0, 0, 0)},
        DateCase {"ZuluWithMilliseconds", "2024-05-01T08:00:00.123Z",
                  utc(2024, 5, 1, 8, 0, 0, 123)},
        DateCase {"OneFractionDigit", "2024-05-01T08:00:00.5Z", utc(2024, 5, 1, 8, 0, 0, 500)},
        DateCase {"NegativeOffset", "2024-12-31T23:30:00.000-01:00", utc(2025, 1, 1, 0, 30, 0, 0)},
        DateCase {"DateAlone", "2024-05-01", std::nullopt},
        DateCase {"NoFraction", "2024-05-01T10:00:00+02:00", std::nullopt},
        DateCase {"NoSeconds", "2024-05-01T10:00Z", std::nullopt},
        DateCase {"NoZone", "2024-05-01T10:00:00.000", std::nullopt},
        DateCase {"LowercaseT", "2024-05-01t10:00:00.000Z", std::nullopt},
        DateCase {"SpaceForT", "2024-05-01 10:00:00.000Z", std::nullopt},
        DateCase {"CompactOffset", "2024-05-01T10:00:00.000+0200", std::nullopt},
        DateCase {"HourOffsetOnly", "2024-05-01T10:00:00.000+02", std::nullopt},
        DateCase {"February30", "2024-02-30T10:00:00.000Z", std::nullopt},
        DateCase {"Month13", "2024-13-01T10:00:00.000Z", std::nullopt},
        DateCase {"Hour24", "2024-05-01T24:00:00.000Z", std::nullopt},
        DateCase {"TrailingText", "2024-05-01T10:00:00.000Zjunk", std::nullopt},
        DateCase {"FullWidthDigits", "２024-05-01T10:00:00.000Z", std::nullopt},
        DateCase {"Empty", "", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct DocumentCase
{
    const char *name;
    const char *xml;
    QStringList urls; // expected row addresses
    QStringList children;
    bool parseError = false;
};

void PrintTo(const DocumentCase &c, std::ostream *os)
{
    *os << c.name;
}

class DocumentTable : public ::testing::TestWithParam<DocumentCase>
{
};

TEST_P(DocumentTable, Reads)
{
    const DocumentCase &c = GetParam();
    const SitemapDocument document = parseSitemapDocument(QByteArray(c.xml));
    QStringList urls;
    for (const SitemapURL &row : document.urls) {
        urls.append(row.url);
        EXPECT_EQ(row.status, QStringLiteral("Pending"));
    }
    EXPECT_EQ(urls, c.urls);
    EXPECT_EQ(document.childSitemaps, c.children);
    EXPECT_EQ(document.parseError.has_value(), c.parseError);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentTable,
    ::testing::Values(
        DocumentCase {
            "UrlSetInOrder",
            "<?xml version=\"1.0\"?><urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
            "<url><loc>https://a.test/1</loc></url><url><loc>https://a.test/2</loc></url>"
            "<url><loc>https://a.test/3</loc></url></urlset>",
            {"https://a.test/1", "https://a.test/2", "https://a.test/3"},
            {}},
        DocumentCase {"IndexChildrenKeepDuplicates",
                      "<sitemapindex><sitemap><loc>https://a.test/s1.xml</loc></sitemap>"
                      "<sitemap><loc>https://a.test/s1.xml</loc></sitemap>"
                      "<sitemap><loc> not a url </loc></sitemap></sitemapindex>",
                      {},
                      {"https://a.test/s1.xml", "https://a.test/s1.xml", "not a url"}},
        DocumentCase {"UrlWithoutLocGivesEmptyRow",
                      "<urlset><url><lastmod>x</lastmod></url></urlset>",
                      {""},
                      {}},
        DocumentCase {"LocTrimmedOfSpacesAndLineBreaks",
                      "<urlset><url><loc>\n   https://a.test/x \r\n\t</loc>\n  </url></urlset>",
                      {"https://a.test/x"},
                      {}},
        DocumentCase {"LocInCdataIsEmpty",
                      "<urlset><url><loc><![CDATA[https://a.test/x]]></loc></url></urlset>",
                      {""},
                      {}},
        DocumentCase {"EntitiesDecoded",
                      "<urlset><url><loc>https://a.test/?a=1&amp;b=2</loc></url></urlset>",
                      {"https://a.test/?a=1&b=2"},
                      {}},
        DocumentCase {"PrefixedNamesIgnored",
                      "<sm:urlset xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                      "<sm:url><sm:loc>https://a.test/</sm:loc></sm:url></sm:urlset>",
                      {},
                      {}},
        DocumentCase {"NamesAreCaseSensitive",
                      "<urlset><URL><loc>https://a.test/</loc></URL></urlset>",
                      {},
                      {}},
        DocumentCase {"SitemapInsideUrlSetIgnored",
                      "<urlset><sitemap><loc>https://a.test/s.xml</loc></sitemap></urlset>",
                      {},
                      {}},
        DocumentCase {"UrlInsideIndexCollected",
                      "<sitemapindex><url><loc>https://a.test/p</loc></url>"
                      "<sitemap><loc>https://a.test/s.xml</loc></sitemap></sitemapindex>",
                      {"https://a.test/p"},
                      {"https://a.test/s.xml"}},
        DocumentCase {"NotASitemap", "<html><body><p>hello</p></body></html>", {}, {}},
        DocumentCase {"HtmlErrorPage", "<html><body><p>Not found<br></body></html>", {}, {}, true},
        DocumentCase {"TruncatedDropsRowsKeepsChildren",
                      "<sitemapindex><sitemap><loc>https://a.test/s.xml</loc></sitemap>"
                      "<url><loc>https://a.test/p</loc></url><sitem",
                      {},
                      {"https://a.test/s.xml"},
                      true},
        DocumentCase {"EmptyBody", "", {}, {}, true},
        DocumentCase {"GzipBytesFail", "\x1f\x8b\x08\x00\x00\x00", {}, {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SitemapDocument, LastmodOfEachEntryStaysWithItsRow)
{
    const SitemapDocument document
        = parseSitemapDocument("<urlset><url><loc>https://a.test/1</loc><lastmod> "
                               "2024-05-01T08:00:00.123Z\n</lastmod></url>"
                               "<url><loc>https://a.test/2</loc><lastmod>2024-05-01</lastmod></url>"
                               "<url><loc>https://a.test/3</loc></url></urlset>");
    ASSERT_EQ(document.urls.size(), 3);
    EXPECT_EQ(document.urls[0].lastModified, utc(2024, 5, 1, 8, 0, 0, 123));
    EXPECT_FALSE(document.urls[1].lastModified.has_value());
    EXPECT_FALSE(document.urls[2].lastModified.has_value());
    EXPECT_NE(document.urls[0].id, document.urls[1].id);
}

TEST(SitemapDocument, RowIdsAreVersionFourAndDistinct)
{
    QSet<QUuid> seen;
    for (int i = 0; i < 10000; ++i) {
        const QUuid id = newSitemapRowID();
        EXPECT_EQ(id.version(), QUuid::Random);
        EXPECT_EQ(id.variant(), QUuid::DCE);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 10000);
}

TEST(SitemapDocument, StopsAtTheRowLimit)
{
    QByteArray xml = "<urlset>";
    for (int i = 0; i < 10; ++i)
        xml += "<url><loc>https://a.test/" + QByteArray::number(i) + "</loc></url>";
    xml += "</urlset>";
    const SitemapDocument document = parseSitemapDocument(xml, 4);
    EXPECT_EQ(document.urls.size(), 4);
    EXPECT_TRUE(document.truncated);
    EXPECT_FALSE(document.parseError.has_value());
}

TEST(SitemapDocument, EntityBombIsRefused)
{
    QByteArray xml
        = "<?xml version=\"1.0\"?><!DOCTYPE urlset [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">";
    QByteArray previous = "a";
    for (char name = 'b'; name <= 'j'; ++name) {
        const QByteArray ref = "&" + previous + ";";
        xml += "<!ENTITY " + QByteArray(1, name) + " \"" + ref.repeated(10) + "\">";
        previous = QByteArray(1, name);
    }
    xml += "]><urlset><url><loc>&j;</loc></url></urlset>";
    const SitemapDocument document = parseSitemapDocument(xml);
    EXPECT_TRUE(document.parseError.has_value());
    EXPECT_TRUE(document.urls.isEmpty());
}

} // namespace
