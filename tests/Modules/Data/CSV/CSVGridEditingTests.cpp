#include "Modules/Data/CSV/CSVGridEditing.h"
#include "Modules/Data/CSV/CSVParser.h"

#include <gtest/gtest.h>

namespace {

CSVDocument grid(int rows, int columns)
{
    CSVDocument document;
    for (int c = 0; c < columns; ++c)
        document.headers << QStringLiteral("H%1").arg(c);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << QStringLiteral("%1%2").arg(QChar(u'a' + r)).arg(c);
        document.rows.append(CSVRow {r, CSVCells(cells)});
    }
    return document;
}

TEST(CSVGridSelection, KeyboardAndMouseRules)
{
    CSVGridSelection s;
    s.select(2, 2, true); // shift-click without selection: just that cell
    EXPECT_EQ(s.selectedRange, (CSVCellRange {{2, 2}, {2, 2}}));
    s.select(4, 0, true);
    EXPECT_EQ(s.selectedCell, (CSVCellCoordinate {2, 2}));
    EXPECT_EQ(s.selectedRange, (CSVCellRange {{2, 2}, {4, 0}}));
    s.move(0, 1, false, 5, 3); // a plain arrow moves from the active cell and collapses
    EXPECT_EQ(s.selectedRange, (CSVCellRange {{2, 2}, {2, 2}}));
    s.move(0, 1, true, 5, 3); // Shift-Right at the last column keeps the range
    EXPECT_EQ(s.selectedRange, (CSVCellRange {{2, 2}, {2, 2}}));
    s.move(1, 0, true, 5, 3);
    EXPECT_EQ(s.selectedRange, (CSVCellRange {{2, 2}, {3, 2}}));
    EXPECT_TRUE(s.collapseToAnchor());
    EXPECT_FALSE(s.collapseToAnchor());
    CSVGridSelection empty;
    empty.move(0, -1, true, 5, 3); // shifted arrow with no selection: (0, 0) moved and clamped
    EXPECT_EQ(empty.selectedRange, (CSVCellRange {{0, 0}, {0, 0}}));
}

TEST(CSVGridSelection, TabOrder)
{
    using S = CSVGridSelection;
    EXPECT_EQ(S::tabTarget({0, 2}, false, 3, 3), (CSVCellCoordinate {1, 0}));
    EXPECT_EQ(S::tabTarget({1, 0}, true, 3, 3), (CSVCellCoordinate {0, 2}));
    EXPECT_EQ(S::tabTarget({2, 2}, false, 3, 3), (CSVCellCoordinate {2, 2}));
    EXPECT_EQ(S::tabTarget({0, 0}, true, 3, 3), (CSVCellCoordinate {0, 0}));
    EXPECT_FALSE(S::tabTarget({0, 0}, false, 0, 3));
    CSVGridSelection s;
    s.moveByTab(false, 3, 3);
    EXPECT_EQ(s.selectedCell, (CSVCellCoordinate {0, 1}));
    CSVGridSelection b;
    b.moveByTab(true, 3, 3);
    EXPECT_EQ(b.selectedCell, (CSVCellCoordinate {0, 1}));
    CSVGridSelection all;
    EXPECT_FALSE(all.selectAll(3, 0));
    EXPECT_TRUE(all.selectAll(3, 2));
    EXPECT_EQ(all.selectedRange, (CSVCellRange {{0, 0}, {2, 1}}));
}

TEST(CSVRangeEdits, CopyAndParse)
{
    CSVDocument document = grid(3, 3);
    document.rows.mutableAt(0).cells.set(1, QStringLiteral("tab\there"));
    EXPECT_EQ(CSVRangeEdits::copyText(document, {{0, 0}, {1, 2}}),
              QStringLiteral("a0\ttab\there\ta2\nb0\tb1\tb2"));
    EXPECT_EQ(CSVRangeEdits::copyText(document, {{2, 2}, {2, 2}}), QStringLiteral("c2"));
    auto rows = CSVRangeEdits::parsePastedRows(QStringLiteral("a\tb\r\nc\td\re\t"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (QStringList {"e", ""}));
    EXPECT_EQ(CSVRangeEdits::parsePastedRows(QString()).size(), 1u);
    // One trailing line break ends the last row; a second one is a real empty row.
    EXPECT_EQ(CSVRangeEdits::parsePastedRows(QStringLiteral("x\n")).size(), 1u);
    EXPECT_EQ(CSVRangeEdits::parsePastedRows(QStringLiteral("x\n\n")).size(), 2u);
}

TEST(CSVRangeEdits, FillBlockAndSkippedColumns)
{
    CSVDocument document = grid(3, 3);
    CSVGridSelection s;
    s.select(0, 0, false);
    s.select(2, 2, true);
    auto fill = CSVRangeEdits::paste(document, s, QStringLiteral("z"));
    EXPECT_TRUE(fill.fillMode);
    EXPECT_TRUE(fill.changed);
    EXPECT_EQ(document.cell(2, 2), QStringLiteral("z"));
    EXPECT_EQ(document.rows.size(), 3);
    // A value followed by a line break fills too (the break ends the row).
    auto again = CSVRangeEdits::paste(document, s, QStringLiteral("y\n"));
    EXPECT_TRUE(again.fillMode);
    EXPECT_EQ(document.cell(1, 1), QStringLiteral("y"));
    EXPECT_EQ(document.rows.size(), 3);

    CSVDocument blockDoc = grid(3, 3);
    CSVGridSelection last;
    last.select(2, 0, false);
    auto block = CSVRangeEdits::paste(blockDoc, last, QStringLiteral("1\t2\n3\t4\n"));
    EXPECT_TRUE(block.appendedRows);
    EXPECT_EQ(blockDoc.rows.size(), 4);
    EXPECT_EQ(blockDoc.rows.at(3).id, 3);
    EXPECT_EQ(block.landed, (CSVCellRange {{2, 0}, {3, 1}}));
    EXPECT_EQ(blockDoc.cell(3, 1), QStringLiteral("4"));

    CSVDocument wide = grid(2, 4);
    CSVGridSelection second;
    second.select(0, 2, false);
    auto skipped = CSVRangeEdits::paste(wide, second, QStringLiteral("p\tq\tr\ts"));
    EXPECT_TRUE(skipped.skippedColumns);
    EXPECT_EQ(wide.cell(0, 3), QStringLiteral("q"));
    EXPECT_EQ(skipped.landed, (CSVCellRange {{0, 2}, {0, 3}}));

    // Equal values change nothing but still select the block; the block starts at the anchor.
    CSVDocument same = grid(3, 3);
    CSVGridSelection fromBottom;
    fromBottom.select(1, 1, false);
    fromBottom.select(0, 0, true);
    auto unchanged = CSVRangeEdits::paste(same, fromBottom, QStringLiteral("b1\tb2"));
    EXPECT_FALSE(unchanged.changed);
    EXPECT_EQ(unchanged.landed, (CSVCellRange {{1, 1}, {1, 2}}));
}

TEST(CSVRangeEdits, ClearRange)
{
    CSVDocument document = grid(2, 2);
    CSVGridSelection s;
    bool handled = true;
    EXPECT_FALSE(CSVRangeEdits::clearRange(document, s, &handled));
    EXPECT_FALSE(handled);
    s.select(0, 0, false);
    s.select(1, 1, true);
    EXPECT_TRUE(CSVRangeEdits::clearRange(document, s, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(document.cell(1, 1), QString());
    EXPECT_FALSE(CSVRangeEdits::clearRange(document, s, &handled));
    EXPECT_TRUE(handled);
}

} // namespace
