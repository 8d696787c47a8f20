#include "Modules/Data/CSV/CSVCellSelection.h"
#include "Modules/Data/CSV/CSVDelimiterOption.h"
#include "Modules/Data/CSV/CSVDocument.h"
#include "Modules/Data/CSV/CSVParser.h"

#include <gtest/gtest.h>

TEST(CSVCellRange, BoundsAndContainment)
{
    const CSVCellRange range {{3, 5}, {1, 2}};
    EXPECT_EQ(range.minRow(), 1);
    EXPECT_EQ(range.maxRow(), 3);
    EXPECT_EQ(range.minColumn(), 2);
    EXPECT_EQ(range.maxColumn(), 5);
    for (auto [r, c] : {std::pair {1, 2}, {3, 5}, {2, 4}})
        EXPECT_TRUE(range.contains(r, c));
    for (auto [r, c] : {std::pair {0, 3}, {4, 3}, {2, 1}, {2, 6}})
        EXPECT_FALSE(range.contains(r, c));
    EXPECT_NE((CSVCellRange {{0, 0}, {1, 1}}), (CSVCellRange {{1, 1}, {0, 0}}));
    const CSVCellRange single {{2, 2}, {2, 2}};
    EXPECT_TRUE(single.contains(2, 2));
    EXPECT_FALSE(single.contains(2, 3));
}

TEST(CSVDelimiterOption, OptionForCharacter)
{
    using CSVDelimiterOptions::option;
    EXPECT_EQ(option(QLatin1Char(',')), CSVDelimiterOption::comma);
    EXPECT_EQ(option(QLatin1Char(';')), CSVDelimiterOption::semicolon);
    EXPECT_EQ(option(QLatin1Char('\t')), CSVDelimiterOption::tab);
    EXPECT_EQ(option(QLatin1Char('|')), CSVDelimiterOption::comma);
}

TEST(CSVCells, ReadEditAndCompare)
{
    CSVCells cells(QStringList {QStringLiteral("a"), QStringLiteral("x,\"y\"\r\n"), QString()});
    EXPECT_EQ(cells.size(), 3);
    EXPECT_EQ(cells.at(1), QStringLiteral("x,\"y\"\r\n"));
    EXPECT_EQ(cells.at(4), QString());
    cells.set(0, QStringLiteral("é"));
    cells.insert(1, QStringLiteral("new"));
    cells.removeAt(3);
    EXPECT_EQ(
        cells.toList(),
        (QStringList {QStringLiteral("é"), QStringLiteral("new"), QStringLiteral("x,\"y\"\r\n")}));
    // Cells read from a file equal the same cells made from a list.
    const CSVDocument document = CSVParser::parse(QStringLiteral("h1,h2\na,\"b,c\""));
    EXPECT_EQ(document.rows.at(0).cells,
              CSVCells(QStringList {QStringLiteral("a"), QStringLiteral("b,c")}));
    EXPECT_EQ(CSVCells(QStringList {}).size(), 0);
    EXPECT_EQ(CSVCells(QStringList {QString()}).size(), 1);
}

TEST(CSVDocument, EqualityCoversRowIdentifiersAndDelimiter)
{
    CSVDocument a = CSVParser::parse(QStringLiteral("x,y\n1,2"));
    CSVDocument b = a;
    EXPECT_EQ(a, b);
    b.rows.mutableAt(0).id = 7;
    EXPECT_NE(a, b);
    CSVDocument c = a;
    c.delimiter = QLatin1Char(';');
    EXPECT_NE(a, c);
}

TEST(CSVRowList, CopiesShareChunksUntilWritten)
{
    CSVRowList rows;
    for (int i = 0; i < 5000; ++i)
        rows.append(CSVRow {i, CSVCells(QStringList {QString::number(i)})});
    CSVRowList snapshot = rows;
    rows.mutableAt(2500).cells.set(0, QStringLiteral("edited"));
    EXPECT_EQ(snapshot.at(2500).cells.at(0), QStringLiteral("2500"));
    EXPECT_EQ(rows.at(2500).cells.at(0), QStringLiteral("edited"));
    rows.insert(1024, CSVRow {9999, CSVCells(QStringList {QStringLiteral("in")})});
    rows.removeAt(0);
    EXPECT_EQ(rows.size(), 5000);
    EXPECT_EQ(rows.at(1023).id, 9999);
    EXPECT_EQ(rows.at(1024).id, 1024);
    EXPECT_EQ(rows.maxID(), 9999);
    rows.removeAt(1023);
    EXPECT_EQ(rows.maxID(), 4999);
    EXPECT_EQ(snapshot.size(), 5000);
    EXPECT_EQ(snapshot.at(0).id, 0);
    for (int i = 0; i < 3000; ++i)
        rows.insert(10, CSVRow {20000 + i, {}});
    EXPECT_EQ(rows.size(), 7999);
    EXPECT_EQ(rows.at(10).id, 22999);
    EXPECT_EQ(rows.at(3010).id, 11);
}

TEST(CSVDocument, CellOutsideTheRowIsEmpty)
{
    const CSVDocument document = CSVParser::parse(QStringLiteral("a,b,c\n1,2,3"));
    EXPECT_EQ(document.cell(0, 4), QString());
    EXPECT_EQ(document.cell(5, 0), QString());
    EXPECT_EQ(document.nextRowID(), 1);
    EXPECT_EQ(CSVDocument {}.nextRowID(), 0);
}
