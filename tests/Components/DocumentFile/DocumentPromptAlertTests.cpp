#include "Components/DocumentFile/DocumentAlertDialog.h"
#include "Components/DocumentFile/ExternalSaveConflictAlertModifier.h"
#include "Components/DocumentFile/UnsavedChangesAlertModifier.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using testing_support::waitUntil;

TEST(UnsavedChangesAlert, AsksWithTheTextsAndButtonsInOrder)
{
    QWidget host;
    host.show();
    UnsavedChangesCoordinator coordinator;
    int saves = 0;
    int runs = 0;
    std::function<void(bool)> completion;
    UnsavedChangesAlertModifier *modifier = confirmUnsavedChanges(&host, &coordinator, [&](auto done) {
        ++saves;
        completion = std::move(done);
    });
    coordinator.request(true, [&] { ++runs; });
    ASSERT_TRUE(modifier->alert());
    DocumentAlertDialog *alert = modifier->alert();
    EXPECT_EQ(alert->title(), u"Save Changes?"_qs);
    EXPECT_EQ(alert->message(), u"The current document has unsaved changes."_qs);
    EXPECT_EQ(alert->buttonTexts(), (QStringList{u"Cancel"_qs, u"Discard Changes"_qs, u"Save"_qs}));
    // Laid out left to right in that order.
    const QList<QPushButton *> buttons = alert->buttons();
    EXPECT_LT(buttons[0]->mapTo(alert, QPoint()).x(), buttons[1]->mapTo(alert, QPoint()).x());
    EXPECT_LT(buttons[1]->mapTo(alert, QPoint()).x(), buttons[2]->mapTo(alert, QPoint()).x());

    ASSERT_TRUE(alert->clickButton(u"Save"_qs));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(coordinator.isPresented());
    completion(true);
    EXPECT_EQ(runs, 1);
}

TEST(UnsavedChangesAlert, DiscardRunsAndEscapeCancels)
{
    QWidget host;
    host.show();
    UnsavedChangesCoordinator coordinator;
    UnsavedChangesAlertModifier *modifier = confirmUnsavedChanges(&host, &coordinator, [](auto) {});
    int runs = 0;
    coordinator.request(true, [&] { ++runs; });
    ASSERT_TRUE(modifier->alert()->clickButton(u"Discard Changes"_qs));
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(waitUntil([&] { return modifier->alert() == nullptr; }));

    coordinator.request(true, [&] { ++runs; });
    ASSERT_TRUE(modifier->alert());
    QTest::keyClick(modifier->alert(), Qt::Key_Escape);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(coordinator.isPresented());
    EXPECT_FALSE(coordinator.hasPendingAction());
}

TEST(ExternalSaveConflictAlert, AsksWithTheTextsAndButtonsInOrder)
{
    QWidget host;
    host.show();
    ExternalSaveConflictCoordinator coordinator;
    ExternalSaveConflictAlertModifier *modifier = confirmExternalSaveConflict(&host, &coordinator);
    QStringList ran;
    coordinator.present([&] { ran << u"overwrite"_qs; }, [&] { ran << u"reload"_qs; }, [&] { ran << u"cancel"_qs; });
    EXPECT_EQ(modifier->alert(), nullptr) << "raised on a later turn";
    ASSERT_TRUE(waitUntil([&] { return modifier->alert() != nullptr; }));
    DocumentAlertDialog *alert = modifier->alert();
    EXPECT_EQ(alert->title(), u"File Modified Outside Brindlex"_qs);
    EXPECT_EQ(alert->message(),
              u"The file on disk contains newer changes. Reload it, overwrite it with the Brindlex version, or cancel."_qs);
    EXPECT_EQ(alert->buttonTexts(), (QStringList{u"Cancel"_qs, u"Reload"_qs, u"Overwrite"_qs}));
    ASSERT_TRUE(alert->clickButton(u"Overwrite"_qs));
    EXPECT_EQ(ran, QStringList{u"overwrite"_qs});
    EXPECT_FALSE(coordinator.isPresented());
}

TEST(ExternalSaveConflictAlert, EscapeCancels)
{
    QWidget host;
    host.show();
    ExternalSaveConflictCoordinator coordinator;
    ExternalSaveConflictAlertModifier *modifier = confirmExternalSaveConflict(&host, &coordinator);
    QStringList ran;
    coordinator.present([&] { ran << u"overwrite"_qs; }, [&] { ran << u"reload"_qs; }, [&] { ran << u"cancel"_qs; });
    ASSERT_TRUE(waitUntil([&] { return modifier->alert() != nullptr; }));
    QTest::keyClick(modifier->alert(), Qt::Key_Escape);
    EXPECT_EQ(ran, QStringList{u"cancel"_qs});
}

// The save road of a document tool: Save in the first question leads into the conflict
// question; the waiting action runs only after Overwrite with a successful write.
TEST(DocumentPrompts, SaveThroughAConflictRunsTheActionOnlyOnOverwrite)
{
    for (const QString &answer : {u"Overwrite"_qs, u"Reload"_qs, u"Cancel"_qs}) {
        QWidget host;
        host.show();
        UnsavedChangesCoordinator unsaved;
        ExternalSaveConflictCoordinator conflict;
        ExternalSaveConflictAlertModifier *conflictAlert = confirmExternalSaveConflict(&host, &conflict);
        UnsavedChangesAlertModifier *unsavedAlert =
            confirmUnsavedChanges(&host, &unsaved, [&](std::function<void(bool)> completion) {
                conflict.present([completion] { completion(true); }, [completion] { completion(false); },
                                 [completion] { completion(false); });
            });
        int opened = 0;
        unsaved.request(true, [&] { ++opened; });
        ASSERT_TRUE(unsavedAlert->alert()->clickButton(u"Save"_qs));
        ASSERT_TRUE(waitUntil([&] { return conflictAlert->alert() != nullptr; }));
        ASSERT_TRUE(conflictAlert->alert()->clickButton(answer));
        EXPECT_EQ(opened, answer == u"Overwrite" ? 1 : 0) << answer.toStdString();
    }
}

} // namespace
