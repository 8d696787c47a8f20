#include "Modules/Graphics/ColorTools/ColorMatches.h"
#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
#include "Modules/Graphics/ColorTools/NamedColorList.h"

#include <gtest/gtest.h>

#include <cmath>

using ColorExtensions::RGB;

namespace {

struct MatchCase
{
    const char *label;
    RGB color;
    const char *web;
    const char *tailwind;
    const char *material;
};

class ClosestNamedColors : public testing::TestWithParam<MatchCase>
{ };

TEST_P(ClosestNamedColors, FindsTheNearestWebTailwindAndMaterialColours)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(ColorMatches::closestWebSafeColor(c.color).text, QLatin1String(c.web));
    if (c.tailwind) {
        EXPECT_EQ(ColorMatches::closestTailwindColor(c.color).text, QLatin1String(c.tailwind));
    }
    if (c.material) {
        EXPECT_EQ(ColorMatches::closestMaterialColor(c.color).text, QLatin1String(c.material));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ClosestNamedColors,
    testing::Values(
        MatchCase {"Blue", {0, 0, 1}, "#0000FF", "bg-blue-700", "indigo A700"},
        MatchCase {"Red", {1, 0, 0}, "#FF0000", "bg-red-600", "red A700"},
        MatchCase {"MidGrey", {128 / 255.0, 128 / 255.0, 128 / 255.0}, "#999999", "bg-zinc-500",
                   "grey 600"},
        MatchCase {"ExactlyHalfwaySnapsDown", {0.5, 0.5, 0.5}, "#666666", nullptr, nullptr},
        MatchCase {"YellowBeforeAmber", {245 / 255.0, 158 / 255.0, 11 / 255.0}, "#FF9900",
                   "bg-yellow-500", nullptr},
        MatchCase {"NeutralBeforeZinc", {250 / 255.0, 250 / 255.0, 250 / 255.0}, "#FFFFFF",
                   "bg-neutral-50", "grey 50"},
        MatchCase {"White", {1, 1, 1}, "#FFFFFF", "bg-neutral-50", "grey 50"},
        MatchCase {"Black", {0, 0, 0}, "#000000", "bg-neutral-900", "grey 900"}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.label); });

TEST(ColorInspectorColorLists, HoldTheTwoReferencePalettesInOrder)
{
    const auto &tailwind = ColorInspectorColorLists::tailwindColors().entries();
    ASSERT_EQ(tailwind.size(), 150u);
    EXPECT_EQ(tailwind.front().name, QStringLiteral("bg-gray-50"));
    EXPECT_EQ(tailwind.back().name, QStringLiteral("bg-slate-900"));
    EXPECT_EQ(tailwind.back().hex, QStringLiteral("#0F172A"));

    const auto &material = ColorInspectorColorLists::materialColors().entries();
    ASSERT_EQ(material.size(), 254u);
    EXPECT_EQ(material.front().name, QStringLiteral("red 50"));
    EXPECT_EQ(material.front().hex, QStringLiteral("#FFEBEE"));
    const auto hexOf = [&](const char *name) {
        for (const auto &entry : material)
            if (entry.name == QLatin1String(name))
                return entry.hex;
        return QString();
    };
    EXPECT_EQ(hexOf("red 500"), QStringLiteral("#F44336"));
    EXPECT_EQ(hexOf("deep purple A100"), QStringLiteral("#B388FF"));
    EXPECT_EQ(hexOf("light blue A700"), QStringLiteral("#0091EA"));
    EXPECT_EQ(hexOf("grey 500"), QStringLiteral("#9E9E9E"));
    EXPECT_EQ(material.back().name, QStringLiteral("blue grey 900"));
    EXPECT_EQ(material.back().hex, QStringLiteral("#263238"));
}

TEST(NamedColorList, TiesGoToTheEarliestEntryAndHexFormsReadAlike)
{
    const auto list = NamedColorList::fromJson(
        R"([{"hex":"#112233","name":"first"},{"hex":"112233","name":"second"},
            {"name":"lower","hex":"aabbcc","extra":1}])");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nearestName({0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0}),
              QStringLiteral("first"));
    EXPECT_EQ(list->nearestName({0xAA / 255.0, 0xBB / 255.0, 0xCC / 255.0}),
              QStringLiteral("lower"));
    EXPECT_EQ(NamedColorList::distance({0, 0, 0}, u"#aabbcc"),
              NamedColorList::distance({0, 0, 0}, u"AABBCC"));
}

TEST(NamedColorList, UnreadableEntriesAreInfinitelyFarButCanStillWinAlone)
{
    EXPECT_TRUE(std::isinf(NamedColorList::distance({0, 0, 0}, u"#12345")));
    // A pair that is not hexadecimal counts as 0.
    EXPECT_DOUBLE_EQ(NamedColorList::distance({0, 0, 0}, u"zz0000"), 0.0);

    const auto mixed = NamedColorList::fromJson(
        R"([{"hex":"#FFF","name":"short"},{"hex":"#FFFFFF","name":"white"}])");
    EXPECT_EQ(mixed->nearestName({1, 1, 1}), QStringLiteral("white"));
    EXPECT_EQ(mixed->nearestName({0, 0, 0}), QStringLiteral("white"));
    const auto none = NamedColorList::fromJson(R"([{"hex":"#FFF","name":"only"}])");
    EXPECT_EQ(none->nearestName({0, 0, 0}), QStringLiteral("only"));
}

TEST(NamedColorList, AnEntryWithoutANameSpoilsTheWholeList)
{
    EXPECT_FALSE(NamedColorList::fromJson(R"([{"hex":"#000000","name":"a"},{"hex":"#FFFFFF"}])"));
    EXPECT_FALSE(NamedColorList::fromJson(R"([{"hex":1,"name":"a"}])"));
    EXPECT_FALSE(NamedColorList::fromJson(R"({"hex":"#000000","name":"a"})"));
    const auto empty = NamedColorList::fromJson("[]");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->nearestName({0, 0, 0}), std::nullopt);
}

TEST(ColorPickerManager, NamesColoursFromTheApplicationsList)
{
    ColorPickerManager manager;
    ASSERT_FALSE(NamedColorList::shared().isEmpty());
    const std::optional<QString> name = manager.name(QColor(255, 0, 0));
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->isEmpty());
    EXPECT_EQ(manager.name(QColor()), std::nullopt);
    // The entry it names is the nearest one of the list.
    const auto &entries = NamedColorList::shared().entries();
    const RGB red {1, 0, 0};
    double best = INFINITY;
    for (const auto &entry : entries)
        best = std::min(best, NamedColorList::distance(red, entry.hex));
    const auto index = NamedColorList::shared().nearestIndex(red);
    EXPECT_DOUBLE_EQ(NamedColorList::distance(red, entries[*index].hex), best);
}

} // namespace
