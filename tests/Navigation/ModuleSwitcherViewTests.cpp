#include "Navigation/ModuleSwitcherView.h"
#include "Navigation/ModuleSelection.h"
#include "Platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Switcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults &defaults = UserDefaults::standard();
        for (const QString &key : defaults.allKeys())
            defaults.remove(key);
        window.resize(900, 700);
        window.show();
        view = new ModuleSwitcherView(&selection, &window);
        view->show();
    }
    void key(Qt::Key k) { QTest::keyClick(view->searchField(), k); }

    QWidget window;
    ModuleSelection selection;
    ModuleSwitcherView *view = nullptr;
};

} // namespace

TEST_F(Switcher, ArrowsStopAtTheEndsAndReturnChooses)
{
    QSignalSpy dismissed(view, &ModuleSwitcherView::dismissRequested);
    key(Qt::Key_Up);
    EXPECT_EQ(view->selectedIndex(), 0) << "no wrap-around";
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(view->selectedIndex(), 35);
    EXPECT_EQ(view->selectionSource(), ModuleSwitcherView::SelectionSource::keyboard);
    EXPECT_TRUE(view->rows()[35]->isSelected());
    key(Qt::Key_Return);
    EXPECT_EQ(selection.selectedModule(), view->filteredModules()[35]);
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(Switcher, NoResultsMeansKeysDoNothingButEscapeCloses)
{
    QSignalSpy dismissed(view, &ModuleSwitcherView::dismissRequested);
    QTest::keyClicks(view->searchField(), QStringLiteral("xyz"));
    EXPECT_TRUE(view->rows().empty());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(view->selectedIndex(), 0);
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_EQ(selection.selectedModule(), Module::dashboard);
    key(Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(selection.selectedModule(), Module::dashboard);
}

TEST_F(Switcher, TypingResetsTheHighlightToTheBestMatch)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_FALSE(view->isMouseSelectionEnabled());
    QTest::keyClicks(view->searchField(), QStringLiteral("h"));
    EXPECT_EQ(view->selectedIndex(), 0);
    EXPECT_TRUE(view->isMouseSelectionEnabled());
    EXPECT_EQ(view->rows()[0]->module(), Module::hasher);
}

TEST_F(Switcher, AfterAnArrowOnlyARealPointerMoveBringsHoverBack)
{
    key(Qt::Key_Down);
    view->rowHovered(5);
    EXPECT_EQ(view->selectedIndex(), 1) << "a resting pointer cannot steal the highlight";
    view->pointerMoved(QPointF(100, 40));
    EXPECT_FALSE(view->isMouseSelectionEnabled()) << "the first position is only remembered";
    view->pointerMoved(QPointF(100.3, 40.2));
    EXPECT_FALSE(view->isMouseSelectionEnabled()) << "less than half a point";
    view->pointerMoved(QPointF(100.6, 40));
    EXPECT_TRUE(view->isMouseSelectionEnabled());
    view->rowHovered(5);
    EXPECT_EQ(view->selectedIndex(), 5);
    EXPECT_EQ(view->selectionSource(), ModuleSwitcherView::SelectionSource::mouse);

    key(Qt::Key_Up);
    EXPECT_FALSE(view->isMouseSelectionEnabled());
    view->pointerMoved(std::nullopt); // left the list
    EXPECT_TRUE(view->isMouseSelectionEnabled());
}

TEST_F(Switcher, RowsRebuiltUnderARestingPointerDoNotTakeTheHighlight)
{
    QTest::keyClicks(view->searchField(), QStringLiteral("ip"));
    ASSERT_GE(view->rows().size(), 2u);
    EXPECT_EQ(view->rows()[0]->module(), Module::ipLookup);
    // The new rows hear the pointer that rests where it was: no hover.
    const QPointF resting = QPointF(QCursor::pos());
    for (ModuleSwitcherRow *row : view->rows()) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), resting);
        QApplication::sendEvent(row, &enter);
    }
    EXPECT_EQ(view->selectedIndex(), 0);
    key(Qt::Key_Return);
    EXPECT_EQ(selection.selectedModule(), Module::ipLookup);

    // A pointer that really moved onto a row takes it.
    QEnterEvent moved(QPointF(5, 5), QPointF(5, 5), resting + QPointF(0, 30));
    QApplication::sendEvent(view->rows()[1], &moved);
    EXPECT_EQ(view->selectedIndex(), 1);
}

TEST_F(Switcher, ClicksChooseARowOrCloseOutsideTheCard)
{
    QSignalSpy dismissed(view, &ModuleSwitcherView::dismissRequested);
    QTest::mouseClick(view->searchField(), Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 0) << "clicking into the search field keeps it open";
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(selection.selectedModule(), Module::dashboard);
    ModuleSwitcherRow *row = view->rows()[2];
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(selection.selectedModule(), row->module());
    EXPECT_EQ(dismissed.count(), 2);
}

TEST_F(Switcher, TheCardIsCentredAndAtMost600Wide)
{
    EXPECT_EQ(view->geometry(), window.rect());
    EXPECT_EQ(view->card()->width(), 600);
    EXPECT_EQ(view->card()->geometry().center().x(), window.rect().center().x());
    EXPECT_EQ(view->searchField()->placeholderText(), QStringLiteral("Search tools..."));
}
