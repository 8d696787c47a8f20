#include "Modules/Text/Regex/RegexReplacementTemplate.h"
#include "Modules/Text/Regex/RegexViewModel.h"

#include "Extensions/NamedColors.h"
#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <ostream>

using namespace testing_support;

namespace {

class OnScreen final : public RegexTesterHost
{
public:
    bool onScreen = true;
    bool isOnScreen() const override { return onScreen; }
};

class RegexViewModelTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.path() + QStringLiteral("/defaults.json")};
    OnScreen host;
    QString window = QUuid::createUuid().toString(QUuid::WithoutBraces);

    void waitForEvaluation(RegexViewModel &model)
    {
        ASSERT_TRUE(waitUntil([&] { return !model.isEvaluating(); }));
    }
};

QString replaced(const char *pattern, const char *text, const char *replacement)
{
    return RegexViewModel::evaluate(QString::fromUtf8(pattern), 0, QString::fromUtf8(text),
                                    QString::fromUtf8(replacement))
        .replacement;
}

struct TemplateCase
{
    const char *pattern;
    const char *text;
    const char *replacement;
    const char *expected;
};

[[maybe_unused]] static void PrintTo(const TemplateCase &c, std::ostream *os)
{
    *os << c.pattern << " on \"" << c.text << '"';
}

class RegexTemplates : public testing::TestWithParam<TemplateCase>
{
};

TEST_P(RegexTemplates, ExpandLikeThePlatform)
{
    const TemplateCase &c = GetParam();
    EXPECT_EQ(replaced(c.pattern, c.text, c.replacement).toStdString(), c.expected);
    // The streaming replacement agrees with the tester's.
    const auto expression = ICURegularExpression::compile(QString::fromUtf8(c.pattern));
    ASSERT_TRUE(expression);
    EXPECT_EQ(RegexReplacementTemplate::replaceAll(*expression, QString::fromUtf8(c.text),
                                                   QString::fromUtf8(c.replacement), 1000)
                  .toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, RegexTemplates,
    testing::Values(TemplateCase {"\\d+", "a1b22", "$0", "a1b22"},
                    TemplateCase {"(\\w)(\\d)", "x1 y2", "$2$1", "1x 2y"},
                    TemplateCase {"(a)|(b)", "ab", "[$1|$2]", "[a|][|b]"},
                    // A dollar without a digit stays, as ICU's own replacement would refuse.
                    TemplateCase {"a", "a", "$x", "$x"},
                    // Digits beyond the group count's are literal; a missing group is empty.
                    TemplateCase {"(a)", "a", "$12", "a2"},
                    TemplateCase {"(a)", "a", "$5", ""},
                    TemplateCase {"a", "a", "\\$0\\\\", "$0\\"},
                    TemplateCase {"a", "a", "end\\", "end\\"},
                    // Empty matches are replaced at every position, to the end of the text.
                    TemplateCase {"x*", "ab", "-", "-a-b-"},
                    TemplateCase {"\\n", "a\r\nb\U0001F600", "|", "a\r|b\U0001F600"}));

TEST(RegexEvaluation, SkipsGroupsThatTookNoPart)
{
    const auto result = RegexViewModel::evaluate(QStringLiteral("(a)|(b)"), 0, QStringLiteral("b"), QStringLiteral("$0"));
    ASSERT_EQ(result.matches.size(), 1);
    EXPECT_EQ(result.matches[0].groups, QStringList {QStringLiteral("b")});
    EXPECT_EQ(result.matches[0].groupRanges, (QList<TextRange> {{0, 1}}));
}

TEST(RegexEvaluation, ListsMatchesOnePerLine)
{
    const auto zero = RegexViewModel::evaluate(QStringLiteral("^"), ICURegularExpression::AnchorsMatchLines,
                                               QStringLiteral("a\nb"), QStringLiteral("$0"));
    EXPECT_EQ(zero.matches.size(), 2);
    EXPECT_EQ(zero.listText, "\n");
    const auto spanning = RegexViewModel::evaluate(QStringLiteral("a\\sb"), 0, QStringLiteral("a\nb"), {});
    EXPECT_EQ(spanning.listText, "a\nb");
    // Outside the Basic Multilingual Plane ranges count UTF-16 units.
    const auto wide = RegexViewModel::evaluate(QStringLiteral("b"), 0, QStringLiteral("\U0001F600b"), {});
    ASSERT_EQ(wide.matches.size(), 1);
    EXPECT_EQ(wide.matches[0].range, (TextRange {2, 1}));
}

TEST(RegexEvaluation, AnInvalidPatternMarksNothingAndLeavesTheText)
{
    const auto result = RegexViewModel::evaluate(QStringLiteral("(a"), 0, QStringLiteral("aaa"), QStringLiteral("x"));
    EXPECT_FALSE(result.isValid);
    EXPECT_TRUE(result.matches.isEmpty());
    EXPECT_EQ(result.listText, "");
    EXPECT_EQ(result.replacement, "aaa");
}

TEST(RegexEvaluation, ARunawayPatternStopsWithinItsTimeLimit)
{
    const QString text = QString(40, u'a') + u'!';
    QElapsedTimer clock;
    clock.start();
    const auto result = RegexViewModel::evaluate(QStringLiteral("(a+)+$"), 0, text, QStringLiteral("$0"), 200);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.isValid);
    EXPECT_EQ(result.replacement, text);
}

