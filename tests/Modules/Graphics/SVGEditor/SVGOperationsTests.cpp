// The SVG editor's rewrites of the source text, case by case.
#include "Modules/Graphics/SVGEditor/SVGOperations.h"

#include <gtest/gtest.h>

namespace {

struct RewriteCase
{
    const char *name;
    QString (*operation)(const QString &);
    QString input;
    QString expected;
};

void PrintTo(const RewriteCase &c, std::ostream *out)
{
    *out << c.name;
}

QString formatOrSame(const QString &text)
{
    return SVGOperations::format(text).value_or(text);
}

class SVGRewrites : public testing::TestWithParam<RewriteCase>
{
};

TEST_P(SVGRewrites, GiveTheExpectedText)
{
    EXPECT_EQ(GetParam().operation(GetParam().input), GetParam().expected);
}

using namespace SVGOperations;

const RewriteCase kCases[] = {
    // Minify
    {"MinifyEmptyStaysEmpty", &minify, QString(), QString()},
    {"MinifyBlankBecomesEmpty", &minify, QStringLiteral("  \n \n  "), QString()},
    {"MinifyJoinsNestedLines", &minify,
     QStringLiteral("<svg>\n  <g>\n    <path d=\"M0 0\"/>\n  </g>\n</svg>"),
     QStringLiteral("<svg><g><path d=\"M0 0\"/></g></svg>")},
    {"MinifyJoinsAPathCommandAfterANumber", &minify, QStringLiteral("<path d=\"M0 0\nL10 10\"/>"),
     QStringLiteral("<path d=\"M0 0L10 10\"/>")},
    {"MinifyKeepsTwoNamesApart", &minify, QStringLiteral("<rect\nwidth=\"4\"/>"),
     QStringLiteral("<rect width=\"4\"/>")},
    {"MinifyKeepsTwoNumbersApart", &minify, QStringLiteral("<svg viewBox=\"0 0\n10 10\"/>"),
     QStringLiteral("<svg viewBox=\"0 0 10 10\"/>")},
    {"MinifyKeepsAttributesApartAfterAValue", &minify, QStringLiteral("<rect x=\"1\"\ny=\"2\"/>"),
     QStringLiteral("<rect x=\"1\" y=\"2\"/>")},
    {"MinifyRemovesAOneLineComment", &minify, QStringLiteral("<svg><!-- note --><g/></svg>"),
     QStringLiteral("<svg><g/></svg>")},
    {"MinifyKeepsAMultiLineCommentWithoutItsBreaks", &minify, QStringLiteral("<svg><!-- a\n\tb --></svg>"),
     QStringLiteral("<svg><!-- a b --></svg>")},
    {"MinifyLeavesALoneCarriageReturnInText", &minify, QStringLiteral("<t>a\r\nb</t>\r\n<u/>"),
     QStringLiteral("<t>a\rb</t><u/>")},
    // Remove Width/Height
    {"ResponsiveEmptyStaysEmpty", &makeResponsive, QString(), QString()},
    {"ResponsiveRemovesBothQuotesButKeepsStrokeWidth", &makeResponsive,
     QStringLiteral("<svg width=\"24\" height='12' viewBox=\"0 0 24 12\" stroke-width=\"2\"><rect width=\"4\" "
                    "height=\"4\"/></svg>"),
     QStringLiteral("<svg viewBox=\"0 0 24 12\" stroke-width=\"2\"><rect width=\"4\" height=\"4\"/></svg>")},
    {"ResponsiveWithoutSvgChangesNothing", &makeResponsive, QStringLiteral("<g width=\"1\"/>"),
     QStringLiteral("<g width=\"1\"/>")},
    {"ResponsiveEditsTheFirstSvgTagEvenInAComment", &makeResponsive,
     QStringLiteral("<!-- <svg width=\"1\"> --><svg width=\"2\">"), QStringLiteral("<!-- <svg> --><svg width=\"2\">")},
    // Set to CurrentColor
    {"CurrentColorEmptyStaysEmpty", &setToCurrentColor, QString(), QString()},
    {"CurrentColorReplacesValuesButNone", &setToCurrentColor,
     QStringLiteral("<path fill=\"#ff0000\" stroke=\"NONE\" fill=\"\"/>"),
     QStringLiteral("<path fill=\"currentColor\" stroke=\"NONE\" fill=\"currentColor\"/>")},
    {"CurrentColorTakesUpperCaseAndSpacedEquals", &setToCurrentColor, QStringLiteral("<g FILL = \"red\"/>"),
     QStringLiteral("<g FILL = \"currentColor\"/>")},
    {"CurrentColorLeavesSingleQuotesStylesAndOpacity", &setToCurrentColor,
     QStringLiteral("<g fill='red' style=\"fill:red\" fill-opacity=\"0.5\" stroke-width=\"2\"/>"),
     QStringLiteral("<g fill='red' style=\"fill:red\" fill-opacity=\"0.5\" stroke-width=\"2\"/>")},
    {"CurrentColorAlsoEditsCommentsAndNamesEndingInFill", &setToCurrentColor,
     QStringLiteral("<!-- fill=\"red\" --><g data-fill=\"blue\"/>"),
     QStringLiteral("<!-- fill=\"currentColor\" --><g data-fill=\"currentColor\"/>")},
    // Clean Metadata
    {"CleanEmptyStaysEmpty", &cleanMetadata, QString(), QString()},
    {"CleanBlankBecomesEmpty", &cleanMetadata, QStringLiteral(" \n\n "), QString()},
    {"CleanRemovesMetadataDataNameAndBlankLines", &cleanMetadata,
     QStringLiteral("<svg>\n<metadata>\n  <rdf/>\n</metadata>\n<title id=\"t\">Logo</title>\n<g data-name=\"x\"/>"
                    "\n\n\n\n<g/>\n</svg>"),
     QStringLiteral("<svg>\n<title id=\"t\">Logo</title>\n<g/>\n<g/>\n</svg>")},
    {"CleanRemovesDeclarationStylesheetAndDoctype", &cleanMetadata,
     QStringLiteral("<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"a.css\"?>\n<!DOCTYPE svg>\n<svg><title>T</title>"
                    "<desc>D</desc></svg>"),
     QStringLiteral("<svg></svg>")},
    {"CleanKeepsXlinkWhileAnXlinkNameRemains", &cleanMetadata,
     QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                    "<use xlink:href=\"#a\"/></svg>"),
     QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                    "<use xlink:href=\"#a\"/></svg>")},
    {"CleanDropsAnUnusedXlinkDeclaration", &cleanMetadata,
     QStringLiteral("<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" xml:space=\"preserve\" "
                    "enable-background=\"new\"><use href=\"#a\"/></svg>"),
     QStringLiteral("<svg><use href=\"#a\"/></svg>")},
    // Format
    {"FormatEmptyStaysEmpty", &formatOrSame, QString(), QString()},
    {"FormatBlankIsRefused", &formatOrSame, QStringLiteral("  \n "), QStringLiteral("  \n ")},
    {"FormatUnclosedIsRefused", &formatOrSame, QStringLiteral("<svg><g></svg>"), QStringLiteral("<svg><g></svg>")},
    {"FormatIndentsAndDropsTheDeclaration", &formatOrSame,
     QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg><g><rect/></g></svg>\n"),
     QStringLiteral("<svg>\n  <g>\n    <rect/>\n  </g>\n</svg>")},
    {"FormatReindentsBadlyIndentedMarkup", &formatOrSame,
     QStringLiteral("<svg>\n        <g>\n<rect/>\n   </g></svg>"),
     QStringLiteral("<svg>\n  <g>\n    <rect/>\n  </g>\n</svg>")},
    {"FormatKeepsTextContentAndPreservedSpace", &formatOrSame,
     QStringLiteral("<svg><text>a <tspan>b</tspan> c</text><g xml:space=\"preserve\"> <rect/> </g></svg>"),
     QStringLiteral("<svg>\n  <text>a <tspan>b</tspan> c</text>\n  <g xml:space=\"preserve\"> <rect/> </g>\n</svg>")},
    {"FormatLeavesEntitiesUnexpanded", &formatOrSame,
     QStringLiteral("<!DOCTYPE svg [<!ENTITY e \"expanded\">]><svg><text>&e;</text></svg>"),
     QStringLiteral("<!DOCTYPE svg [\n<!ENTITY e \"expanded\">\n]>\n<svg>\n  <text>&e;</text>\n</svg>")},
    // The preview's explicit size
    {"SizeFromTheViewBox", &ensureSizeInSVG, QStringLiteral("<svg viewBox=\"0 0 24 12\"/>"),
     QStringLiteral("<svg width=\"24.0\" height=\"12.0\" viewBox=\"0 0 24 12\"/>")},
    {"SizeKeepsAFraction", &ensureSizeInSVG, QStringLiteral("<svg viewBox=\"0 0 12.5 3\"/>"),
     QStringLiteral("<svg width=\"12.5\" height=\"3.0\" viewBox=\"0 0 12.5 3\"/>")},
    {"SizeFromCommaViewBoxIsTheDefault", &ensureSizeInSVG, QStringLiteral("<svg viewBox=\"0,0,24,12\"/>"),
     QStringLiteral("<svg width=\"100\" height=\"100\" viewBox=\"0,0,24,12\"/>")},
    {"SizeLeavesStrokeWidthAndHeightAlone", &ensureSizeInSVG,
     QStringLiteral("<svg stroke-width=\"1\" height=\"5\"/>"), QStringLiteral("<svg stroke-width=\"1\" height=\"5\"/>")},
    {"SizeGoesOnEverySvgTag", &ensureSizeInSVG, QStringLiteral("<svg><!-- <svg --><svg/></svg>"),
     QStringLiteral("<svg width=\"100\" height=\"100\"><!-- <svg width=\"100\" height=\"100\" --><svg width=\"100\" "
                    "height=\"100\"/></svg>")},
};

