#include "Extensions/FileManagerStorage.h"
#include "Modules/Graphics/Ruler/RulerStateStore.h"
#include "Platform/AtomicFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <limits>

using namespace testing_support;

namespace {

const QUuid fixedID = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000AB"));

class RulerStateStoreTest : public ::testing::Test
{
protected:
    QString windowID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    RulerStateStore store{windowID};
};

TEST_F(RulerStateStoreTest, FilesAreNamedByTheWindow)
{
    EXPECT_EQ(store.storedAnnotationsURL(), FileManager::storageURL(QStringLiteral("rulerAnnotations.") + windowID + QStringLiteral(".json")));
    EXPECT_TRUE(store.storedViewportURL().endsWith(QStringLiteral("/rulerViewport.") + windowID + QStringLiteral(".json")));
    EXPECT_TRUE(store.storedImageURL().endsWith(QStringLiteral("/rulerImage.") + windowID + QStringLiteral(".png")));
}

TEST_F(RulerStateStoreTest, WritesCompactOrderedFilesAndReadsThemBack)
{
    const RulerAnnotations list{
        {DistanceMeasurement{fixedID, {1, 2}, {3.25, 4}, RulerColor::teal}},
        {AngleMeasurement{QUuid::createUuid(), {0, 0}, {5, 5}, {10, 0}, RulerColor::black}},
    };
    EXPECT_EQ(RulerStateStore::encodeAnnotations({}), QStringLiteral(R"({"schemaVersion":1,"annotations":[]})"));
    EXPECT_EQ(RulerStateStore::encodeAnnotations({list.front()}),
              QStringLiteral(R"({"schemaVersion":1,"annotations":[{"distance":{"_0":{"id":"00000000-0000-4000-8000-0000000000AB","start":[1,2],"end":[3.25,4],"color":"teal"}}}]})"));
    EXPECT_EQ(RulerStateStore::encodeViewport(RulerViewport::actualSize()),
              QStringLiteral(R"({"schemaVersion":1,"viewport":{"explicitScale":1,"lastFitScale":1,"pan":[0,0]}})"));

    EXPECT_FALSE(store.persistAnnotations(list));
    const RulerViewport viewport{std::nullopt, 0.42, QSizeF(-20, 10)};
    EXPECT_FALSE(store.persistViewport(viewport));
    const auto annotations = store.restoreAnnotations();
    EXPECT_FALSE(annotations.error);
    EXPECT_EQ(annotations.annotations, list);
    const auto restored = store.restoreViewport();
    EXPECT_FALSE(restored.error);
    EXPECT_EQ(restored.viewport, viewport);

    store.removeStoredAnnotations();
    store.removeStoredViewport();
    store.removeStoredViewport(); // already gone: no harm
    EXPECT_FALSE(QFile::exists(store.storedAnnotationsURL()));
    EXPECT_TRUE(store.restoreAnnotations().annotations.empty());
    EXPECT_FALSE(store.restoreAnnotations().error);
    EXPECT_EQ(store.restoreViewport().viewport, RulerViewport::actualSize());
}

struct BadFile
{
    const char *name;
    const char *annotations;
    const char *viewport;
};

TEST_F(RulerStateStoreTest, UnreadableFilesGiveTheDefaultsAndAMessageAndStay)
{
    const BadFile cases[] = {
        {"not JSON", "{{{", "nope"},
        {"no version", R"({"annotations":[]})", R"({"viewport":{"lastFitScale":1,"pan":[0,0]}})"},
        {"wrong shape", R"({"schemaVersion":1,"annotations":{}})", R"({"schemaVersion":1,"viewport":{"pan":[0,0]}})"},
        {"one bad element",
         R"({"schemaVersion":1,"annotations":[{"distance":{"_0":{"id":"00000000-0000-4000-8000-0000000000AB","start":[0,0],"end":[1,1]}}},{"angle":{}}]})",
         R"({"schemaVersion":1,"viewport":{"lastFitScale":"1","pan":[0,0]}})"},
    };
    for (const BadFile &c : cases) {
        ASSERT_TRUE(writeFile(store.storedAnnotationsURL(), c.annotations));
        ASSERT_TRUE(writeFile(store.storedViewportURL(), c.viewport));
        const auto annotations = store.restoreAnnotations();
        ASSERT_TRUE(annotations.error) << c.name;
        EXPECT_TRUE(annotations.error->startsWith(QStringLiteral("Failed to restore measurements: "))) << c.name;
        EXPECT_TRUE(annotations.annotations.empty()) << c.name;
        const auto viewport = store.restoreViewport();
        ASSERT_TRUE(viewport.error) << c.name;
        EXPECT_TRUE(viewport.error->startsWith(QStringLiteral("Failed to restore viewport: "))) << c.name;
        EXPECT_EQ(viewport.viewport, RulerViewport::actualSize()) << c.name;
        EXPECT_EQ(readFile(store.storedAnnotationsURL()), QByteArray(c.annotations)) << c.name;
    }
}

TEST_F(RulerStateStoreTest, AnyVersionAndExtraMembersAreAccepted)
{
    ASSERT_TRUE(writeFile(store.storedAnnotationsURL(),
                          R"({"annotations":[{"distance":{"_0":{"id":"00000000-0000-4000-8000-0000000000ab","start":[0,0],"end":[1,1]}}}],"extra":true,"schemaVersion":7})"));
    const auto restored = store.restoreAnnotations();
    EXPECT_FALSE(restored.error);
    ASSERT_EQ(restored.annotations.size(), 1u);
    EXPECT_EQ(restored.annotations.front().id(), fixedID);
}

TEST_F(RulerStateStoreTest, StoredScalesAreUsedAsRead)
{
    for (const char *scale : {"0", "-2", "1e300"}) {
        ASSERT_TRUE(writeFile(store.storedViewportURL(), QByteArray(R"({"schemaVersion":1,"viewport":{"explicitScale":)") + scale
                                                             + R"(,"lastFitScale":1,"pan":[0,0]}})"));
        const auto restored = store.restoreViewport();
        EXPECT_FALSE(restored.error) << scale;
        EXPECT_EQ(restored.viewport.explicitScale, QByteArray(scale).toDouble()) << scale;
    }
}

TEST_F(RulerStateStoreTest, EachWriteHoldsTheWholeListAsEncodedAfterAnyEdit)
{
    // The store reuses the text of measurements it wrote before: every kind of edit between two
    // writes must still give exactly the encoded list.
    RulerAnnotations list;
    for (int i = 0; i < 6; ++i)
        list.push_back({DistanceMeasurement{QUuid::createUuid(), {1.5 * i, 2}, {3, 4.25 * i}, RulerColor::blue}});
    list.push_back({AngleMeasurement{fixedID, {0, 0}, {5, 5}, {10, 0}, RulerColor::black}});
    const QUuid otherID = QUuid::createUuid();
    struct Edit
    {
        const char *what;
        std::function<void(RulerAnnotations &)> apply;
    };
    const Edit edits[] = {
        {"the first write", [](RulerAnnotations &) {}},
        {"the same list again", [](RulerAnnotations &) {}},
        {"an end moved", [](RulerAnnotations &l) { l[2].distance()->end = {7.125, 8}; }},
        {"a vertex moved", [](RulerAnnotations &l) { l.back().angle()->vertex = {6, 6}; }},
        {"a colour changed", [](RulerAnnotations &l) { l[0].distance()->color = RulerColor::white; }},
        {"the identifier changed", [&](RulerAnnotations &l) { l[1].distance()->id = otherID; }},
        {"a distance became an angle",
         [](RulerAnnotations &l) { l[3] = {AngleMeasurement{l[3].id(), {1, 1}, {2, 2}, {3, 1}, RulerColor::red}}; }},
        {"one deleted from the middle", [](RulerAnnotations &l) { l.erase(l.begin() + 2); }},
        {"one appended", [](RulerAnnotations &l) { l.push_back({DistanceMeasurement{fixedID, {0, 0}, {1, 1}, RulerColor::red}}); }},
        {"all gone", [](RulerAnnotations &l) { l.clear(); }},
        {"one again", [](RulerAnnotations &l) { l.push_back({DistanceMeasurement{fixedID, {9, 9}, {1, 1}, RulerColor::mint}}); }},
    };
    for (const Edit &edit : edits) {
        edit.apply(list);
        for (const auto flush : {RulerStateStore::Flush::skipped, RulerStateStore::Flush::toDisk}) {
            ASSERT_FALSE(store.persistAnnotations(list, flush)) << edit.what;
            EXPECT_EQ(readFile(store.storedAnnotationsURL()), RulerStateStore::encodeAnnotations(list)->toUtf8())
                << edit.what;
        }
    }
    // A list JSON cannot hold is refused after reused texts as before them.
    RulerAnnotations bad = list;
    bad.push_back({DistanceMeasurement{QUuid::createUuid(), {0, std::numeric_limits<double>::infinity()}, {1, 1}}});
    const QByteArray before = readFile(store.storedAnnotationsURL());
    EXPECT_TRUE(store.persistAnnotations(bad, RulerStateStore::Flush::skipped));
    EXPECT_EQ(readFile(store.storedAnnotationsURL()), before);
}

TEST_F(RulerStateStoreTest, AFailedWriteKeepsThePreviousFile)
{
    EXPECT_FALSE(store.persistAnnotations({}));
    const QByteArray before = readFile(store.storedAnnotationsURL());
    // JSON cannot hold a non-finite coordinate.
    const auto error = store.persistAnnotations(
        {{DistanceMeasurement{fixedID, {std::numeric_limits<double>::quiet_NaN(), 0}, {1, 1}, RulerColor::red}}});
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(QStringLiteral("Failed to store measurements: ")));
    EXPECT_EQ(readFile(store.storedAnnotationsURL()), before);

    // A full disk.
    AtomicFile::Testing::setWriteCall([](int, const void *, unsigned long) -> long {
        errno = ENOSPC;
        return -1;
    });
    const auto full = store.persistViewport(RulerViewport{2.0, 1, QSizeF(0, 0)});
    AtomicFile::Testing::setWriteCall(nullptr);
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->startsWith(QStringLiteral("Failed to store viewport: ")));
    EXPECT_FALSE(QFile::exists(store.storedViewportURL()));
}

} // namespace
