// The shared list of IndexNow website profiles, each window's selection, and the sheet's edits.
#include "Modules/Network/IndexNow/IndexNowProfiles.h"

#include "Platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProfilesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("defaults.json"))};
    IndexNowProfiles profiles {QStringLiteral("W1"), defaults};

    QByteArray stored() const
    {
        return defaults.data(QStringLiteral("indexnow.profiles")).value_or(QByteArray());
    }
    QString selection() const
    {
        return defaults.string(QStringLiteral("indexnow.W1.selectedProfileID")).value_or(QString());
    }
    void add(const QString &name, const QString &sitemap, const QString &key = {})
    {
        profiles.presentAddProfileSheet();
        profiles.profileDraft().name = name;
        profiles.profileDraft().sitemapURL = sitemap;
        profiles.profileDraft().apiKey = key;
        profiles.saveProfileFromSheet();
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto &profile : profiles.profiles())
            list.append(profile.name);
        return list;
    }
};

TEST_F(ProfilesTest, AFreshInstallStartsWithOneStoredSelectedProfile)
{
    profiles.loadProfiles();
    ASSERT_EQ(profiles.profiles().size(), 1);
    const auto first = profiles.profiles().first();
    EXPECT_EQ(first.name, "Website Profile");
    EXPECT_TRUE(first.sitemapURL.isEmpty());
    EXPECT_TRUE(first.apiKey.isEmpty());
    EXPECT_EQ(decodeIndexNowProfiles(stored()), profiles.profiles());
    EXPECT_EQ(selection(), first.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(ProfilesTest, TheFirstProfileTakesOlderSettingsWindowFirst)
{
    defaults.setString(QStringLiteral("indexnow.W1.url"), QString());
    defaults.setString(QStringLiteral("indexnow.url"),
                       QStringLiteral("https://site.test/sitemap.xml"));
    defaults.setString(QStringLiteral("indexnow.W1.apiKey"), QStringLiteral("window-key"));
    defaults.setString(QStringLiteral("indexnow.apiKey"), QStringLiteral("global-key"));
    profiles.loadProfiles();
    ASSERT_EQ(profiles.profiles().size(), 1);
    EXPECT_EQ(profiles.profiles().first().sitemapURL, "https://site.test/sitemap.xml");
    EXPECT_EQ(profiles.profiles().first().apiKey, "window-key");
    EXPECT_TRUE(defaults.contains(QStringLiteral("indexnow.url"))); // older settings stay
}

TEST_F(ProfilesTest, StoredValuesDecodeOrAreLeftAlone)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        int count; // -1: undecodable
    };
    const Case cases[] = {
        {"empty array", "[]", 0},
        {"one profile, lower-case id, extra key",
         R"([{"apiKey":"k","sitemapURL":"https://s.test/x.xml","name":"S","id":"0f8fad5b-d9cb-469f-a165-70867728950e","x":1}])",
         1},
        {"missing key",
         R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"S","sitemapURL":""}])", -1},
        {"id not a UUID", R"([{"id":"abc","name":"S","sitemapURL":"","apiKey":""}])", -1},
        {"object", R"({"id":"x"})", -1},
        {"damaged", "[{", -1},
    };
    for (const Case &c : cases) {
        const auto decoded = decodeIndexNowProfiles(c.json);
        EXPECT_EQ(decoded ? int(decoded->size()) : -1, c.count) << c.name;

        defaults.set(QStringLiteral("indexnow.profiles"), c.json);
        defaults.setString(QStringLiteral("indexnow.W1.selectedProfileID"),
                           QStringLiteral("not-a-uuid"));
        profiles.loadProfiles();
        EXPECT_EQ(stored(), c.json) << c.name << ": loading writes nothing";
        EXPECT_EQ(profiles.profiles().size(), qMax(c.count, 0)) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(selection(),
                      profiles.profiles().first().id.toString(QUuid::WithoutBraces).toUpper());
        } else {
            EXPECT_EQ(selection(), QString()) << c.name;
        }
    }
}

