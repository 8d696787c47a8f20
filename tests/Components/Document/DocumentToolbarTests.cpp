// The document commands a tool's toolbar leads with, over a real session: their names and
// words, what they do, and the find match's mark.
#include "Components/Document/DocumentSession.h"
#include "Components/Document/DocumentToolbar.h"
#include "Platform/UserDefaults.h"
#include "support/FakeDocumentHost.h"
#include "support/TestSupport.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using testing_support::writeFile;

namespace {

class DocumentToolbarTest : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults {folders.configHome() + QStringLiteral("/defaults.json")};
    FakeDocumentHost host;
    DocumentSession session {DocumentDescription::forTool(Module::htmlEditor, QStringLiteral("html"), QStringLiteral("HTML"),
                                                          QStringLiteral("html"), RecentList::HTMLEditor),
                             QStringLiteral("A1B2C3D4-0000-4000-8000-0000000000B7"), &host, defaults, {}};
    QToolBar toolbar;

    QAction *action(const QString &name) const
    {
        for (QAction *each : toolbar.actions())
            if (each->objectName() == name)
                return each;
        return nullptr;
    }
    QStringList openMenuTexts(QMenu *menu) const
    {
        Q_EMIT menu->aboutToShow();
        QStringList texts;
        for (QAction *each : menu->actions())
            if (!each->isSeparator())
                texts.append(each->text());
        return texts;
    }
    QAction *openMenuItem(QMenu *menu, const QString &text) const
    {
        for (QAction *each : menu->actions())
            if (each->text() == text)
                return each;
        return nullptr;
    }
};

// Each entry as "name | text | tooltip"; a separator as "-".
QStringList entries(const QToolBar &toolbar)
{
    QStringList rows;
    for (QAction *action : toolbar.actions()) {
        if (action->isSeparator()) {
            rows.append(QStringLiteral("-"));
            continue;
        }
        const auto *button = qobject_cast<QToolButton *>(toolbar.widgetForAction(action));
        const bool own = button && button->defaultAction() != action;
        rows.append((own ? button->objectName() : action->objectName()) + u" | " + (own ? button->text() : action->text())
                    + u" | " + (own ? button->toolTip() : action->toolTip()));
    }
    return rows;
}

