#include "Components/FindBar/FindBar.h"
#include "Components/FindBar/TextFindBar.h"
#include "Components/FindBar/TextFindCommandObserver.h"
#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <thread>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;

// A text tool in miniature: its text and revision, the bar, and what the bar told it.
class FindBarHarness
{
public:
    explicit FindBarHarness(QString text, std::optional<TextFindCommand> command = std::nullopt) : m_text(std::move(text))
    {
        TextFindBar::TextInputs inputs;
        inputs.revision = m_revision;
        inputs.command = command;
        inputs.sourceText = [this] { return m_text; };
        inputs.onSelect = [this](const std::optional<TextRange> &range) { selections.append(range); };
        inputs.onClose = [this] {
            closedAfterSelections = selections.size();
            closed = true;
        };
        bar = std::make_unique<TextFindBar>(inputs);
        bar->resize(400, 29);
        bar->show();
        spinEventLoop(10);
    }

    void type(const QString &query) { bar->setQuery(query); }
    void edit(const QString &text)
    {
        m_text = text;
        bar->setRevision(++m_revision);
    }
    bool settled() const { return !bar->isSearching(); }
    [[nodiscard]] std::optional<TextRange> lastSelection() const
    {
        return selections.isEmpty() ? std::nullopt : selections.back();
    }

    std::unique_ptr<TextFindBar> bar;
    QList<std::optional<TextRange>> selections;
    bool closed = false;
    qsizetype closedAfterSelections = -1;

private:
    QString m_text;
    int m_revision = 1;
};

TEST(FindBar, AnEmptyQueryShowsNothingAndSelectsNothing)
{
    FindBarHarness harness(QStringLiteral("abc"));
    harness.type(QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return harness.settled(); }));
    harness.type(QString());
    EXPECT_EQ(harness.bar->statusText(), QString());
    EXPECT_FALSE(harness.bar->previousButton()->isEnabled());
    EXPECT_FALSE(harness.bar->nextButton()->isEnabled());
    ASSERT_FALSE(harness.selections.isEmpty());
    EXPECT_FALSE(harness.lastSelection());
}

TEST(FindBar, CountsSelectsTheFirstAndWrapsBothWays)
{
    FindBarHarness harness(QStringLiteral("aaaa"));
    harness.type(QStringLiteral("aa"));
    EXPECT_EQ(harness.bar->statusText(), QString()); // waiting for the pause in typing
    EXPECT_TRUE(harness.bar->isSearching());
    ASSERT_TRUE(waitUntil([&] { return harness.settled(); }));
    EXPECT_EQ(harness.bar->matches(), (QList<TextRange>{{0, 2}, {2, 2}}));
    EXPECT_EQ(harness.bar->counter()->text(), u"1 of 2");
    EXPECT_EQ(harness.lastSelection(), (TextRange{0, 2}));
    harness.bar->findNext();
    EXPECT_EQ(harness.bar->counter()->text(), u"2 of 2");
    EXPECT_EQ(harness.lastSelection(), (TextRange{2, 2}));
    harness.bar->findNext();
    EXPECT_EQ(harness.bar->counter()->text(), u"1 of 2");
    harness.bar->findPrevious();
    EXPECT_EQ(harness.bar->counter()->text(), u"2 of 2");
    EXPECT_TRUE(harness.bar->nextButton()->isEnabled());
}

TEST(FindBar, NoOccurrenceSaysNoResults)
{
    FindBarHarness harness(QStringLiteral("Find FIND find"));
    harness.type(QStringLiteral("zz"));
    ASSERT_TRUE(waitUntil([&] { return harness.settled(); }));
    EXPECT_EQ(harness.bar->counter()->text(), u"No results");
    EXPECT_FALSE(harness.lastSelection());
    harness.type(QStringLiteral("find"));
    ASSERT_TRUE(waitUntil([&] { return harness.settled(); }));
    EXPECT_EQ(harness.bar->counter()->text(), u"1 of 3");
}

TEST(FindBar, AnEditSearchesAgainAndNextOnStaleMatchesSearchesAtOnce)
{
    FindBarHarness harness(QStringLiteral("x ab ab"));
    harness.type(QStringLiteral("ab"));
    ASSERT_TRUE(waitUntil([&] { return harness.settled(); }));
    harness.bar->findNext();
    EXPECT_EQ(harness.bar->selectedIndex(), 1);

    harness.edit(QStringLiteral("ab ab ab"));
    EXPECT_FALSE(harness.bar->matchesAreCurrent());
    harness.bar->findNext(); // the search starts now, and its first match is selected
    ASSERT_TRUE(waitUntil([&] { return harness.settled(); }));
    EXPECT_EQ(harness.bar->selectedIndex(), 0);
    EXPECT_EQ(harness.bar->counter()->text(), u"1 of 3");
    EXPECT_EQ(harness.lastSelection(), (TextRange{0, 2}));
}

