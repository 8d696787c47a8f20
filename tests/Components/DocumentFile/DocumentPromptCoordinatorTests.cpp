#include "Components/DocumentFile/ExternalSaveConflictCoordinator.h"
#include "Components/DocumentFile/UnsavedChangesCoordinator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::spinEventLoop;

TEST(UnsavedChangesCoordinator, ACleanDocumentRunsTheActionAtOnce)
{
    UnsavedChangesCoordinator coordinator;
    int runs = 0;
    coordinator.request(false, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(coordinator.isPresented());
}

TEST(UnsavedChangesCoordinator, ADirtyDocumentAsksAndTheLastRequestWins)
{
    UnsavedChangesCoordinator coordinator;
    int first = 0;
    int second = 0;
    coordinator.request(true, [&] { ++first; });
    EXPECT_TRUE(coordinator.isPresented());
    coordinator.request(true, [&] { ++second; });
    coordinator.discardChanges();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(coordinator.isPresented());
    EXPECT_FALSE(coordinator.hasPendingAction());
}

TEST(UnsavedChangesCoordinator, CancelDropsTheAction)
{
    UnsavedChangesCoordinator coordinator;
    int runs = 0;
    coordinator.request(true, [&] { ++runs; });
    coordinator.cancel();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(coordinator.isPresented());
    EXPECT_FALSE(coordinator.hasPendingAction());
}

TEST(UnsavedChangesCoordinator, SaveRunsTheActionOnlyAfterASuccessfulSave)
{
    for (const bool saved : {true, false}) {
        UnsavedChangesCoordinator coordinator;
        int runs = 0;
        std::function<void(bool)> completion;
        coordinator.request(true, [&] { ++runs; });
        coordinator.save([&](std::function<void(bool)> done) { completion = std::move(done); });
        EXPECT_FALSE(coordinator.isPresented());
        EXPECT_EQ(runs, 0) << "nothing runs before the save completes";
        ASSERT_TRUE(completion);
        completion(saved);
        EXPECT_EQ(runs, saved ? 1 : 0);
        EXPECT_FALSE(coordinator.hasPendingAction());
    }
}

TEST(UnsavedChangesCoordinator, ASaveCompletingLateKeepsANewerRequest)
{
    UnsavedChangesCoordinator coordinator;
    int first = 0;
    int second = 0;
    std::function<void(bool)> completion;
    coordinator.request(true, [&] { ++first; });
    coordinator.save([&](std::function<void(bool)> done) { completion = std::move(done); });
    coordinator.request(true, [&] { ++second; });
    completion(true);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(coordinator.hasPendingAction()) << "the newer action still waits for its answer";
    coordinator.discardChanges();
    EXPECT_EQ(second, 1);
}

TEST(UnsavedChangesCoordinator, AnActionRunsEvenWhenTheCoordinatorIsGone)
{
    int runs = 0;
    std::function<void(bool)> completion;
    {
        UnsavedChangesCoordinator coordinator;
        coordinator.request(true, [&] { ++runs; });
        coordinator.save([&](std::function<void(bool)> done) { completion = std::move(done); });
    }
    completion(true);
    EXPECT_EQ(runs, 1);
}

TEST(ExternalSaveConflictCoordinator, PresentsOnALaterTurn)
{
    ExternalSaveConflictCoordinator coordinator;
    coordinator.present([] {}, [] {}, [] {});
    EXPECT_FALSE(coordinator.isPresented());
    spinEventLoop(10);
    EXPECT_TRUE(coordinator.isPresented());
}

TEST(ExternalSaveConflictCoordinator, RunsOnlyTheChosenActionAfterClearing)
{
    enum Choice { Overwrite, Reload, Cancel };
    for (const Choice choice : {Overwrite, Reload, Cancel}) {
        ExternalSaveConflictCoordinator coordinator;
        QList<int> ran;
        bool clearedBeforeRunning = false;
        auto action = [&](int which) {
            return [&, which] {
                ran.append(which);
                clearedBeforeRunning = !coordinator.hasActions() && !coordinator.isPresented();
            };
        };
        coordinator.present(action(Overwrite), action(Reload), action(Cancel));
        spinEventLoop(10);
        switch (choice) {
        case Overwrite: coordinator.overwrite(); break;
        case Reload: coordinator.reload(); break;
        case Cancel: coordinator.cancel(); break;
        }
        EXPECT_EQ(ran, QList<int>{choice});
        EXPECT_TRUE(clearedBeforeRunning);
    }
}

TEST(ExternalSaveConflictCoordinator, ASecondPresentReplacesTheFirstActions)
{
    ExternalSaveConflictCoordinator coordinator;
    int first = 0;
    int second = 0;
    coordinator.present([&] { ++first; }, [] {}, [] {});
    coordinator.present([&] { ++second; }, [] {}, [] {});
    spinEventLoop(10);
    coordinator.overwrite();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(ExternalSaveConflictCoordinator, AnOverwriteMayPresentAgain)
{
    ExternalSaveConflictCoordinator coordinator;
    int reloads = 0;
    coordinator.present([&] { coordinator.present([] {}, [&] { ++reloads; }, [] {}); }, [] {}, [] {});
    spinEventLoop(10);
    coordinator.overwrite();
    spinEventLoop(10);
    EXPECT_TRUE(coordinator.isPresented());
    coordinator.reload();
    EXPECT_EQ(reloads, 1);
}

} // namespace