// A search stopped at its time limit must not read as one that found nothing.
TEST_F(RegexViewModelTest, AStoppedSearchSaysSoUntilOneFinishes)
{
    RegexViewModel model(window, &host, defaults);
    model.setTestData(QString(40, u'a') + u'!');
    model.setPattern(QStringLiteral("(a+)+$"));
    waitForEvaluation(model);
    ASSERT_TRUE(model.evaluation().timedOut);
    EXPECT_EQ(model.stoppedNotice(), "Stopped after 1 s: the pattern took too long on this text");
    model.setPattern(QStringLiteral("a+"));
    waitForEvaluation(model);
    EXPECT_EQ(model.stoppedNotice(), "");
    EXPECT_EQ(model.matches().size(), 1);
}

TEST(RegexEvaluation, TheLiteralOptionTakesThePatternAsText)
{
    const auto result = RegexViewModel::evaluate(QStringLiteral("a.b"), ICURegularExpression::IgnoreMetacharacters,
                                                 QStringLiteral("axb a.b"), {});
    ASSERT_EQ(result.matches.size(), 1);
    EXPECT_EQ(result.matches[0].range, (TextRange {4, 3}));
}

TEST_F(RegexViewModelTest, KeepsItsSettingsUnderTheWindow)
{
    RegexViewModel model(window, &host, defaults);
    EXPECT_EQ(model.replace(), "$0");
    EXPECT_EQ(model.layoutMode(), RegexLayoutMode::vertical);
    model.setPattern(QStringLiteral("a+"));
    model.setCaseInsensitive(true);
    model.setLayoutMode(RegexLayoutMode::horizontal);
    EXPECT_EQ(defaults.string("regex." + window + ".pattern"), "a+");
    EXPECT_TRUE(defaults.boolValue("regex." + window + ".options.caseInsensitive"));
    EXPECT_EQ(defaults.string("regex." + window + ".options.layoutMode"), "horizontal");
    defaults.setString("regex." + window + ".options.layoutMode", "diagonal");
    EXPECT_EQ(model.layoutMode(), RegexLayoutMode::vertical);
    defaults.setBool("regex." + window + ".options.ignoreMetacharacters", true);
    EXPECT_EQ(model.regexOptions(), unsigned(ICURegularExpression::CaseInsensitive | ICURegularExpression::IgnoreMetacharacters));
    waitForEvaluation(model);
}

