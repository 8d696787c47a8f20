#include "Components/IconButton.h"
#include "Modules/Dashboard/DashboardModuleCard.h"
#include "Modules/Dashboard/DashboardView.h"
#include "Modules/Dashboard/RateAppSheet.h"
#include "Modules/Dashboard/ReviewSubmitter.h"
#include "Modules/ModuleFavoritesStore.h"
#include "Navigation/ModuleSelection.h"
#include "Platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>


using testing_support::LogCapture;
using testing_support::spinEventLoop;
using testing_support::StdoutCapture;
using testing_support::waitUntil;

namespace {

class DashboardTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("d.json"))};
    ModuleFavoritesStore favorites {defaults};
    ModuleSelection selection;

    // The sections below the first screen are built right after the first paint.
    static bool allCardsBuilt(DashboardView &view)
    {
        return waitUntil([&] {
            const auto cards = view.findChildren<DashboardModuleCard *>();
            return cards.size() == 35 && std::all_of(cards.begin(), cards.end(), [](QWidget *c) {
                       return c->isVisible();
                   });
        });
    }

    DashboardModuleCard *card(DashboardView &view, Module module)
    {
        for (DashboardModuleCard *c : view.findChildren<DashboardModuleCard *>()) {
            if (c->module() == module && c->isVisible())
                return c;
        }
        return nullptr;
    }
};

// Holds each submission until the test answers it.
class HeldSubmitter final : public ReviewSubmitter
{
public:
    struct Call
    {
        int rating;
        QString name;
        QString review;
        Completion completion;
    };
    std::vector<Call> calls;
    void submitReview(int rating, const QString &name, const QString &review,
                      Completion completion) override
    {
        calls.push_back({rating, name, review, std::move(completion)});
    }
};

} // namespace

TEST_F(DashboardTest, GreetsWithTheVersionAndListsEveryGroupWithTools)
{
    DashboardView view(&selection, &favorites);
    view.show();
    EXPECT_EQ(view.titleText(),
              QStringLiteral("Welcome to Brindlex v") + QStringLiteral(BRINDLEX_VERSION));
    EXPECT_EQ(DashboardView::appVersion(std::nullopt), QStringLiteral("Unknown"));
    EXPECT_EQ(view.sectionTitles(),
              (QStringList {"Data Tools", "Text Tools", "Network Tools", "Generators",
                            "Graphics Tools"}));
    EXPECT_TRUE(allCardsBuilt(view));
    QStringList links;
    for (IconButton *b : view.findChildren<IconButton *>(QStringLiteral("dashboardLink")))
        links << b->text();
    EXPECT_EQ(links,
              (QStringList {"Changelog", "Community & Feedback", "Docs", "Support", "Rate App"}));
    EXPECT_FALSE(DashboardView::openURL(QStringLiteral("not a url")));
}

TEST_F(DashboardTest, StarsMoveCardsIntoFavoritesAndBack)
{
    DashboardView view(&selection, &favorites);
    view.show();
    ASSERT_TRUE(allCardsBuilt(view));
    DashboardModuleCard *hasher = card(view, Module::hasher);
    ASSERT_TRUE(hasher);
    EXPECT_EQ(hasher->starButton()->toolTip(), QStringLiteral("Add to Favorites"));
    EXPECT_EQ(hasher->starButton()->accessibleName(), QStringLiteral("Add Hasher to Favorites"));
    hasher->starButton()->click();
    EXPECT_EQ(selection.selectedModule(), Module::dashboard) << "the star does not select";
    spinEventLoop(10);
    EXPECT_EQ(view.sectionTitles().first(), QStringLiteral("Favorites"));
    DashboardModuleCard *starred = card(view, Module::hasher);
    ASSERT_TRUE(starred);
    EXPECT_TRUE(starred->isFavorite());
    EXPECT_EQ(starred->starButton()->toolTip(), QStringLiteral("Remove from Favorites"));
    EXPECT_EQ(starred->starButton()->accessibleName(),
              QStringLiteral("Remove Hasher from Favorites"));

    favorites.add(Module::dataGenerator);
    favorites.add(Module::passwordGenerator);
    EXPECT_FALSE(view.sectionTitles().contains(QStringLiteral("Generators")));
    favorites.remove(Module::hasher);
    favorites.remove(Module::dataGenerator);
    favorites.remove(Module::passwordGenerator);
    EXPECT_EQ(view.sectionTitles(),
              (QStringList {"Data Tools", "Text Tools", "Network Tools", "Generators",
                            "Graphics Tools"}));
}