INSTANTIATE_TEST_SUITE_P(Cases, SVGRewrites, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RewriteCase> &info) { return std::string(info.param.name); });

TEST(SVGFormat, ReportsTheParserReasonAndReadsNoOutsideFile)
{
    QString error;
    EXPECT_FALSE(SVGOperations::format(QStringLiteral("<svg><g></svg>"), &error));
    EXPECT_FALSE(error.isEmpty());

    // An outside entity is neither loaded nor expanded.
    const std::optional<QString> formatted = SVGOperations::format(QStringLiteral(
        "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><svg><text>&secret;</text></svg>"));
    ASSERT_TRUE(formatted);
    EXPECT_FALSE(formatted->contains(QStringLiteral("root:")));
    EXPECT_TRUE(formatted->contains(QStringLiteral("&secret;")));
}

TEST(SVGFormat, RefusesNestedEntitiesInsteadOfExpandingThem)
{
    QString doctype = QStringLiteral("<!DOCTYPE svg [<!ENTITY a0 \"lol\">");
    for (int i = 1; i < 10; ++i)
        doctype += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1);
    QString error;
    EXPECT_FALSE(SVGOperations::format(doctype + QStringLiteral("]><svg><text>&a9;</text></svg>"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SVGFormat, RefusesDeepNestingWithoutCrashing)
{
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += QStringLiteral("<g>");
    for (int i = 0; i < 5000; ++i)
        deep += QStringLiteral("</g>");
    EXPECT_FALSE(SVGOperations::format(QStringLiteral("<svg>") + deep + QStringLiteral("</svg>")));
}

} // namespace
