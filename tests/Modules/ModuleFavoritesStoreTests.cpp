#include "Modules/ModuleFavoritesStore.h"
#include "Platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Favorites : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("defaults.json"))};

    [[nodiscard]] QVariant stored() const
    {
        return defaults.object(ModuleFavoritesStore::favoritesKey).value_or(QVariant());
    }
};

QVariant strings(std::initializer_list<const char *> items)
{
    QVariantList list;
    for (const char *item : items)
        list << QString::fromLatin1(item);
    return list;
}

} // namespace

TEST_F(Favorites, ConstructionKeepsOnlyValidToolsAndWritesNothing)
{
    defaults.set(ModuleFavoritesStore::favoritesKey,
                 strings({"json-editor", "dashboard", "no-such-tool"}));
    ModuleFavoritesStore store(defaults);
    EXPECT_EQ(store.favoriteIDs(), QSet<QString> {QStringLiteral("json-editor")});
    EXPECT_EQ(stored(), strings({"json-editor", "dashboard", "no-such-tool"}));

    store.add(Module::hasher);
    EXPECT_EQ(stored(), strings({"hasher", "json-editor"}));
}

TEST_F(Favorites, AStoredValueOfAnotherShapeReadsAsEmpty)
{
    for (const QVariant &value :
         {QVariant(QStringLiteral("json-editor")), QVariant(qint64(3)),
          QVariant(QVariantList {qint64(1), QStringLiteral("json-editor")})}) {
        defaults.set(ModuleFavoritesStore::favoritesKey, value);
        ModuleFavoritesStore store(defaults);
        EXPECT_TRUE(store.favoriteIDs().isEmpty()) << value.toString().toStdString();
    }
}

TEST_F(Favorites, ListsInDeclarationOrderAndStoresSorted)
{
    ModuleFavoritesStore store(defaults);
    store.add(Module::hasher);
    store.add(Module::json);
    EXPECT_EQ(store.favoriteModules(), (std::vector<Module> {Module::json, Module::hasher}));
    EXPECT_EQ(stored(), strings({"hasher", "json-editor"}));
    EXPECT_EQ(store.modules(ModuleGroup::generators),
              (std::vector<Module> {Module::dataGenerator, Module::passwordGenerator}));
    for (ModuleGroup empty :
         {ModuleGroup::general, ModuleGroup::converters, ModuleGroup::encodingTools})
        EXPECT_TRUE(store.modules(empty).empty());
    EXPECT_EQ(store.modules(ModuleGroup::data).size(), 10u)
        << "the JSON editor moved to the favourites";
}

TEST_F(Favorites, AddRemoveAndToggle)
{
    ModuleFavoritesStore store(defaults);
    QSignalSpy changed(&store, &ModuleFavoritesStore::favoriteIDsChanged);

    store.add(Module::dashboard);
    EXPECT_FALSE(defaults.contains(ModuleFavoritesStore::favoritesKey))
        << "the dashboard is never stored";
    EXPECT_EQ(changed.count(), 0);

    store.add(Module::ruler);
    store.add(Module::ruler);
    EXPECT_EQ(store.favoriteIDs().size(), 1);
    EXPECT_TRUE(store.contains(Module::ruler));

    store.remove(Module::hasher); // not a member: rewrites the unchanged set
    EXPECT_EQ(stored(), strings({"ruler"}));

    store.toggle(Module::ruler);
    EXPECT_FALSE(store.contains(Module::ruler));
    EXPECT_EQ(stored(), QVariant(QVariantList {}));
    store.toggle(Module::whois);
    EXPECT_TRUE(store.contains(Module::whois));
    EXPECT_EQ(changed.count(), 5);

    ModuleFavoritesStore reopened(defaults);
    EXPECT_EQ(reopened.favoriteModules(), std::vector<Module> {Module::whois});
}
