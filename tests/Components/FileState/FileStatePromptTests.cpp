#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/ExternalSaveConflictPrompt.h"
#include "Components/FileState/PromptDialog.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Components/FileState/UnsavedChangesPrompt.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Role = PromptDialog::Role;
using testing_support::waitUntil;

QStringList buttonTexts(const PromptDialog *dialog)
{
    QStringList texts;
    for (const auto *button : dialog->buttons())
        texts.append(button->text());
    return texts;
}

TEST(UnsavedChangesPrompt, ShowsTheQuestionWindowModalWithItsTextsAndButtonsInOrder)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    UnsavedChangesCoordinator coordinator;
    bool saveStarted = false;
    std::function<void(bool)> completion;
    auto *prompt = confirmUnsavedChanges(&window, &coordinator, [&](auto done) {
        saveStarted = true;
        completion = std::move(done);
    });
    int runs = 0;
    coordinator.request(true, [&] { ++runs; });

    ASSERT_TRUE(waitUntil([&] { return prompt->dialog() && prompt->dialog()->isVisible(); }));
    PromptDialog *dialog = prompt->dialog();
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Changes?"));
    EXPECT_EQ(dialog->title(), QStringLiteral("Save Changes?"));
    EXPECT_EQ(dialog->message(), QStringLiteral("The current document has unsaved changes."));
    EXPECT_EQ(buttonTexts(dialog),
              (QStringList {QStringLiteral("Cancel"), QStringLiteral("Discard Changes"),
                            QStringLiteral("Save")}));
    EXPECT_EQ(dialog->roles(), (QList<Role> {Role::Cancel, Role::Destructive, Role::Normal}));
    // Buttons sit left to right in the declared order.
    const auto buttons = dialog->buttons();
    EXPECT_LT(buttons[0]->x(), buttons[1]->x());
    EXPECT_LT(buttons[1]->x(), buttons[2]->x());

    buttons[2]->click();
    EXPECT_TRUE(saveStarted);
    EXPECT_FALSE(coordinator.isPresented());
    EXPECT_EQ(prompt->dialog(), nullptr);
    completion(true);
    EXPECT_EQ(runs, 1);
}

TEST(UnsavedChangesPrompt, DiscardRunsTheActionAndEscapeCancels)
{
    QWidget window;
    window.show();
    UnsavedChangesCoordinator coordinator;
    auto *prompt = confirmUnsavedChanges(&window, &coordinator, [](auto done) { done(true); });
    int runs = 0;

    coordinator.request(true, [&] { ++runs; });
    ASSERT_TRUE(waitUntil([&] { return prompt->dialog() != nullptr; }));
    prompt->dialog()->buttons()[1]->click();
    EXPECT_EQ(runs, 1);

    coordinator.request(true, [&] { ++runs; });
    ASSERT_TRUE(waitUntil([&] { return prompt->dialog() && prompt->dialog()->isVisible(); }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(prompt->dialog(), &escape);
    EXPECT_FALSE(coordinator.isPresented());
    EXPECT_FALSE(coordinator.hasPendingAction());
    EXPECT_EQ(runs, 1);
}

TEST(ExternalSaveConflictPrompt, ShowsTheQuestionOnALaterTurnWithItsTextsAndButtonsInOrder)
{
    QWidget window;
    window.show();
    ExternalSaveConflictCoordinator coordinator;
    auto *prompt = confirmExternalSaveConflict(&window, &coordinator);
    QString ran;
    coordinator.present([&] { ran += QStringLiteral("overwrite"); },
                        [&] { ran += QStringLiteral("reload"); },
                        [&] { ran += QStringLiteral("cancel"); });
    EXPECT_EQ(prompt->dialog(), nullptr);

    ASSERT_TRUE(waitUntil([&] { return prompt->dialog() && prompt->dialog()->isVisible(); }));
    PromptDialog *dialog = prompt->dialog();
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->title(), QStringLiteral("File Modified Outside Brindlex"));
    EXPECT_EQ(dialog->message(),
              QStringLiteral("The file on disk contains newer changes. Reload it, overwrite it "
                             "with the Brindlex version, or cancel."));
    EXPECT_EQ(buttonTexts(dialog),
              (QStringList {QStringLiteral("Cancel"), QStringLiteral("Reload"),
                            QStringLiteral("Overwrite")}));
    EXPECT_EQ(dialog->roles(), (QList<Role> {Role::Cancel, Role::Normal, Role::Destructive}));

    dialog->buttons()[1]->click();
    EXPECT_EQ(ran, QStringLiteral("reload"));
    EXPECT_FALSE(coordinator.isPresented());
}

} // namespace
