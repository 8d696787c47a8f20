#include "Platform/UserDefaults.h"
#include "Workspaces/WidgetWorkspaceMenuHost.h"
#include "Registry/WindowIdentifier.h"
#include "Workspaces/WorkspaceCommands.h"
#include "Workspaces/WorkspaceMenu.h"
#include "Workspaces/WorkspaceRepository.h"
#include "Workspaces/WorkspaceWindowRegistry.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using testing_support::spinEventLoop;
using testing_support::TemporaryXdgFolders;
using testing_support::waitUntil;

namespace {

// The dialogs are real; the window half is a plain main window with an identifier.
class TestHost final : public WidgetWorkspaceMenuHost
{
public:
    QMainWindow window;
    std::optional<QString> id;
    QStringList opened;

    std::optional<QString> keyWindowID() const override { return id; }
    void setKeyWindowID(const QString &value) override { id = value; }
    void openWindow(const QString &value) override { opened.append(value); }

protected:
    QWidget *dialogParent() const override { return const_cast<QMainWindow *>(&window); }
};

// Acts on the next modal dialog once it is shown.
void whenModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

void clickButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

class WorkspaceMenuTest : public ::testing::Test
{
protected:
    TemporaryXdgFolders xdg;
    UserDefaults defaults{xdg.configHome() + QStringLiteral("/defaults.json")};
    WorkspaceWindowRegistry registry;
    TestHost host;
    WorkspaceCommands commands{host, defaults, registry};
};

} // namespace

TEST_F(WorkspaceMenuTest, ShowsTheItemsInOrderAndFollowsTheKeyWindow)
{
    WorkspaceMenu menu(commands);
    EXPECT_EQ(menu.title(), QStringLiteral("Workspace"));
    QStringList titles;
    for (QAction *action : menu.actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Save Window as Workspace…"), QStringLiteral("Open Workspace"),
                                   QStringLiteral("-"), QStringLiteral("Rename Workspace…"),
                                   QStringLiteral("Duplicate Workspace…"), QStringLiteral("Delete Workspace…")}));
    for (QAction *action : menu.actions())
        EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_FALSE(menu.saveAction()->isEnabled());
    ASSERT_EQ(menu.openMenu()->actions().size(), 1);
    EXPECT_EQ(menu.openMenu()->actions().first()->text(), QStringLiteral("No Saved Workspaces"));
    EXPECT_FALSE(menu.openMenu()->actions().first()->isEnabled());

    host.id = WindowIdentifier::makeNew();
    const QString other = WindowIdentifier::makeNew();
    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(other, QStringLiteral("R&D <b>x</b>")));
    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(*host.id, QStringLiteral("Mine")));
    menu.refresh();
    EXPECT_FALSE(menu.saveAction()->isEnabled());
    EXPECT_TRUE(menu.renameAction()->isEnabled());
    EXPECT_TRUE(menu.deleteAction()->isEnabled());
    const QList<QAction *> items = menu.openMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    for (QAction *item : items)
        EXPECT_EQ(item->isChecked(), item->data().toString() == *host.id) << item->text().toStdString();
    for (QAction *item : items) {
        if (item->data().toString() == other) {
            EXPECT_EQ(item->text(), QStringLiteral("R&&D <b>x</b>")); // shown as typed
        }
    }

    // Choosing the other workspace switches the key window (no state, so no question).
    for (QAction *item : items) {
        if (item->data().toString() == other)
            item->trigger();
    }
    ASSERT_TRUE(waitUntil([&] { return host.id == other; }));
}

TEST_F(WorkspaceMenuTest, TheNamePromptIsAModalDialogWithTheDefaultText)
{
    host.window.show();
    QString fieldText;
    QSize fieldSize;
    whenModal([&](QWidget *dialog) {
        auto *field = dialog->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        fieldText = field->text();
        fieldSize = field->size();
        field->setText(QStringLiteral("  Renamed  "));
        clickButton(dialog, QStringLiteral("OK"));
    });
    const auto answer = host.runNamePrompt({QStringLiteral("Rename Workspace"), QStringLiteral("Enter a workspace name."),
                                            QStringLiteral("Ops")});
    EXPECT_EQ(answer, QStringLiteral("  Renamed  "));
    EXPECT_EQ(fieldText, QStringLiteral("Ops"));
    EXPECT_EQ(fieldSize, QSize(280, 24));

    whenModal([](QWidget *dialog) { clickButton(dialog, QStringLiteral("Cancel")); });
    EXPECT_FALSE(host.runNamePrompt({QStringLiteral("T"), QString(), QString()}));
}

TEST_F(WorkspaceMenuTest, AlertsAnswerTheIndexOfTheChosenButton)
{
    host.window.show();
    QString message;
    Qt::TextFormat informativeFormat = Qt::AutoText;
    whenModal([&](QWidget *dialog) {
        message = static_cast<QMessageBox *>(dialog)->text();
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            informativeFormat = label->textFormat();
        clickButton(dialog, QStringLiteral("Discard"));
    });
    const int answer = host.runAlert({QStringLiteral("Save Current Window as Workspace?"), QStringLiteral("info"),
                                      {QStringLiteral("Save as Workspace…"), QStringLiteral("Discard"), QStringLiteral("Cancel")},
                                      WorkspaceAlert::Style::informational});
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(message, QStringLiteral("Save Current Window as Workspace?"));
    EXPECT_EQ(informativeFormat, Qt::PlainText);
}

TEST_F(WorkspaceMenuTest, DeletingFromTheMenuAsksThenGivesANewIdentifier)
{
    host.window.show();
    host.id = WindowIdentifier::makeNew();
    const QString saved = *host.id;
    ASSERT_TRUE(WorkspaceRepository::saveWorkspace(saved, QStringLiteral("Doomed")));
    WorkspaceMenu menu(commands);
    QString informative;
    whenModal([&](QWidget *dialog) {
        informative = static_cast<QMessageBox *>(dialog)->informativeText();
        clickButton(dialog, QStringLiteral("Delete"));
    });
    menu.deleteAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return host.id != saved; }));
    EXPECT_EQ(informative, QStringLiteral("This will delete \"Doomed\" and its saved tool state. This action cannot be undone."));
    EXPECT_FALSE(WorkspaceRepository::isWorkspaceSaved(saved));
}

TEST(WorkspaceWindowFocus, RaisesTheRegisteredWidgetsWindow)
{
    WorkspaceWindowRegistry registry;
    installWidgetFocusHandler(registry);
    QMainWindow window;
    window.showMinimized();
    const QString id = WindowIdentifier::makeNew();
    registry.registerWindow(id, &window);
    EXPECT_TRUE(registry.focusWorkspace(id));
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}
