// The split views: pane geometry, the drag rule, cursors, a missing pane, and the dynamic
// split's orientation and fraction ownership.
#include "Components/ViewKit/DynamicSplitView.h"
#include "Components/ViewKit/ManualVSplit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

struct DragCase
{
    double extent;
    double fraction;
    double translation;
    double expected;
};

[[maybe_unused]] static void PrintTo(const DragCase &c, std::ostream *os)
{
    *os << "extent " << c.extent << ", fraction " << c.fraction << ", moved " << c.translation;
}

class DraggedFractionTest : public testing::TestWithParam<DragCase>
{
};

TEST_P(DraggedFractionTest, FollowsThePointerWithinTenToNinetyPercent)
{
    const DragCase &c = GetParam();
    EXPECT_DOUBLE_EQ(ManualSplit::draggedFraction(c.extent, c.fraction, c.translation), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Drags, DraggedFractionTest,
                         testing::Values(DragCase {400, 0.5, 40, 0.6}, DragCase {400, 0.6, 0, 0.6},
                                         DragCase {400, 0.5, -1000, 0.1},
                                         DragCase {400, 0.5, 1000, 0.9},
                                         DragCase {400, 0.05, 0, 0.1},
                                         DragCase {400, 0.5, -160, 0.1},
                                         DragCase {0, 0.5, 30, 0.5}));

// Sends a mouse event to the divider at a point in its own coordinates.
void sendToDivider(QWidget *divider, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, divider->mapToGlobal(local), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(divider, &event);
}

TEST(ManualSplitTest, PanesDividerAndDragsOfAVerticalSplit)
{
    auto *top = new QWidget;
    auto *bottom = new QWidget;
    ManualVSplit split(top, bottom, 0.5);
    double reported = -1;
    split.onFractionChange = [&reported](double value) { reported = value; };
    split.resize(300, 500);
    split.show();
    EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 250));
    EXPECT_EQ(split.divider()->geometry(), QRect(0, 250, 300, 2));
    EXPECT_EQ(bottom->geometry(), QRect(0, 252, 300, 248));
    EXPECT_EQ(split.divider()->cursor().shape(), Qt::SizeVerCursor);

    split.resize(300, 400);
    QWidget *divider = split.divider();
    sendToDivider(divider, QEvent::MouseButtonPress, {10, 1}, Qt::LeftButton);
    sendToDivider(divider, QEvent::MouseMove, {10, 1.5}, Qt::LeftButton); // under a point: no drag
    EXPECT_EQ(reported, -1);
    sendToDivider(divider, QEvent::MouseMove, {10, 41}, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(split.fraction(), 0.6);
    EXPECT_DOUBLE_EQ(reported, 0.6);
    // The divider moved with the pointer: the same place on it is no further change.
    sendToDivider(divider, QEvent::MouseMove, {10, 1}, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(split.fraction(), 0.6);
    sendToDivider(divider, QEvent::MouseButtonRelease, {10, 1}, Qt::NoButton);

    // A fraction from outside is shown as it is.
    split.setFraction(0.05);
    EXPECT_EQ(top->height(), 20);
}

TEST(ManualSplitTest, AHorizontalSplitWithOnePaneLeavesTheRestEmpty)
{
    auto *left = new QWidget;
    ManualHSplit split(left, nullptr, 0.25);
    split.resize(400, 100);
    split.show();
    EXPECT_EQ(left->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(split.divider()->geometry(), QRect(100, 0, 2, 100));
    EXPECT_EQ(split.divider()->cursor().shape(), Qt::SizeHorCursor);
}

TEST(DynamicSplitViewTest, KeepsItsOwnFractionAcrossOrientations)
{
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;
    DynamicSplitView view(true, first, second);
    view.resize(400, 400);
    view.show();
    EXPECT_DOUBLE_EQ(view.fraction(), 0.5);
    EXPECT_TRUE(dynamic_cast<ManualVSplit *>(view.split()));
    view.split()->onFractionChange(0.7);
    view.setVertical(false);
    EXPECT_TRUE(dynamic_cast<ManualHSplit *>(view.split()));
    EXPECT_DOUBLE_EQ(view.fraction(), 0.7);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parentWidget(), view.split());
    QApplication::processEvents();
    EXPECT_EQ(first->width(), 280);
    EXPECT_TRUE(second->isVisible());
}

TEST(DynamicSplitViewTest, ABoundFractionReceivesTheDragsAndLeavesTheOwnOneAlone)
{
    DynamicSplitView view(false, new QWidget, new QWidget);
    double bound = 0.3;
    view.bindFraction(bound, [&bound](double value) { bound = value; });
    view.resize(400, 200);
    view.show();
    view.split()->onFractionChange(0.8);
    EXPECT_DOUBLE_EQ(bound, 0.8);
    EXPECT_DOUBLE_EQ(view.fraction(), 0.8);
    EXPECT_DOUBLE_EQ(view.internalFraction(), 0.5);
}

} // namespace
