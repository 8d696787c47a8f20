#include "Navigation/ModuleSwitcherRanking.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace ModuleSwitcherRanking;

namespace {

// Titles joined into one readable text, so a failure prints the lists.
std::string titles(const std::vector<Module> &modules, size_t limit = 100)
{
    QStringList result;
    for (size_t i = 0; i < modules.size() && i < limit; ++i)
        result << modules[i].title();
    return result.join(QStringLiteral(", ")).toStdString();
}

std::string joined(const QStringList &list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

double never(Module)
{
    return 0;
}

} // namespace

TEST(FuzzyMatch, ScoresRunsPrefixesAndShortTexts)
{
    const struct
    {
        const char *pattern;
        const char *text;
        std::optional<int> score;
    } cases[] = {
        {"json", "JSON Editor", 88}, // 4 + 15 + (5 + 10 + 15) + 39
        {"jed", "JSON Editor", 62},
        {"hash", "Hasher", 93},
        {"JSON", "json editor", 88}, // both sides are lower-cased
        {"ip", "IP Location", 61},
        {"ip", "DNS Inspector", 39},
        {"xyz", "JSON Editor", std::nullopt},
        {"ba", "ab", std::nullopt}, // order matters
        {"a", "", std::nullopt},
        {"e", "Encoder & Decoder", 16 + 33},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fuzzyMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.score)
            << c.pattern << " in " << c.text;
}

TEST(FuzzyMatch, LongTextsEarnNothingExtra)
{
    EXPECT_EQ(fuzzyMatch(QStringLiteral("r"), QString(60, QLatin1Char('r'))), 16);
    EXPECT_EQ(fuzzyMatch(QStringLiteral("r"), QString(49, QLatin1Char('r'))), 17);
}

TEST(FuzzyMatch, CountsUserPerceivedCharacters)
{
    // "é" written as e plus a combining accent is one character: the text is three long.
    const QString text = QStringLiteral("ae\u0301b");
    EXPECT_EQ(fuzzyMatch(QStringLiteral("a"), text), 15 + 1 + 47);
    EXPECT_EQ(fuzzyMatch(QStringLiteral("ab"), text), 15 + 1 + 1 + 47)
        << "the accent is no gap-free run";
}

TEST(FilteredModules, EmptySearchListsEverythingByTitle)
{
    const std::vector<Module> all = filteredModules(QString(), never);
    ASSERT_EQ(all.size(), 36u);
    EXPECT_EQ(titles(all, 10),
              joined(QStringList {"App Bundle Inspector", "Base64 Image", "Certificate Inspector",
                                  "Code Statistics", "Color Inspector", "Color Palettes",
                                  "Converter", "Cron Inspector", "CSV Editor", "Dashboard"}));
}

TEST(FilteredModules, RecentToolsComeFirst)
{
    QHash<Module, double> opened {{Module::json, 100.0}, {Module::hasher, 200.0}};
    const auto lastAccess = [&](Module m) { return opened.value(m, 0.0); };
    EXPECT_EQ(
        titles(filteredModules(QString(), lastAccess), 4),
        joined(QStringList {"Hasher", "JSON Editor", "App Bundle Inspector", "Base64 Image"}));
    // Recency breaks ties of score only.
    opened = {{Module::timeInspector, 5.0}, {Module::colorInspector, 9.0}};
    EXPECT_EQ(titles(filteredModules(QStringLiteral("ip"), lastAccess), 6),
              joined(QStringList {"IP Location", "DNS Inspector", "Time Inspector",
                                  "Cron Inspector", "Text Inspector", "Color Inspector"}));
}

TEST(FilteredModules, SearchRanksTitlesAboveDescriptions)
{
    EXPECT_EQ(titles(filteredModules(QStringLiteral("json"), never)),
              joined(QStringList {"JSON Editor", "Converter", "Code Statistics"}));
    EXPECT_EQ(score(QStringLiteral("json"), Module::json), 88)
        << "title 88 beats description 34 + 10";
    EXPECT_EQ(score(QStringLiteral("json"), Module::converter), 34);
    EXPECT_EQ(score(QStringLiteral("json"), Module::codeStatistics), 4);

    EXPECT_EQ(titles(filteredModules(QStringLiteral("ip"), never), 5),
              joined(QStringList {"IP Location", "DNS Inspector", "Cron Inspector",
                                  "Text Inspector", "Time Inspector"}));
    EXPECT_TRUE(filteredModules(QStringLiteral("xyz"), never).empty());
}

TEST(FilteredModules, TheSearchTextIsUsedAsTyped)
{
    // A space is a character to match, not a separator to trim or split on.
    const std::vector<Module> spaced = filteredModules(QStringLiteral(" "), never);
    EXPECT_FALSE(spaced.empty());
    for (Module m : spaced)
        EXPECT_TRUE(m.title().contains(QLatin1Char(' '))
                    || m.description().contains(QLatin1Char(' ')));
    EXPECT_LT(filteredModules(QStringLiteral("json editor"), never).size(), 3u);
}
