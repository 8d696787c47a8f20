#include "Modules/Graphics/ColorTool/ColorToolViewModel.h"
#include "Modules/Graphics/ColorTools/ColorToolState.h"
#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
#include "Modules/Graphics/ColorTools/PaletteModel.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using ColorExtensions::RGB;
using Value = ColorInspectorViewModel::Value;
using Section = ColorInspectorViewModel::Section;

namespace {

class RecordingHost final : public ColorInspectorHost
{
public:
    void copyToClipboard(const QString &text) override { copied.append(text); }
    void showColorSampler(std::function<void(std::optional<QColor>)> done) override
    {
        pending = std::move(done);
    }
    void activateWindow() override { ++activations; }

    QStringList copied;
    std::function<void(std::optional<QColor>)> pending;
    int activations = 0;
};

class ColorInspectorTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.path() + QStringLiteral("/defaults.json")};
    PaletteStorage storage {defaults};
    ColorInspectorState state {&storage};
    ColorPickerManager picker;
    RecordingHost host;
    ColorInspectorViewModel model {state, &picker, defaults, &host};

    QStringList history() const
    {
        QStringList list;
        for (const RGB &c : model.colorHistory())
            list.append(ColorExtensions::hexString(c));
        return list;
    }
};

struct ValueCase
{
    const char *label;
    RGB color;
    const char *hex;
    const char *hsl;
    const char *rgb;
    const char *normalized;
};

class ValueTexts : public testing::TestWithParam<ValueCase>
{ };

TEST_P(ValueTexts, ShowTheColourInFourNotations)
{
    const ValueCase &c = GetParam();
    EXPECT_EQ(ColorInspectorViewModel::valueText(Value::hex, c.color), QLatin1String(c.hex));
    EXPECT_EQ(ColorInspectorViewModel::valueText(Value::hsl, c.color), QLatin1String(c.hsl));
    EXPECT_EQ(ColorInspectorViewModel::valueText(Value::rgb, c.color), QLatin1String(c.rgb));
    EXPECT_EQ(ColorInspectorViewModel::valueText(Value::normalized, c.color),
              QLatin1String(c.normalized));
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ValueTexts,
    testing::Values(
        ValueCase {"Orange", {1, 0.5, 0}, "#FF8000", "30, 100%, 50%", "255, 128, 0",
                   "1.00, 0.50, 0.00"},
        ValueCase {"SteelBlue", {0.25, 0.5, 0.75}, "#4080BF", "210, 50%, 50%", "64, 128, 191",
                   "0.25, 0.50, 0.75"},
        ValueCase {"HueTruncated", {1, 0, 0.0017}, "#FF0000", "359, 100%, 50%", "255, 0, 0",
                   "1.00, 0.00, 0.00"},
        ValueCase {"Grey", {0.5, 0.5, 0.5}, "#808080", "0, 0%, 50%", "128, 128, 128",
                   "0.50, 0.50, 0.50"}),
    [](const testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.label); });

TEST_F(ColorInspectorTest, TheFirstColourOfAFreshInstallationIsStoredButNotRemembered)
{
    model.screenDidAppear();
    EXPECT_EQ(model.valueText(Value::hex), QStringLiteral("#0000FF"));
    EXPECT_TRUE(model.colorName().has_value());
    model.setColor({1, 0, 0});
    EXPECT_EQ(defaults.string(ColorInspectorViewModel::lastSelectedHexKey),
              QStringLiteral("#FF0000"));
    EXPECT_TRUE(history().isEmpty());
    model.setColor({0, 1, 0});
    EXPECT_EQ(history(), QStringList {QStringLiteral("#00FF00")});
    // The same hex again is no change of colour worth remembering.
    model.setColor({0, 1.0001 / 1.0001, 0});
    model.setColor({0.0001, 1, 0});
    EXPECT_EQ(history().size(), 1);
    model.setColor({1, 0, 0});
    model.setColor({0, 1, 0});
    EXPECT_EQ(history(), (QStringList {"#00FF00", "#FF0000", "#00FF00"}));
}