TEST_F(ProfilesTest, TheDraftTrimsNameAndAddressButNotTheKey)
{
    profiles.loadProfiles();
    profiles.presentAddProfileSheet();
    EXPECT_EQ(profiles.profileSheetTitle(), "New Website Profile");
    IndexNowProfileDraft &draft = profiles.profileDraft();
    draft.name = QStringLiteral("   ");
    draft.sitemapURL = QStringLiteral("https://s.test/sitemap.xml");
    EXPECT_FALSE(draft.canSave());
    profiles.saveProfileFromSheet();
    EXPECT_TRUE(profiles.showProfileSheet());
    EXPECT_EQ(profiles.profiles().size(), 1);

    draft.name = QStringLiteral("  Blog \n");
    draft.sitemapURL = QStringLiteral("\thttps://s.test/sitemap.xml ");
    draft.apiKey = QString();
    EXPECT_TRUE(draft.canSave()); // an empty key is allowed
    draft.apiKey = QStringLiteral(" key ");
    profiles.saveProfileFromSheet();
    EXPECT_FALSE(profiles.showProfileSheet());
    ASSERT_EQ(profiles.profiles().size(), 2);
    const auto added = profiles.profiles().last();
    EXPECT_EQ(added.name, "Blog");
    EXPECT_EQ(added.sitemapURL, "https://s.test/sitemap.xml");
    EXPECT_EQ(added.apiKey, " key ");
    EXPECT_EQ(profiles.selectedProfile(), added); // adding selects
    EXPECT_EQ(decodeIndexNowProfiles(stored()), profiles.profiles());
}

TEST_F(ProfilesTest, EditingKeepsIdPositionAndSelection)
{
    profiles.loadProfiles();
    add(QStringLiteral("A"), QStringLiteral("https://a.test/s.xml"));
    add(QStringLiteral("B"), QStringLiteral("https://b.test/s.xml"));
    const QString selectedBefore = selection();
    const QUuid idBefore = profiles.profiles()[2].id;

    profiles.presentEditProfileSheet();
    EXPECT_EQ(profiles.profileSheetTitle(), "Edit Website Profile");
    EXPECT_EQ(profiles.profileDraft().name, "B");
    profiles.profileDraft().name = QStringLiteral("B2");
    profiles.saveProfileFromSheet();
    EXPECT_EQ(names(), (QStringList {"Website Profile", "A", "B2"}));
    EXPECT_EQ(profiles.profiles()[2].id, idBefore);
    EXPECT_EQ(selection(), selectedBefore);

    // An edit whose selection names no profile leaves the sheet open and changes nothing.
    profiles.presentEditProfileSheet();
    defaults.setString(QStringLiteral("indexnow.W1.selectedProfileID"),
                       QUuid::createUuid().toString(QUuid::WithoutBraces));
    profiles.profileDraft().name = QStringLiteral("lost");
    profiles.saveProfileFromSheet();
    EXPECT_TRUE(profiles.showProfileSheet());
    EXPECT_EQ(names(), (QStringList {"Website Profile", "A", "B2"}));
}

TEST_F(ProfilesTest, RemovingSelectsTheFirstRemainingAndTheLastLeavesAnEmptyList)
{
    profiles.loadProfiles();
    add(QStringLiteral("A"), QStringLiteral("https://a.test/s.xml"));
    add(QStringLiteral("B"), QStringLiteral("https://b.test/s.xml"));
    profiles.setSelectedProfileID(
        profiles.profiles()[1].id.toString(QUuid::WithoutBraces).toUpper());

    profiles.confirmProfileDeletion();
    EXPECT_TRUE(profiles.showDeleteProfileConfirmation());
    EXPECT_EQ(profiles.deleteProfileMessage(), "This will remove \"A\".");
    profiles.removeSelectedProfile();
    EXPECT_EQ(names(), (QStringList {"Website Profile", "B"}));
    EXPECT_EQ(profiles.selectedProfile()->name, "Website Profile");

    profiles.removeSelectedProfile();
    profiles.removeSelectedProfile();
    EXPECT_TRUE(profiles.profiles().isEmpty());
    EXPECT_EQ(stored(), "[]");
    EXPECT_EQ(selection(), QString());
    EXPECT_FALSE(profiles.hasSelectedProfile());
    profiles.confirmProfileDeletion();
    profiles.dismissDeleteProfileConfirmation();
    EXPECT_FALSE(profiles.showDeleteProfileConfirmation());
}

TEST_F(ProfilesTest, WindowsShareTheListButNotTheSelection)
{
    profiles.loadProfiles();
    add(QStringLiteral("A"), QStringLiteral("https://a.test/s.xml"));
    IndexNowProfiles other(QStringLiteral("W2"), defaults);
    other.loadProfiles();
    EXPECT_EQ(other.profiles(), profiles.profiles());
    EXPECT_EQ(other.selectedProfile()->name, "Website Profile");
    EXPECT_EQ(profiles.selectedProfile()->name, "A");
}

} // namespace
