#include "Modules/Data/TimeZones/TimeZonesViewModel.h"
#include "Modules/Data/TimeZones/TimezonePickerModel.h"
#include "Platform/TimeContext.h"
#include "Platform/UserDefaults.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

TEST(TimezonePicker, ArrowsStopAtTheEnds)
{
    TimezonePickerModel picker;
    QList<int> scrolls;
    picker.scrollToIndex = [&scrolls](int index) { scrolls.append(index); };
    picker.reset();
    EXPECT_TRUE(picker.moveUp(12));
    EXPECT_EQ(picker.selectedIndex(), 0);
    for (int i = 0; i < 20; ++i)
        picker.moveDown(12);
    EXPECT_EQ(picker.selectedIndex(), 11);
    EXPECT_EQ(picker.rowToTake(12), 11);
    EXPECT_EQ(scrolls.last(), 11);
    EXPECT_FALSE(picker.moveDown(0));
    EXPECT_FALSE(picker.moveUp(0));
    EXPECT_FALSE(picker.rowToTake(0).has_value());
    picker.reset();
    EXPECT_EQ(picker.selectedIndex(), 0);
    EXPECT_EQ(scrolls.last(), 0);
}

TEST(TimezonePicker, ARestingPointerDoesNotStealTheHighlight)
{
    TimezonePickerModel picker;
    int scrolls = 0;
    picker.scrollToIndex = [&scrolls](int) { ++scrolls; };
    picker.reset();
    picker.pointerMoved(QPointF(100, 50));
    for (int i = 0; i < 5; ++i)
        picker.moveDown(12);
    EXPECT_EQ(picker.selectedIndex(), 5);
    // The list scrolls under the pointer: rows entering it do not take the highlight.
    picker.pointerMoved(QPointF(100, 50));
    picker.pointerEnteredRow(7);
    picker.pointerMoved(QPointF(100.2, 50.3));
    picker.pointerEnteredRow(8);
    EXPECT_EQ(picker.selectedIndex(), 5);
    // A real move of one point lets the next row entered take it, without scrolling.
    const int before = scrolls;
    picker.pointerMoved(QPointF(101, 50));
    picker.pointerEnteredRow(6);
    EXPECT_EQ(picker.selectedIndex(), 6);
    EXPECT_EQ(picker.selectionSource(), TimezonePickerModel::SelectionSource::mouse);
    EXPECT_EQ(scrolls, before);
    EXPECT_EQ(picker.rowToTake(12), 6);
}

TEST(TimezonePicker, LeavingTheListReenablesHovering)
{
    TimezonePickerModel picker;
    picker.reset();
    picker.moveDown(3);
    picker.pointerEnteredRow(2);
    EXPECT_EQ(picker.selectedIndex(), 1);
    picker.pointerLeftList();
    picker.pointerEnteredRow(2);
    EXPECT_EQ(picker.selectedIndex(), 2);
}

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct Reordering : ::testing::Test
{
    FixedTimeContext context{1.7e12, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TimeInspectorViewModel model{newWindow(), context};
    QList<CityTimezone> cities;

    void SetUp() override
    {
        for (const char *name : {"A", "B", "C", "D"})
            cities.append(CityTimezone::make(QString::fromLatin1(name), QString(), QString(),
                                             QStringLiteral("Zone/") + QString::fromLatin1(name)));
    }
    void store(int count) { model.saveCityTimezones(cities.mid(0, count)); }
    QString order() const
    {
        QString names;
        for (const CityTimezone &entry : model.cityTimezones())
            names += entry.city;
        return names;
    }
    void enter(int index) { model.dropDelegate(cities[index], false).dropEntered(); }
};

TEST_F(Reordering, DraggingDownFollowsOneRowBehind)
{
    store(4);
    ASSERT_TRUE(model.startDrag(cities[0], false).has_value());
    enter(1);
    EXPECT_EQ(order(), QStringLiteral("ABCD"));
    enter(2);
    EXPECT_EQ(order(), QStringLiteral("BACD"));
    enter(3);
    EXPECT_EQ(order(), QStringLiteral("BCAD"));
    EXPECT_TRUE(model.dropDelegate(cities[3], false).performDrop());
    EXPECT_FALSE(model.draggingTimezoneID().has_value());
}

TEST_F(Reordering, DraggingUpMovesOnePlacePerRow)
{
    store(3);
    model.startDrag(cities[2], false);
    enter(1);
    EXPECT_EQ(order(), QStringLiteral("ACB"));
    enter(0);
    EXPECT_EQ(order(), QStringLiteral("CAB"));
}

TEST_F(Reordering, TheLocalRowTakesNoDropsAndStartsNoDrag)
{
    store(3);
    const CityTimezone local = model.rows().first().entry;
    EXPECT_FALSE(model.startDrag(local, true).has_value());
    EXPECT_FALSE(model.draggingTimezoneID().has_value());
    EXPECT_FALSE(model.dropDelegate(cities[1], false).validateDrop());
    model.startDrag(cities[2], false);
    const TimezoneDropDelegate fixed = model.dropDelegate(local, true);
    EXPECT_FALSE(fixed.validateDrop());
    fixed.dropEntered();
    EXPECT_EQ(order(), QStringLiteral("ABC"));
    EXPECT_TRUE(model.dropDelegate(cities[1], false).validateDrop());
}

TEST_F(Reordering, ADragEndingWithoutADropClearsItsMark)
{
    store(3);
    model.startDrag(cities[1], false);
    EXPECT_EQ(model.draggingTimezoneID(), cities[1].id);
    model.dragEnded();
    EXPECT_FALSE(model.draggingTimezoneID().has_value());
}

} // namespace
