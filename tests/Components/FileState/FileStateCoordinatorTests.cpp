#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"

#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;

// ---- The unsaved-changes question ----

enum class Answer { Discard, Cancel, SaveSucceeds, SaveFails, SaveNeverCompletes };

struct UnsavedCase
{
    std::string name;
    Answer answer;
    int expectedRuns;
};

void PrintTo(const UnsavedCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class UnsavedChangesAnswers : public ::testing::TestWithParam<UnsavedCase>
{
};

TEST_P(UnsavedChangesAnswers, DecideWhetherTheWaitingActionRuns)
{
    const UnsavedCase &testCase = GetParam();
    UnsavedChangesCoordinator coordinator;
    int runs = 0;
    coordinator.request(true, [&] { ++runs; });
    ASSERT_TRUE(coordinator.isPresented());
    ASSERT_EQ(runs, 0);

    std::function<void(bool)> completion;
    const auto saveRoutine = [&](std::function<void(bool)> done) { completion = std::move(done); };
    switch (testCase.answer) {
    case Answer::Discard:
        coordinator.discardChanges();
        break;
    case Answer::Cancel:
        coordinator.cancel();
        break;
    case Answer::SaveSucceeds:
    case Answer::SaveFails:
    case Answer::SaveNeverCompletes:
        coordinator.save(saveRoutine);
        EXPECT_FALSE(coordinator.isPresented());
        EXPECT_TRUE(coordinator.hasPendingAction()) << "kept while saving";
        EXPECT_EQ(runs, 0) << "never before the save completes";
        if (testCase.answer != Answer::SaveNeverCompletes) {
            completion(testCase.answer == Answer::SaveSucceeds);
            completion(true); // a second completion changes nothing
        }
        break;
    }
    EXPECT_FALSE(coordinator.isPresented());
    EXPECT_EQ(runs, testCase.expectedRuns);
    EXPECT_EQ(coordinator.hasPendingAction(), testCase.answer == Answer::SaveNeverCompletes);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsavedChangesAnswers,
                         ::testing::Values(UnsavedCase {"Discard", Answer::Discard, 1},
                                           UnsavedCase {"Cancel", Answer::Cancel, 0},
                                           UnsavedCase {"SaveSucceeds", Answer::SaveSucceeds, 1},
                                           UnsavedCase {"SaveFails", Answer::SaveFails, 0},
                                           UnsavedCase {"SaveNeverCompletes",
                                                        Answer::SaveNeverCompletes, 0}),
                         [](const auto &info) { return info.param.name; });

TEST(UnsavedChangesCoordinator, ACleanDocumentRunsTheActionBeforeRequestReturns)
{
    UnsavedChangesCoordinator coordinator;
    int notifications = 0;
    QObject::connect(&coordinator, &UnsavedChangesCoordinator::isPresentedChanged,
                     [&] { ++notifications; });
    int runs = 0;
    coordinator.request(false, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(coordinator.isPresented());
    EXPECT_FALSE(coordinator.hasPendingAction());
    EXPECT_EQ(notifications, 0);
}

TEST(UnsavedChangesCoordinator, ASecondRequestReplacesTheFirstAction)
{
    UnsavedChangesCoordinator coordinator;
    int notifications = 0;
    QObject::connect(&coordinator, &UnsavedChangesCoordinator::isPresentedChanged,
                     [&] { ++notifications; });
    std::vector<int> ran;
    coordinator.request(true, [&] { ran.push_back(1); });
    coordinator.request(true, [&] { ran.push_back(2); });
    EXPECT_EQ(notifications, 1) << "raising an already raised question notifies nobody";
    coordinator.discardChanges();
    EXPECT_EQ(ran, std::vector<int> {2});
}

TEST(UnsavedChangesCoordinator, ASaveCompletionClearsOnlyTheActionItWasStartedFor)
{
    UnsavedChangesCoordinator coordinator;
    std::vector<int> ran;
    std::function<void(bool)> completion;
    coordinator.request(true, [&] { ran.push_back(1); });
    coordinator.save([&](std::function<void(bool)> done) { completion = std::move(done); });

    // While the first save is still running, another replacing action is asked for.
    coordinator.request(true, [&] { ran.push_back(2); });
    ASSERT_TRUE(coordinator.isPresented());
    completion(true);
    EXPECT_EQ(ran, std::vector<int> {1}) << "the saved action runs";
    EXPECT_TRUE(coordinator.hasPendingAction()) << "the newer action survives";
    EXPECT_TRUE(coordinator.isPresented()) << "and its question stays up";

    coordinator.discardChanges();
    EXPECT_EQ(ran, (std::vector<int> {1, 2}));
}

TEST(UnsavedChangesCoordinator, TheActionRunsAfterTheCoordinatorIsGone)
{
    auto coordinator = std::make_unique<UnsavedChangesCoordinator>();
    int runs = 0;
    std::function<void(bool)> completion;
    coordinator->request(true, [&] { ++runs; });
    coordinator->save([&](std::function<void(bool)> done) { completion = std::move(done); });
    coordinator.reset();
    completion(true);
    EXPECT_EQ(runs, 1);
}

// ---- The save-conflict question ----

enum class Choice { Overwrite, Reload, Cancel };

struct ConflictCase
{
    std::string name;
    Choice choice;
    std::string expectedRun;
};

void PrintTo(const ConflictCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SaveConflictAnswers : public ::testing::TestWithParam<ConflictCase>
{
};

TEST_P(SaveConflictAnswers, RunOnlyTheChosenActionAfterClearing)
{
    const ConflictCase &testCase = GetParam();
    ExternalSaveConflictCoordinator coordinator;
    std::string ran;
    bool clearedBeforeRunning = false;
    const auto action = [&](const char *name) {
        return [&, name] {
            ran += name;
            clearedBeforeRunning = !coordinator.isPresented() && !coordinator.hasActions();
        };
    };
    coordinator.present(action("overwrite"), action("reload"), action("cancel"));
    EXPECT_FALSE(coordinator.isPresented()) << "raised on a later turn, not inside present";
    ASSERT_TRUE(waitUntil([&] { return coordinator.isPresented(); }, 1000));

    switch (testCase.choice) {
    case Choice::Overwrite:
        coordinator.overwrite();
        break;
    case Choice::Reload:
        coordinator.reload();
        break;
    case Choice::Cancel:
        coordinator.cancel();
        break;
    }
    EXPECT_EQ(ran, testCase.expectedRun);
    EXPECT_TRUE(clearedBeforeRunning);
    EXPECT_FALSE(coordinator.isPresented());
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveConflictAnswers,
                         ::testing::Values(ConflictCase {"Overwrite", Choice::Overwrite,
                                                         "overwrite"},
                                           ConflictCase {"Reload", Choice::Reload, "reload"},
                                           ConflictCase {"Cancel", Choice::Cancel, "cancel"}),
                         [](const auto &info) { return info.param.name; });

TEST(ExternalSaveConflictCoordinator, ASecondPresentReplacesTheFirstActions)
{
    ExternalSaveConflictCoordinator coordinator;
    std::string ran;
    coordinator.present([&] { ran += "o1"; }, [&] { ran += "r1"; }, [&] { ran += "c1"; });
    coordinator.present([&] { ran += "o2"; }, [&] { ran += "r2"; }, [&] { ran += "c2"; });
    ASSERT_TRUE(waitUntil([&] { return coordinator.isPresented(); }, 1000));
    coordinator.overwrite();
    EXPECT_EQ(ran, "o2");
}

TEST(ExternalSaveConflictCoordinator, AnOverwriteThatPresentsAgainRaisesAFreshQuestion)
{
    ExternalSaveConflictCoordinator coordinator;
    int secondOverwrites = 0;
    coordinator.present([&] { coordinator.present([&] { ++secondOverwrites; }, [] {}, [] {}); },
                        [] {}, [] {});
    ASSERT_TRUE(waitUntil([&] { return coordinator.isPresented(); }, 1000));
    coordinator.overwrite();
    EXPECT_FALSE(coordinator.isPresented());
    EXPECT_TRUE(coordinator.hasActions());
    ASSERT_TRUE(waitUntil([&] { return coordinator.isPresented(); }, 1000));
    coordinator.overwrite();
    EXPECT_EQ(secondOverwrites, 1);
}

TEST(ExternalSaveConflictCoordinator, AQuestionAnsweredBeforeItsTurnIsNotRaisedEmpty)
{
    ExternalSaveConflictCoordinator coordinator;
    coordinator.present([] {}, [] {}, [] {});
    coordinator.cancel();
    spinEventLoop(20);
    EXPECT_FALSE(coordinator.isPresented());
}

TEST(ExternalSaveConflictCoordinator, AReleasedCoordinatorRaisesNothingAndRunsNothing)
{
    auto coordinator = std::make_unique<ExternalSaveConflictCoordinator>();
    bool ran = false;
    coordinator->present([&] { ran = true; }, [&] { ran = true; }, [&] { ran = true; });
    coordinator.reset();
    spinEventLoop(20);
    EXPECT_FALSE(ran);
}

// ---- The two together, as a tool's save routine combines them ----

struct CombinedCase
{
    std::string name;
    Choice choice;
    bool writeSucceeds;
    bool actionRuns;
};

void PrintTo(const CombinedCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SaveThroughConflict : public ::testing::TestWithParam<CombinedCase>
{
};

TEST_P(SaveThroughConflict, RunsTheWaitingActionOnlyAfterASuccessfulOverwrite)
{
    const CombinedCase &testCase = GetParam();
    UnsavedChangesCoordinator unsaved;
    ExternalSaveConflictCoordinator conflict;
    int actionRuns = 0;
    std::string log;
    const auto saveRoutine = [&](std::function<void(bool)> completion) {
        // The monitor said the file changed on disk: ask instead of writing.
        conflict.present(
            [&, completion] {
                log += "write;";
                completion(testCase.writeSucceeds);
            },
            [&, completion] {
                log += "load;";
                completion(false);
            },
            [completion] { completion(false); });
    };

    unsaved.request(true, [&] { ++actionRuns; });
    unsaved.save(saveRoutine);
    ASSERT_TRUE(waitUntil([&] { return conflict.isPresented(); }, 1000));
    switch (testCase.choice) {
    case Choice::Overwrite:
        conflict.overwrite();
        break;
    case Choice::Reload:
        conflict.reload();
        break;
    case Choice::Cancel:
        conflict.cancel();
        break;
    }
    EXPECT_EQ(actionRuns, testCase.actionRuns ? 1 : 0) << log;
    EXPECT_FALSE(unsaved.hasPendingAction());
    EXPECT_FALSE(unsaved.isPresented());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveThroughConflict,
    ::testing::Values(CombinedCase {"OverwriteWritten", Choice::Overwrite, true, true},
                      CombinedCase {"OverwriteFailed", Choice::Overwrite, false, false},
                      CombinedCase {"Reload", Choice::Reload, true, false},
                      CombinedCase {"Cancel", Choice::Cancel, true, false}),
    [](const auto &info) { return info.param.name; });

} // namespace
