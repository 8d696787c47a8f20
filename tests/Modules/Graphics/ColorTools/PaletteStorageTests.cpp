#include "Modules/Graphics/ColorTools/PaletteModel.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PaletteStorageTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.path() + QStringLiteral("/defaults.json")};

    QJsonArray stored() const
    {
        return QJsonDocument::fromJson(defaults.data(PaletteStorage::storageKey).value_or("null"))
            .array();
    }
    QStringList hexes(const PaletteStorage &store, qsizetype palette = 0) const
    {
        QStringList list;
        for (const PaletteColor &c : store.palettes()[palette].colors)
            list.append(c.hex);
        return list;
    }
};

TEST_F(PaletteStorageTest, ANewStoreIsEmptyAndWritesNothingUntilItsFirstChange)
{
    PaletteStorage store(defaults);
    EXPECT_TRUE(store.palettes().isEmpty());
    EXPECT_FALSE(defaults.contains(PaletteStorage::storageKey));
    store.addPalette(QStringLiteral("A"));
    store.addPalette(QStringLiteral("B"));
    ASSERT_EQ(store.palettes().size(), 2);
    EXPECT_EQ(store.palettes()[0].name, QStringLiteral("B"));
    EXPECT_EQ(stored()[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("B"));
    const QString id = stored()[0].toObject()[QStringLiteral("id")].toString();
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(id.size(), 36);
}

TEST_F(PaletteStorageTest, StoredFormRoundTripsAndLeavesOutAbsentNames)
{
    {
        PaletteStorage store(defaults);
        store.addPalette(QStringLiteral("P"));
        const QUuid id = store.palettes()[0].id;
        store.addColor(PaletteColor {QStringLiteral("#1e90ff"), std::nullopt}, id);
        store.addColor(QStringLiteral("#FF0000"), id);
    }
    const QJsonObject first = stored()[0].toObject()[QStringLiteral("colors")].toArray()[0].toObject();
    EXPECT_FALSE(first.contains(QStringLiteral("name")));
    PaletteStorage again(defaults);
    ASSERT_EQ(again.palettes().size(), 1);
    EXPECT_EQ(hexes(again), (QStringList {"#1e90ff", "#FF0000"}));
    EXPECT_EQ(again.palettes()[0].colors[0].name, std::nullopt);
    EXPECT_EQ(again.palettes()[0].colors[1].name,
              PaletteColor::generatedName(QStringLiteral("#FF0000")));
}

TEST_F(PaletteStorageTest, ReadsPalettesWithoutIdentifiersAndColoursAsPlainTexts)
{
    defaults.set(PaletteStorage::storageKey,
                 QByteArray(R"([{"name":"Texts","colors":["#000000","teal"]}])"));
    PaletteStorage first(defaults);
    PaletteStorage second(defaults);
    ASSERT_EQ(first.palettes().size(), 1);
    EXPECT_NE(first.palettes()[0].id, second.palettes()[0].id);
    EXPECT_EQ(first.palettes()[0].colors[1].name, QStringLiteral("teal"));
    first.save();
    const QJsonObject color = stored()[0].toObject()[QStringLiteral("colors")].toArray()[1].toObject();
    EXPECT_EQ(color[QStringLiteral("hex")].toString(), QStringLiteral("teal"));
    EXPECT_EQ(color[QStringLiteral("name")].toString(), QStringLiteral("teal"));
}

TEST_F(PaletteStorageTest, OneUnreadablePaletteDoesNotWipeTheOthers)
{
    const QByteArray original(
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Kept","colors":[{"hex":"#112233"}]},)"
        R"({"colors":[]},)"
        R"({"id":"not-a-uuid","name":"Bad","colors":[]},)"
        R"({"name":"Mixed","colors":["#000000",{"hex":"#FFFFFF"}]},)"
        R"({"name":"Also kept","colors":[]}])");
    defaults.set(PaletteStorage::storageKey, original);
    PaletteStorage store(defaults);
    ASSERT_EQ(store.palettes().size(), 2);
    EXPECT_EQ(store.palettes()[0].name, QStringLiteral("Kept"));
    EXPECT_EQ(store.palettes()[1].name, QStringLiteral("Also kept"));
    // Nothing is written by loading; the first change keeps the original aside.
    EXPECT_EQ(defaults.data(PaletteStorage::storageKey), original);
    store.addPalette(QStringLiteral("New"));
    EXPECT_EQ(defaults.data(PaletteStorage::unreadableKey), original);
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(PaletteStorageTest, AValueThatIsNotAListIsKeptAsideBeforeItIsReplaced)
{
    defaults.set(PaletteStorage::storageKey, QByteArray("{broken"));
    PaletteStorage store(defaults);
    EXPECT_TRUE(store.palettes().isEmpty());
    store.addPalette(QStringLiteral("New"));
    EXPECT_EQ(defaults.data(PaletteStorage::unreadableKey), QByteArray("{broken"));
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(PaletteStorageTest, ColourOperationsMoveRenameUpdateAndRemove)
{
    PaletteStorage store(defaults);
    store.addPalette(QStringLiteral("P"));
    const QUuid id = store.palettes()[0].id;
    for (const char *hex : {"#AA0000", "#BB0000", "#CC0000", "#DD0000"})
        store.addColor(PaletteColor {QLatin1String(hex), QStringLiteral("n")}, id);
    store.moveColor(0, 2, id);
    EXPECT_EQ(hexes(store), (QStringList {"#BB0000", "#CC0000", "#AA0000", "#DD0000"}));
    store.moveColor(3, 1, id);
    EXPECT_EQ(hexes(store), (QStringList {"#BB0000", "#DD0000", "#CC0000", "#AA0000"}));

    store.renameColor(0, QStringLiteral("  Sky  "), id);
    EXPECT_EQ(store.palettes()[0].colors[0].name, QStringLiteral("Sky"));
    store.renameColor(0, QStringLiteral("   \n"), id);
    EXPECT_EQ(store.palettes()[0].colors[0].name, std::nullopt);
    store.renameColor(1, QStringLiteral("Brand"), id);
    store.updateColor(1, QStringLiteral("#00FF00"), id);
    EXPECT_EQ(store.palettes()[0].colors[1].name,
              PaletteColor::generatedName(QStringLiteral("#00FF00")));
    store.removeColor(3, id);
    EXPECT_EQ(store.palettes()[0].colors.size(), 3);
}

TEST_F(PaletteStorageTest, IndexesOutOfRangeAndUnknownPalettesChangeAndWriteNothing)
{
    PaletteStorage store(defaults);
    store.addPalette(QStringLiteral("P"));
    const QUuid id = store.palettes()[0].id;
    store.addColor(QStringLiteral("#000000"), id);
    const QByteArray before = defaults.data(PaletteStorage::storageKey).value();
    int changes = 0;
    QObject::connect(&store, &PaletteStorage::palettesChanged, [&] { ++changes; });
    for (qsizetype index : {qsizetype(-1), qsizetype(1), qsizetype(99)}) {
        store.updateColor(index, QStringLiteral("#FFFFFF"), id);
        store.renameColor(index, QStringLiteral("x"), id);
        store.removeColor(index, id);
        store.moveColor(index, 0, id);
        store.moveColor(0, index, id);
    }
    const QUuid other = QUuid::createUuid();
    store.addColor(QStringLiteral("#FFFFFF"), other);
    store.renamePalette(other, QStringLiteral("x"));
    store.updateColorWithIdentity(quint64(0), QStringLiteral("#FFFFFF"), id);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(defaults.data(PaletteStorage::storageKey), before);
    // Deleting an unknown palette still writes the list, unchanged.
    store.deletePalette(other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.palettes().size(), 1);
}

TEST_F(PaletteStorageTest, AColourFoundByIdentityFollowsItsMoves)
{
    PaletteStorage store(defaults);
    store.addPalette(QStringLiteral("P"));
    const QUuid id = store.palettes()[0].id;
    for (const char *hex : {"#AA0000", "#BB0000", "#CC0000"})
        store.addColor(QLatin1String(hex), id);
    const quint64 last = store.palettes()[0].colors[2].identity;
    store.removeColor(0, id);
    store.updateColorWithIdentity(last, QStringLiteral("#FF0000"), id);
    EXPECT_EQ(hexes(store), (QStringList {"#BB0000", "#FF0000"}));
    store.removeColor(1, id);
    store.updateColorWithIdentity(last, QStringLiteral("#00FF00"), id);
    EXPECT_EQ(hexes(store), (QStringList {"#BB0000"}));
}

TEST_F(PaletteStorageTest, DeletingAnIdentifierTwoPalettesShareRemovesBoth)
{
    PaletteStorage store(defaults);
    ColorPalette a;
    a.name = QStringLiteral("a");
    ColorPalette b = a;
    b.name = QStringLiteral("b");
    store.addPalette(a);
    store.addPalette(b);
    store.addPalette(QStringLiteral("c"));
    store.deletePalette(a.id);
    ASSERT_EQ(store.palettes().size(), 1);
    EXPECT_EQ(store.palettes()[0].name, QStringLiteral("c"));
}

TEST_F(PaletteStorageTest, SeedsTheDemonstrationPalettesOnceAndOnlyIntoAnEmptyStore)
{
    PaletteStorage store(defaults);
    store.seedDefaultPalettesIfNeeded();
    QStringList names;
    for (const ColorPalette &p : store.palettes())
        names.append(p.name);
    EXPECT_EQ(names, (QStringList {"Monochrome", "Forest Walk", "Ocean Breeze", "Warm Sunset"}));
    EXPECT_TRUE(defaults.boolValue(PaletteStorage::didSeedDefaultsKey));
    for (const ColorPalette &p : store.palettes())
        EXPECT_FALSE(p.colors.isEmpty());

    for (const ColorPalette &p : QList<ColorPalette>(store.palettes()))
        store.deletePalette(p.id);
    store.seedDefaultPalettesIfNeeded();
    EXPECT_TRUE(store.palettes().isEmpty());

    QTemporaryDir other;
    UserDefaults fresh(other.path() + QStringLiteral("/defaults.json"));
    PaletteStorage existing(fresh);
    existing.addPalette(QStringLiteral("Mine"));
    existing.seedDefaultPalettesIfNeeded();
    EXPECT_EQ(existing.palettes().size(), 1);
    EXPECT_TRUE(fresh.boolValue(PaletteStorage::didSeedDefaultsKey));
}

TEST(PaletteColorName, GeneratedNamesComeFromTheNameNotation)
{
    EXPECT_EQ(PaletteColor::generatedName(QStringLiteral("teal")), QStringLiteral("teal"));
    const QString named = PaletteColor::generatedName(QStringLiteral("#1E90FF"));
    EXPECT_FALSE(named.isEmpty());
    EXPECT_FALSE(named.startsWith(u'#'));
}

} // namespace