TEST_F(DocumentToolbarTest, NamesAndWordsFollowThePrefixAndTheNoun)
{
    struct Case
    {
        QString prefix;
        QString noun;
        QStringList expected;
    };
    const QList<Case> cases {
        {QStringLiteral("html"), QStringLiteral("HTML"),
         {QStringLiteral("htmlNew | New | Create a new HTML document. (Ctrl+N)"),
          QStringLiteral("htmlOpen | Open | Open an existing HTML file."),
          QStringLiteral("htmlSave | Save | Save changes to the current file. (Ctrl+S)"), QStringLiteral("-"),
          QStringLiteral("htmlFind | Find | Find in HTML. (Ctrl+F)"), QStringLiteral("-")}},
        {QStringLiteral("http"), QStringLiteral("HTTP request"),
         {QStringLiteral("httpNew | New | Create a new HTTP request document. (Ctrl+N)"),
          QStringLiteral("httpOpen | Open | Open an existing HTTP request file."),
          QStringLiteral("httpSave | Save | Save changes to the current file. (Ctrl+S)"), QStringLiteral("-"),
          QStringLiteral("httpFind | Find | Find in HTTP request. (Ctrl+F)"), QStringLiteral("-")}},
    };
    for (const Case &each : cases) {
        QToolBar bar;
        const DocumentToolbarCommands commands {each.prefix, each.noun};
        QMenu *open = DocumentToolbar::addFileCommands(&bar, &session, commands);
        DocumentToolbar::addFind(&bar, &session, commands);
        EXPECT_EQ(entries(bar), each.expected) << each.prefix.toStdString();
        // The Open button shows its menu at once, and the menu is the one returned.
        auto *button = bar.findChild<QToolButton *>(each.prefix + QStringLiteral("Open"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->menu(), open);
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
        for (const char *name : {"New", "Save", "Find"}) {
            const QAction *command = nullptr;
            for (QAction *candidate : bar.actions())
                if (candidate->objectName() == each.prefix + QLatin1StringView(name))
                    command = candidate;
            ASSERT_NE(command, nullptr) << name;
            EXPECT_FALSE(command->icon().isNull()) << name;
        }
        EXPECT_FALSE(button->icon().isNull());
    }
}

TEST_F(DocumentToolbarTest, ButtonsReachTheSessionAndOpenListsItsRecentFiles)
{
    const DocumentToolbarCommands commands {QStringLiteral("html"), QStringLiteral("HTML")};
    QMenu *open = DocumentToolbar::addFileCommands(&toolbar, &session, commands);
    DocumentToolbar::addFind(&toolbar, &session, commands);
    session.appear();
    // Filled before it is first shown, so a menu read at once is not empty.
    EXPECT_EQ(open->actions().size(), 1);
    EXPECT_EQ(openMenuTexts(open), QStringList {QStringLiteral("Open File\u2026")});

    action(QStringLiteral("htmlFind"))->trigger();
    EXPECT_TRUE(session.isFindVisible());

    // An untitled document asks where to save it.
    action(QStringLiteral("htmlSave"))->trigger();
    EXPECT_EQ(host.savePanels, 1);

    const QString first = folders.root() + QStringLiteral("/first.html");
    const QString second = folders.root() + QStringLiteral("/second.html");
    ASSERT_TRUE(writeFile(first, "<p>one</p>"));
    ASSERT_TRUE(writeFile(second, "<p>two</p>"));
    host.openPanelResults = {first};
    openMenuItem(open, QStringLiteral("Open File\u2026"))->trigger();
    ASSERT_EQ(session.currentFilePath(), first);
    ASSERT_TRUE(session.loadFile(second));

    // The menu is built anew as it opens: the files read since stand in it, the latest first.
    const QStringList texts = openMenuTexts(open);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts.at(1).contains(QStringLiteral("second.html")));
    EXPECT_TRUE(texts.at(2).contains(QStringLiteral("first.html")));
    openMenuItem(open, texts.at(2))->trigger();
    EXPECT_EQ(session.currentFilePath(), first);

    openMenuItem(open, QStringLiteral("Clear Recent Files"))->trigger();
    EXPECT_TRUE(session.recentFiles().isEmpty());
    EXPECT_EQ(openMenuTexts(open), QStringList {QStringLiteral("Open File\u2026")});

    // New starts a document without a file.
    action(QStringLiteral("htmlNew"))->trigger();
    EXPECT_EQ(session.currentFilePath(), std::nullopt);
}

TEST_F(DocumentToolbarTest, ATaskOfTheToolTakesTheSessionsPlace)
{
    int news = 0, saves = 0, finds = 0;
    DocumentToolbarCommands commands {QStringLiteral("svg"), QStringLiteral("SVG")};
    commands.newDocument = [&news] { ++news; };
    commands.save = [&saves] { ++saves; };
    commands.find = [&finds] { ++finds; };
    DocumentToolbar::addFileCommands(&toolbar, &session, commands);
    DocumentToolbar::addFind(&toolbar, &session, commands);
    session.storeText(QStringLiteral("<svg/>"));

    for (const char *name : {"svgNew", "svgSave", "svgFind"})
        action(QLatin1StringView(name))->trigger();
    EXPECT_EQ(std::tuple(news, saves, finds), std::tuple(1, 1, 1));
    EXPECT_FALSE(session.isFindVisible());
    EXPECT_EQ(host.savePanels, 0);
    EXPECT_EQ(session.storedText(), QStringLiteral("<svg/>"));
}

TEST(DocumentFindMarks, TheMatchTakesTheSelectionColourSeeThrough)
{
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(10, 120, 230));
    EXPECT_TRUE(DocumentToolbar::findMarks(std::nullopt, palette).isEmpty());

    const QList<HighlightedRange> marks = DocumentToolbar::findMarks(TextRange {4, 3}, palette);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.constFirst().range, (TextRange {4, 3}));
    EXPECT_EQ(marks.constFirst().color.rgb(), QColor(10, 120, 230).rgb());
    EXPECT_NEAR(marks.constFirst().color.alphaF(), 0.45, 0.01);
}

} // namespace
