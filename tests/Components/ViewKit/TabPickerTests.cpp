// The tab pickers: segment titles, the equal-width layout, dividers, the press record and the
// badges, and the platform picker's padding and clicks.
#include "Components/ViewKit/TabPicker.h"

#include <QAbstractButton>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct TitleCase
{
    const char *raw;
    const char *title;
};

[[maybe_unused]] static void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << '"' << c.raw << '"';
}

class SegmentTitleTest : public testing::TestWithParam<TitleCase>
{
};

TEST_P(SegmentTitleTest, CapitalisesEveryWordOnly)
{
    EXPECT_EQ(TabPickers::segmentTitle(QString::fromUtf8(GetParam().raw)),
              QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(Titles, SegmentTitleTest,
                         testing::Values(TitleCase {"Overview", "Overview"},
                                         TitleCase {"tree", "Tree"},
                                         TitleCase {"helloWorld", "Helloworld"},
                                         TitleCase {"request body", "Request Body"},
                                         TitleCase {"a\tb\nc", "A\tB\nC"}, TitleCase {"", ""},
                                         TitleCase {"HTTP  headers", "Http  Headers"}));

struct LayoutCase
{
    QList<QSizeF> ideal;
    std::optional<qreal> minimumWidth;
    QSizeF size;
    qreal segmentWidth;
};

[[maybe_unused]] static void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.ideal.size() << " segments in " << c.size.width() << " x " << c.size.height();
}

class EqualWidthLayoutTest : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(EqualWidthLayoutTest, SizesAndPlacesEqualSegments)
{
    const LayoutCase &c = GetParam();
    const QSizeF size = EqualWidthTabLayout::sizeThatFits(c.ideal, c.minimumWidth);
    EXPECT_EQ(size, c.size);
    const QList<QRectF> frames
        = EqualWidthTabLayout::placeSubviews(QRectF(QPointF(10, 5), size), c.ideal);
    ASSERT_EQ(frames.size(), c.ideal.size());
    qreal x = 10;
    for (const QRectF &frame : frames) {
        EXPECT_DOUBLE_EQ(frame.left(), x);
        EXPECT_DOUBLE_EQ(frame.top(), 5);
        EXPECT_DOUBLE_EQ(frame.width(), c.segmentWidth);
        EXPECT_DOUBLE_EQ(frame.height(), c.size.height());
        x += c.segmentWidth;
    }
}

const QList<QSizeF> threeSegments {{60, 20}, {80, 20}, {70, 20}};

INSTANTIATE_TEST_SUITE_P(Layouts, EqualWidthLayoutTest,
                         testing::Values(LayoutCase {threeSegments, std::nullopt, {240, 20}, 80},
                                         LayoutCase {threeSegments, 500, {500, 20}, 500.0 / 3},
                                         LayoutCase {{{50, 20}}, std::nullopt, {50, 20}, 50},
                                         LayoutCase {{{50, 20}}, 120, {120, 20}, 120},
                                         LayoutCase {{}, std::nullopt, {0, 0}, 0},
                                         LayoutCase {{}, 500, {500, 0}, 0}));

QStringList fourTabs()
{
    return {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
            QStringLiteral("four")};
}

TEST(CustomTabPickerTest, DividersHideBesideTheSelectedAndThePressedSegment)
{
    CustomTabPicker picker(fourTabs(), 1, {}, std::nullopt);
    EXPECT_FALSE(picker.shouldShowDivider(0));
    EXPECT_FALSE(picker.shouldShowDivider(1));
    EXPECT_FALSE(picker.shouldShowDivider(2));
    EXPECT_TRUE(picker.shouldShowDivider(3));
    EXPECT_FALSE(picker.shouldShowDivider(4));
    EXPECT_FALSE(picker.shouldShowDivider(-1));
    picker.pressedStateChanged(3, true);
    EXPECT_FALSE(picker.shouldShowDivider(3));
    picker.pressedStateChanged(3, false);
    EXPECT_TRUE(picker.shouldShowDivider(3));

    CustomTabPicker single({QStringLiteral("only")}, 0, {}, std::nullopt);
    EXPECT_FALSE(single.shouldShowDivider(0));
}

TEST(CustomTabPickerTest, OnlyTheEndOfTheRecordedPressClearsIt)
{
    CustomTabPicker picker(fourTabs(), 0, {}, std::nullopt);
    picker.pressedStateChanged(2, true);
    picker.pressedStateChanged(1, false);
    EXPECT_EQ(picker.pressedIndex(), 2);
    picker.pressedStateChanged(2, false);
    EXPECT_EQ(picker.pressedIndex(), std::nullopt);
    picker.pressedStateChanged(2, false);
    EXPECT_EQ(picker.pressedIndex(), std::nullopt);
}

TEST(CustomTabPickerTest, AClickPicksItsSegmentAndAPressDraggedAwayPicksNothing)
{
    CustomTabPicker picker(fourTabs(), 0, {}, std::nullopt);
    picker.resize(picker.sizeHint());
    picker.show();
    QSignalSpy selected(&picker, &CustomTabPicker::selected);
    const QList<QRectF> rects = picker.segmentRects();
    ASSERT_EQ(rects.size(), 4);

    QTest::mousePress(&picker, Qt::LeftButton, {}, rects[2].center().toPoint());
    EXPECT_EQ(picker.pressedIndex(), 2);
    EXPECT_FALSE(picker.shouldShowDivider(2));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, rects[2].center().toPoint());
    EXPECT_EQ(picker.pressedIndex(), std::nullopt);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
    EXPECT_EQ(picker.selectedIndex(), 2);

    // The selected segment again: the same tab is written again.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, rects[2].center().toPoint());
    EXPECT_EQ(selected.size(), 2);

    // Pressed on one segment, released over another: no record left, nothing picked.
    QTest::mousePress(&picker, Qt::LeftButton, {}, rects[0].center().toPoint());
    QTest::mouseMove(&picker, rects[3].center().toPoint());
    EXPECT_EQ(picker.pressedIndex(), std::nullopt);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, rects[3].center().toPoint());
    EXPECT_EQ(picker.pressedIndex(), std::nullopt);
    EXPECT_EQ(selected.size(), 2);
    EXPECT_EQ(picker.selectedIndex(), 2);
}