TEST_F(DashboardTest, ClickingACardSelectsItsTool)
{
    DashboardView view(&selection, &favorites);
    view.resize(900, 700);
    view.show();
    DashboardModuleCard *json = card(view, Module::json);
    ASSERT_TRUE(json);
    QTest::mouseClick(json, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(selection.selectedModule(), Module::json);
}

TEST_F(DashboardTest, CardsLineUpInAdaptiveColumns)
{
    DashboardView view(&selection, &favorites);
    view.resize(1100, 800);
    view.show();
    spinEventLoop(20);
    DashboardModuleCard *a = card(view, Module::appBundleInspector);
    DashboardModuleCard *b = card(view, Module::converter);
    ASSERT_TRUE(a && b);
    EXPECT_GE(a->width(), 250);
    EXPECT_EQ(a->y(), b->y()) << "two cards side by side";
    EXPECT_EQ(a->height(), b->height()) << "cards of a row are equally tall";
    EXPECT_LE(a->parentWidget()->width(), 800);
    view.resize(520, 800);
    spinEventLoop(20);
    EXPECT_NE(card(view, Module::appBundleInspector)->y(), card(view, Module::converter)->y())
        << "one column";
}

TEST_F(DashboardTest, TheRatingSheetStartsWithFiveStars)
{
    HeldSubmitter submitter;
    RateAppSheet sheet(submitter);
    EXPECT_EQ(sheet.rating(), 5);
    EXPECT_TRUE(sheet.nameField()->text().isEmpty());
    EXPECT_TRUE(sheet.reviewField()->text().isEmpty());
    EXPECT_EQ(sheet.nameField()->placeholderText(), QStringLiteral("optional"));
    EXPECT_EQ(sheet.size(), QSize(420, 360));
    sheet.stars()[1]->click();
    EXPECT_EQ(sheet.rating(), 2);
    int filled = 0;
    for (IconButton *star : sheet.stars())
        filled += star->property("filled").toBool() ? 1 : 0;
    EXPECT_EQ(filled, 2);
}

TEST_F(DashboardTest, ASuccessfulRatingClosesTheSheet)
{
    HeldSubmitter submitter;
    RateAppSheet sheet(submitter);
    sheet.show();
    sheet.stars()[3]->click();
    sheet.submitButton()->click();
    ASSERT_EQ(submitter.calls.size(), 1u);
    EXPECT_EQ(submitter.calls[0].rating, 4);
    EXPECT_EQ(submitter.calls[0].name, QString()) << "empty fields are sent as empty strings";
    EXPECT_TRUE(sheet.isSubmitting());
    EXPECT_FALSE(sheet.nameField()->isEnabled());
    EXPECT_FALSE(sheet.cancelButton()->isEnabled());
    EXPECT_FALSE(sheet.submitButton()->isEnabled());
    sheet.submitButton()->click();
    EXPECT_EQ(submitter.calls.size(), 1u) << "no second submission while one runs";
    submitter.calls[0].completion(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(DashboardTest, AFailedRatingSaysSoAndStaysOpen)
{
    HeldSubmitter submitter;
    RateAppSheet sheet(submitter);
    sheet.show();
    sheet.nameField()->setText(QStringLiteral("Ada"));
    sheet.reviewField()->setText(QStringLiteral("Great"));
    sheet.submitButton()->click();
    ASSERT_EQ(submitter.calls.size(), 1u);
    EXPECT_EQ(submitter.calls[0].review, QStringLiteral("Great"));
    StdoutCapture capture;
    LogCapture log;
    submitter.calls[0].completion(QStringLiteral("HTTP 503: busy"));
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSubmitting(); }));
    EXPECT_EQ(capture.text(), "") << "diagnostics never go to standard output";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Failed to submit review: HTTP 503: busy")));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.errorText().contains(QStringLiteral("HTTP 503: busy")));
    EXPECT_TRUE(sheet.submitButton()->isEnabled()) << "the user can try again";
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Ada")) << "nothing typed is lost";
}

TEST_F(DashboardTest, WithoutAReviewServiceSubmittingFailsClearly)
{
    RateAppSheet sheet(ReviewSubmitter::shared());
    sheet.show();
    LogCapture log;
    sheet.submit();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSubmitting(); }));
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("Failed to submit review: ")));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.errorText().isEmpty());
}

TEST_F(DashboardTest, ALateAnswerAfterClosingIsHarmless)
{
    HeldSubmitter submitter;
    auto *sheet = new RateAppSheet(submitter);
    sheet->show();
    sheet->submit();
    delete sheet;
    submitter.calls[0].completion(std::nullopt);
    spinEventLoop(10);
    SUCCEED();
}