TEST(FindBar, CommandsAreActedOnOncePerValue)
{
    FindBarHarness harness(QStringLiteral("a a a"), TextFindCommand::make(TextFindAction::focus));
    harness.type(QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return harness.settled(); }));
    const TextFindCommand next = TextFindCommand::make(TextFindAction::next);
    harness.bar->setCommand(next);
    harness.bar->setCommand(next); // the same value again: nothing
    EXPECT_EQ(harness.bar->selectedIndex(), 1);
    harness.bar->setCommand(TextFindCommand::make(TextFindAction::next));
    EXPECT_EQ(harness.bar->selectedIndex(), 2);
    harness.bar->setCommand(std::nullopt);
    EXPECT_EQ(harness.bar->selectedIndex(), 2);
    harness.bar->setCommand(TextFindCommand::make(TextFindAction::previous));
    EXPECT_EQ(harness.bar->selectedIndex(), 1);
}

TEST(FindBar, DoneAndEscapeClearThenClose)
{
    for (const bool escape : {false, true}) {
        FindBarHarness harness(QStringLiteral("abc"));
        harness.type(QStringLiteral("b"));
        ASSERT_TRUE(waitUntil([&] { return harness.settled(); }));
        const qsizetype before = harness.selections.size();
        if (escape)
            QTest::keyClick(harness.bar->searchField(), Qt::Key_Escape);
        else
            harness.bar->doneButton()->click();
        EXPECT_TRUE(harness.closed);
        EXPECT_EQ(harness.bar->query(), QString());
        ASSERT_EQ(harness.closedAfterSelections, before + 1);
        EXPECT_FALSE(harness.lastSelection());
    }
}

TEST(FindBar, AStaleResultNeverReplacesANewerSearch)
{
    std::atomic<int> started{0};
    QList<std::optional<int>> selected;
    FindBar<QString, int>::Inputs inputs;
    inputs.source = [] { return std::optional<QString>(QStringLiteral("doc")); };
    inputs.findMatches = [&](const QString &query, const QString &) {
        ++started;
        if (query == u"slow")
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return QList<int>{int(query.size())};
    };
    inputs.onSelect = [&](const std::optional<int> &match) { selected.append(match); };
    FindBar<QString, int> bar(inputs);
    bar.show();
    bar.setQuery(QStringLiteral("slow"));
    ASSERT_TRUE(waitUntil([&] { return started == 1; }));
    bar.setQuery(QStringLiteral("quick!")); // while the slow search runs
    ASSERT_TRUE(waitUntil([&] { return !bar.isSearching(); }));
    spinEventLoop(500); // the slow result arrives now, and is dropped
    EXPECT_EQ(bar.matches(), QList<int>{6});
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.back(), 6);
    EXPECT_FALSE(selected.contains(std::optional<int>(4)));
}

TEST(FindBar, AClearRevisionEmptiesTheBar)
{
    FindBar<QString, int>::Inputs inputs;
    inputs.source = [] { return std::optional<QString>(QStringLiteral("doc")); };
    inputs.findMatches = [](const QString &, const QString &) { return QList<int>{1, 2}; };
    FindBar<QString, int> bar(inputs);
    bar.setQuery(QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return !bar.isSearching(); }));
    EXPECT_EQ(bar.matchCount(), 2);
    bar.setClearRevision(1);
    EXPECT_EQ(bar.query(), QString());
    EXPECT_EQ(bar.matchCount(), 0);
}

TEST(FindBar, FollowsTheMenuCommandsOfTheWindowInFront)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QString text = QStringLiteral("one two one two one");
    TextFindBar *bar = nullptr;
    std::optional<TextRange> selection;
    bool visible = false;
    auto *tool = new QWidget(&window);
    layout->addWidget(tool);
    TextFindCommandObserver observer(tool, [&](const TextFindCommand &command) {
        if (command.action == TextFindAction::focus && !bar) {
            TextFindBar::TextInputs inputs;
            inputs.command = command;
            inputs.sourceText = [&] { return text; };
            inputs.onSelect = [&](const std::optional<TextRange> &range) { selection = range; };
            inputs.onClose = [&] { visible = false; };
            bar = new TextFindBar(inputs, &window);
            layout->insertWidget(0, bar);
            visible = true;
            return;
        }
        if (bar)
            bar->setCommand(command);
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.post(Notifications::showFind);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(visible);
    bar->setQuery(QStringLiteral("one"));
    ASSERT_TRUE(waitUntil([&] { return !bar->isSearching() && bar->matchCount() == 3; }));
    EXPECT_EQ(selection, (TextRange{0, 3}));
    center.post(Notifications::findNext);
    center.post(Notifications::findNext);
    EXPECT_EQ(bar->counter()->text(), u"3 of 3");
    center.post(Notifications::findNext);
    EXPECT_EQ(selection, (TextRange{0, 3}));
    center.post(Notifications::findPrevious);
    EXPECT_EQ(bar->counter()->text(), u"3 of 3");

    // Another window in front: the commands are not this tool's.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    center.post(Notifications::findNext);
    EXPECT_EQ(bar->counter()->text(), u"3 of 3");
}

} // namespace
