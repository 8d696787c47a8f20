#include "Modules/Data/CSV/CSVParser.h"
#include "Modules/Data/CSV/CSVWriter.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *name;
    QString text;
    QChar delimiter;
    QStringList headers;
    std::vector<QStringList> rows;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class CSVParseTable : public testing::TestWithParam<ParseCase>
{
};

TEST_P(CSVParseTable, Parses)
{
    const ParseCase &c = GetParam();
    const CSVDocument document = CSVParser::parse(c.text);
    EXPECT_EQ(document.delimiter, c.delimiter);
    EXPECT_EQ(document.headers, c.headers);
    ASSERT_EQ(document.rows.size(), qsizetype(c.rows.size()));
    for (qsizetype r = 0; r < document.rows.size(); ++r) {
        EXPECT_EQ(document.rows.at(r).id, r);
        EXPECT_EQ(document.rows.at(r).cells.toList(), c.rows[std::size_t(r)]) << r;
    }
}

const QChar comma = QLatin1Char(',');

const ParseCase kParseCases[] = {
    {"Empty", s(""), comma, {}, {}},
    {"LineBreaksOnly", s("\n\r\n\r"), comma, {}, {}},
    {"FinalBreakAddsNoRow", s("a,b\n1,2\n"), comma, {s("a"), s("b")}, {{s("1"), s("2")}}},
    {"CrLf", s("a,b\r\n1,2\r\n"), comma, {s("a"), s("b")}, {{s("1"), s("2")}}},
    {"LoneCr", s("a,b\r1,2"), comma, {s("a"), s("b")}, {{s("1"), s("2")}}},
    {"BlankLinesAnywhere", s("\n\nname\n\nx\n"), comma, {s("name")}, {{s("x")}}},
    {"Semicolon", s("a;b\n1;2"), QLatin1Char(';'), {s("a"), s("b")}, {{s("1"), s("2")}}},
    {"Tab", s("a\tb\n1\t2"), QLatin1Char('\t'), {s("a"), s("b")}, {{s("1"), s("2")}}},
    {"TieGoesToComma", s("a;b,c"), comma, {s("a;b"), s("c")}, {}},
    {"PaddingAndColumnNames",
     s("a,b,c\n1,2\n3,4,5,6"),
     comma,
     {s("a"), s("b"), s("c"), s("Column 4")},
     {{s("1"), s("2"), s(""), s("")}, {s("3"), s("4"), s("5"), s("6")}}},
    {"NamesTrimmedCellsNot",
     s(" name , ,age\n x ,1,2"),
     comma,
     {s("name"), s("Column 2"), s("age")},
     {{s(" x "), s("1"), s("2")}}},
    {"QuotedDelimiter", s("h1,h2\n\"x,y\",z"), comma, {s("h1"), s("h2")}, {{s("x,y"), s("z")}}},
    {"DoubledQuotes", s("h\n\"He said \"\"hi\"\"\""), comma, {s("h")}, {{s("He said \"hi\"")}}},
    {"QuotesAnywhere",
     s("h1,h2,h3\n\"a\"b,a\"b\"c,a\"\"b"),
     comma,
     {s("h1"), s("h2"), s("h3")},
     {{s("ab"), s("abc"), s("ab")}}},
    {"QuotedLineBreaksStayInTheField",
     s("a,b\n\"one\r\ntwo\",\"x\ry\"\n3,4"),
     comma,
     {s("a"), s("b")},
     {{s("one\r\ntwo"), s("x\ry")}, {s("3"), s("4")}}},
    {"OpenQuoteRunsToTheEnd",
     s("h\n\"open,quote\nnext line"),
     comma,
     {s("h")},
     {{s("open,quote\nnext line")}}},
    {"DelimitersOnlyRowStays",
     s("a,b,c\n,,"),
     comma,
     {s("a"), s("b"), s("c")},
     {{s(""), s(""), s("")}}},
    {"SpacesRowStays", s("a\n   "), comma, {s("a")}, {{s("   ")}}},
    {"QuotedEmptyLineIsBlank", s("a\n\"\"\nx"), comma, {s("a")}, {{s("x")}}},
    {"Unicode", s("名前,ü\n東京,🙂"), comma, {s("名前"), s("ü")}, {{s("東京"), s("🙂")}}},
};