TEST(CustomTabPickerTest, BadgesShowPositiveCountsAndWidenEverySegment)
{
    const QStringList tabs {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                            QStringLiteral("d")};
    CustomTabPicker plain(tabs, 0, {}, std::nullopt);
    CustomTabPicker badged(tabs, 0, {{0, 1}, {1, 0}, {2, -3}}, std::nullopt);
    EXPECT_EQ(badged.badgeText(0), QStringLiteral("1"));
    EXPECT_EQ(badged.badgeText(1), QString());
    EXPECT_EQ(badged.badgeText(2), QString());
    EXPECT_EQ(badged.badgeText(3), QString());
    EXPECT_GT(badged.idealSegmentSizes()[0].width(), plain.idealSegmentSizes()[0].width());
    EXPECT_EQ(badged.idealSegmentSizes()[1], plain.idealSegmentSizes()[1]);
    // The badged segment is the widest, so every segment takes its width.
    EXPECT_EQ(badged.sizeHint().width(), 4 * int(badged.idealSegmentSizes()[0].width()));
    EXPECT_EQ(badged.sizeHint().height(), 20);

    CustomTabPicker empty({}, 0, {}, 500);
    EXPECT_EQ(empty.sizeHint(), QSize(500, 0));
}

TEST(TabPickerTest, PadsAboveBelowAndBeforeAndReportsEveryClick)
{
    TabPicker picker({QStringLiteral("tree"), QStringLiteral("query")}, 0);
    EXPECT_EQ(picker.titles(), QStringList({QStringLiteral("Tree"), QStringLiteral("Query")}));
    EXPECT_EQ(picker.layout()->contentsMargins(), QMargins(5, 5, 0, 5));
    EXPECT_EQ(picker.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    picker.show();
    QSignalSpy selected(&picker, &TabPicker::selected);
    const QList<QAbstractButton *> segments = picker.findChildren<QAbstractButton *>();
    ASSERT_EQ(segments.size(), 2);
    segments[1]->click();
    segments[1]->click();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 1);
    EXPECT_EQ(picker.selectedIndex(), 1);
    picker.setSelectedIndex(0);
    EXPECT_TRUE(segments[0]->isChecked());
    EXPECT_FALSE(segments[1]->isChecked());
    EXPECT_EQ(selected.size(), 2); // setting the selection from outside is no pick
}

} // namespace