TEST_F(RegexViewModelTest, ValidationFollowsThePatternAndEmptiesTheMatches)
{
    RegexViewModel model(window, &host, defaults);
    model.setTestData(QStringLiteral("abc"));
    model.setPattern(QStringLiteral("b"));
    waitForEvaluation(model);
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(model.matches().size(), 1);
    model.setPattern(QStringLiteral("("));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Invalid regular expression"));
    EXPECT_TRUE(model.matches().isEmpty());
    waitForEvaluation(model);
    EXPECT_EQ(model.evaluation().replacement, "abc");
}

TEST_F(RegexViewModelTest, HighlightsMatchesAndOnRequestTheirGroups)
{
    RegexViewModel model(window, &host, defaults);
    QString pattern;
    for (int i = 0; i < 17; ++i)
        pattern += QStringLiteral("(a)");
    model.setTestData(QString(17, u'a'));
    model.setPattern(pattern);
    waitForEvaluation(model);
    EXPECT_EQ(model.highlightList(false).size(), 1);
    EXPECT_EQ(model.highlightList(false)[0].color, NamedColors::green200());
    model.setHighlightCaptureGroups(true);
    const auto dark = model.highlightList(true);
    ASSERT_EQ(dark.size(), 18);
    EXPECT_EQ(dark[0].color, NamedColors::green800());
    EXPECT_EQ(dark[1].color, NamedColors::purple800());
    EXPECT_EQ(dark[17].color, NamedColors::purple800()); // the seventeenth group wraps
    EXPECT_EQ(model.highlightList(false)[2].color, NamedColors::orange200());
}

TEST_F(RegexViewModelTest, TheDemonstrationLoadsOnceIntoEmptyFields)
{
    RegexViewModel first(window, &host, defaults);
    first.screenDidAppear();
    EXPECT_FALSE(first.pattern().isEmpty());
    EXPECT_FALSE(first.testData().isEmpty());
    EXPECT_TRUE(first.didLoadDemo());
    RegexViewModel second(QUuid::createUuid().toString(QUuid::WithoutBraces), &host, defaults);
    second.screenDidAppear();
    EXPECT_TRUE(second.pattern().isEmpty());
    waitForEvaluation(first);
    EXPECT_FALSE(first.matches().isEmpty());
    waitForEvaluation(second);
}

TEST_F(RegexViewModelTest, CarriedOverFieldsKeepTheDemonstrationAway)
{
    defaults.setString("regex." + window + ".testData", "kept");
    RegexViewModel model(window, &host, defaults);
    model.screenDidAppear();
    EXPECT_TRUE(model.pattern().isEmpty());
    EXPECT_FALSE(model.didLoadDemo());
    waitForEvaluation(model);
}

TEST_F(RegexViewModelTest, ALinkSetsOnlyThePatternOfTestersOnScreen)
{
    RegexViewModel model(window, &host, defaults);
    model.setTestData(QStringLiteral("kept"));
    NotificationCenter::defaultCenter().post(Notifications::setRegexPattern, QStringLiteral("k.p"));
    EXPECT_EQ(model.pattern(), "k.p");
    EXPECT_EQ(model.testData(), "kept");
    NotificationCenter::defaultCenter().post(Notifications::setRegexPattern, 42);
    EXPECT_EQ(model.pattern(), "k.p");
    host.onScreen = false;
    NotificationCenter::defaultCenter().post(Notifications::setRegexPattern, QStringLiteral("x"));
    EXPECT_EQ(model.pattern(), "k.p");
    waitForEvaluation(model);
}

TEST_F(RegexViewModelTest, OnlyTheLatestEvaluationIsShown)
{
    RegexViewModel model(window, &host, defaults);
    model.setPattern(QStringLiteral("\\d"));
    for (int i = 0; i < 20; ++i)
        model.setTestData(QString(i + 1, u'7'));
    waitForEvaluation(model);
    EXPECT_EQ(model.matches().size(), 20);
}

} // namespace