INSTANTIATE_TEST_SUITE_P(Dialect, CSVParseTable, testing::ValuesIn(kParseCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CSVParser, DelimiterScores)
{
    EXPECT_EQ(CSVParser::score(',', "a;b,c"), 2);
    EXPECT_EQ(CSVParser::score(';', "a;b,c"), 2);
    // More semicolons than commas, as many tabs as semicolons: semicolon wins the tie with tab.
    EXPECT_EQ(CSVParser::detectDelimiter(s("a;b\tc;d\te,f")), QLatin1Char(';'));
    // Delimiters inside quotes count for nothing.
    EXPECT_EQ(CSVParser::detectDelimiter(s("\"a;b;c;d\",e,f")), comma);
    // Only the first ten records count.
    QString text;
    for (int i = 0; i < 10; ++i)
        text += s("a,b\n");
    for (int i = 0; i < 50; ++i)
        text += s("a;b;c;d\n");
    EXPECT_EQ(CSVParser::detectDelimiter(text), comma);
}

TEST(CSVParser, LinesAndFields)
{
    EXPECT_EQ(CSVParser::parseLine(s(""), comma), QStringList {QString()});
    EXPECT_EQ(CSVParser::parseLine(s("a,,b"), comma), (QStringList {s("a"), s(""), s("b")}));
    const auto rows = CSVParser::parseRows(s("a\n\nb\n"), comma);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], QStringList {QString()});
}

TEST(CSVParser, ChosenDelimiterIsKept)
{
    const CSVDocument document = CSVParser::parseUtf8("a,b;c\n1,2;3", QLatin1Char(';'));
    EXPECT_EQ(document.delimiter, QLatin1Char(';'));
    EXPECT_EQ(document.headers, (QStringList {s("a,b"), s("c")}));
}

TEST(CSVWriter, WritesTheDialect)
{
    CSVDocument document;
    document.delimiter = QLatin1Char(';');
    document.headers = {s("a"), s("b;c")};
    document.rows.append(CSVRow {0, CSVCells(QStringList {s("1"), s("x\"y")})});
    EXPECT_EQ(CSVWriter::serialize(document), s("a;\"b;c\"\n1;\"x\"\"y\""));
    EXPECT_EQ(CSVWriter::serialize(CSVDocument {}), QString());
    CSVDocument noNames;
    noNames.rows.append(CSVRow {0, CSVCells(QStringList {s("v")})});
    EXPECT_EQ(CSVWriter::serialize(noNames), s("\nv"));
    EXPECT_EQ(CSVWriter::escape(s("a\rb"), comma), s("\"a\rb\""));
    EXPECT_EQ(CSVWriter::escape(s("a,b"), comma), s("\"a,b\""));
    EXPECT_EQ(CSVWriter::escape(s(""), comma), s(""));
}

TEST(CSVWriter, ReadingWhatWasWrittenGivesTheSameCells)
{
    const QString texts[] = {
        s("a,b,c\n1,\"x,y\",\"q\"\"q\"\n,,\n\" spaced \",ü,\"multi\nline\""),
        s("a;b\n1;\"2;3\"\n4;5"),
        s("a\tb\n1\t\"2\t3\""),
    };
    for (const QString &text : texts) {
        const CSVDocument first = CSVParser::parse(text);
        const QString written = CSVWriter::serialize(first);
        const CSVDocument second = CSVParser::parse(written);
        EXPECT_EQ(second, first) << written.toStdString();
    }
    // Rows read from a file and left alone are written as they were.
    const QString plain = s("a,b\n1,2\n3,4");
    EXPECT_EQ(CSVWriter::serialize(CSVParser::parse(plain)), plain);
    // A delimiter change rewrites every row with the new delimiter.
    CSVDocument changed = CSVParser::parse(s("a,b\n1;x,2"));
    changed.delimiter = QLatin1Char(';');
    EXPECT_EQ(CSVWriter::serialize(changed), s("a;b\n\"1;x\";2"));
}

TEST(CSVWriter, QuotedLineBreaksAreWrittenBackByteForByte)
{
    const QByteArray file = "name,note\r\nAnn,\"line one\r\nline two\"\r\nBob,\"a\rb\nc\"";
    CSVDocument document = CSVParser::parseUtf8(file);
    ASSERT_EQ(document.rows.size(), 2);
    EXPECT_EQ(document.rows.at(0).cells.utf8At(1), QByteArray("line one\r\nline two"));
    EXPECT_EQ(document.rows.at(1).cells.utf8At(1), QByteArray("a\rb\nc"));
    // Another cell of the row edited, and the row rewritten: the line breaks stay as they were.
    document.rows.mutableAt(0).cells.set(0, s("Anne"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(CSVWriter::write(document, buffer));
    EXPECT_EQ(bytes, QByteArray("name,note\nAnne,\"line one\r\nline two\"\nBob,\"a\rb\nc\""));
    const CSVDocument again = CSVParser::parseUtf8(bytes);
    EXPECT_EQ(again.rows.at(0).cells.utf8At(1), QByteArray("line one\r\nline two"));
    EXPECT_EQ(again.rows.at(1).cells.utf8At(1), QByteArray("a\rb\nc"));
}

TEST(CSVWriter, StreamsIntoADevice)
{
    QString text = s("id,name");
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral("\n%1,\"name, %1\"").arg(i);
    const CSVDocument document = CSVParser::parse(text);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(CSVWriter::write(document, buffer));
    EXPECT_EQ(bytes, CSVWriter::serializeUtf8(document));
    EXPECT_EQ(QString::fromUtf8(bytes), text);
}

} // namespace