TEST_F(ColorInspectorTest, RestoresTheLastColourOrWhite)
{
    defaults.setString(ColorInspectorViewModel::lastSelectedHexKey, QStringLiteral("#336699"));
    model.screenDidAppear();
    EXPECT_EQ(model.valueText(Value::hex), QStringLiteral("#336699"));
    defaults.setString(ColorInspectorViewModel::lastSelectedHexKey, QStringLiteral("bogus"));
    model.screenDidAppear();
    EXPECT_EQ(model.valueText(Value::hex), QStringLiteral("#FFFFFF"));
}

TEST_F(ColorInspectorTest, HistoryKeepsThirteenNewestFirstAndSurvivesBadText)
{
    for (int i = 0; i < 14; ++i)
        model.addToHistory({i / 255.0, 0, 0});
    const QStringList list = history();
    ASSERT_EQ(list.size(), 13);
    EXPECT_EQ(list.first(), QStringLiteral("#0D0000"));
    EXPECT_EQ(list.last(), QStringLiteral("#010000"));
    EXPECT_FALSE(defaults.string(ColorInspectorViewModel::historyKey)->contains(u' '));

    model.addToHistory({1, 1, 1});
    model.addToHistory({1, 1, 1});
    EXPECT_EQ(history().mid(0, 2), (QStringList {"#FFFFFF", "#FFFFFF"}));

    defaults.setString(ColorInspectorViewModel::historyKey, QStringLiteral("{not an array"));
    EXPECT_TRUE(history().isEmpty());
    model.addToHistory({0, 0, 0});
    EXPECT_EQ(defaults.string(ColorInspectorViewModel::historyKey), QStringLiteral("[\"#000000\"]"));

    defaults.setString(ColorInspectorViewModel::historyKey, QStringLiteral("[\"junk\",\"#FFFFFF\"]"));
    EXPECT_EQ(history(), QStringList {QStringLiteral("#FFFFFF")});
}

TEST_F(ColorInspectorTest, PickedColoursArriveFromTheStatusItemAndTheSampler)
{
    model.setPickedColor(QVariant::fromValue(QColor(255, 128, 0)));
    EXPECT_EQ(model.valueText(Value::hex), QStringLiteral("#FF8000"));
    model.setPickedColor(QVariant(QStringLiteral("#000000")));
    EXPECT_EQ(model.valueText(Value::hex), QStringLiteral("#FF8000"));

    model.startPicking();
    ASSERT_TRUE(host.pending);
    host.pending(std::nullopt);
    EXPECT_EQ(host.activations, 1);
    EXPECT_EQ(model.valueText(Value::hex), QStringLiteral("#FF8000"));
    model.startPicking();
    host.pending(QColor(0, 0, 255));
    EXPECT_EQ(model.valueText(Value::hex), QStringLiteral("#0000FF"));
}

TEST_F(ColorInspectorTest, EqualColoursAreNotAnnounced)
{
    int changes = 0;
    QObject::connect(&state, &ColorInspectorState::selectedColorChanged, [&] { ++changes; });
    state.setSelectedColor({0, 0, 1});
    EXPECT_EQ(changes, 0);
    state.setSelectedColor({0, 0, 0.5});
    EXPECT_EQ(changes, 1);
    int storeChanges = 0;
    QObject::connect(&state, &ColorInspectorState::paletteStorageChanged, [&] { ++storeChanges; });
    state.setPaletteStorage(&storage);
    EXPECT_EQ(storeChanges, 0);
}

TEST_F(ColorInspectorTest, CopiesValuesAndRemembersOpenSectionsForEveryWindow)
{
    model.setColor({1, 0.5, 0});
    model.copy(Value::hsl);
    EXPECT_EQ(host.copied, QStringList {QStringLiteral("30, 100%, 50%")});
    EXPECT_EQ(ColorInspectorViewModel::copyTooltip(Value::normalized),
              QStringLiteral("Copy Normalized RGB"));

    ColorInspectorViewModel other(state, &picker, defaults, nullptr);
    int otherChanges = 0;
    QObject::connect(&other, &ColorInspectorViewModel::expansionChanged, [&] { ++otherChanges; });
    EXPECT_TRUE(model.isExpanded(Section::tones));
    model.setExpanded(Section::tones, false);
    EXPECT_FALSE(other.isExpanded(Section::tones));
    EXPECT_GE(otherChanges, 1);
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("colorInspector.tonesExpanded"), true));
}

} // namespace
