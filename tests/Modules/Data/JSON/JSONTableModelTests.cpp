// The outline's rows: visibility under collapsing, what each row shows and the row actions.
#include "Modules/Data/JSON/JSONTableModel.h"
#include "Modules/Data/JSON/JSONTextPosition.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"
#include "JSONTestPrinters.h"

#include <gtest/gtest.h>

namespace {

JSONTheme distinctTheme()
{
    JSONTheme theme;
    theme.keyColor = QColor(1, 0, 0);
    theme.stringColor = QColor(2, 0, 0);
    theme.startColor = QColor(3, 0, 0);
    theme.numberColor = QColor(4, 0, 0);
    theme.booleanColor = QColor(5, 0, 0);
    theme.nullColor = QColor(6, 0, 0);
    theme.punctuationColor = QColor(7, 0, 0);
    return theme;
}

JSONTreeDocument parsed(const QString &text)
{
    return JSONTreeSourceParser::parse(text).value();
}

QString keyText(const QList<JSONTableModel::TextPart> &parts)
{
    QString text;
    for (const auto &part : parts)
        text += part.text;
    return text;
}

} // namespace

TEST(JSONTableModel, RowsShowKeysValuesTypesAndIcons)
{
    const QString text = QStringLiteral(
        "{\"obj\": {}, \"list\": [\"https://x.org\", \"http://y\", 1.50, true, null], \"full\": {\"k\": 1}}");
    JSONTableModel model;
    model.update(parsed(text), 1, {}, QStringLiteral("look"), distinctTheme());
    ASSERT_EQ(model.rowCount(), 10);
    struct Row
    {
        int level;
        QString key, value, type, icon;
    };
    const std::vector<Row> expected{
        {0, "$", "", "object {3}", "curlybraces"},
        {1, "obj: ", "", "object {0}", "curlybraces"},
        {1, "list", "[5]", "array [5]", "list.bullet"},
        {2, "[0]", "\"https://x.org\"", "string", "globe"},
        {2, "[1]", "\"http://y\"", "string", "text.quote"},
        {2, "[2]", "1.50", "number", "number"},
        {2, "[3]", "true", "boolean", "checkmark.square"},
        {2, "[4]", "null", "null", "xmark.square"},
        {1, "full: ", "", "object {1}", "curlybraces"},
        {2, "k: ", "1", "number", "number"},
    };
    for (int row = 0; row < int(expected.size()); ++row) {
        const auto presentation = model.presentation(row);
        EXPECT_EQ(presentation.node.level, expected[std::size_t(row)].level) << row;
        EXPECT_EQ(keyText(presentation.key), expected[std::size_t(row)].key) << row;
        EXPECT_EQ(presentation.value, expected[std::size_t(row)].value) << row;
        EXPECT_EQ(presentation.typeSignature, expected[std::size_t(row)].type) << row;
        EXPECT_EQ(presentation.iconName, expected[std::size_t(row)].icon) << row;
    }
    const auto root = model.presentation(0);
    EXPECT_EQ(root.key.front().color, QColor(3, 0, 0));
    EXPECT_EQ(model.presentation(2).valueColor, QColor(Qt::transparent));
    EXPECT_EQ(model.presentation(1).valueColor, QColor(Qt::black));
    EXPECT_EQ(model.presentation(5).valueColor, QColor(4, 0, 0));
    EXPECT_EQ(model.nodeJSON(0), text);
    EXPECT_EQ(model.nodeJSON(3), QStringLiteral("\"https://x.org\""));
    EXPECT_FALSE(model.nodeJSON(99));
}

TEST(JSONTableModel, CollapsingHidesDescendantsAndReportsTheSet)
{
    const auto document = parsed(QStringLiteral("[[1, [2]], [3]]"));
    QSet<qint64> reported;
    JSONTableModel model;
    model.setOnCollapsedNodesChanged([&](const QSet<qint64> &set) { reported = set; });
    model.update(document, 1, {}, QString(), distinctTheme());
    EXPECT_EQ(model.rowCount(), 7);

    model.toggleNode(1); // the first inner array
    EXPECT_EQ(reported, QSet<qint64>{1});
    EXPECT_EQ(model.rowCount(), 4);
    // The tab hands the same set back: no second rebuild.
    EXPECT_FALSE(model.update(document, 1, reported, QString(), distinctTheme()));
    model.toggleNode(1);
    EXPECT_EQ(model.rowCount(), 7);

    model.collapseAllChildren(1);
    EXPECT_EQ(reported, (QSet<qint64>{1, 2, 3, 4}));
    model.toggleNode(1);
    EXPECT_EQ(model.rowCount(), 6); // the inner [2] stays collapsed
    model.expandAllChildren(0);
    EXPECT_TRUE(reported.isEmpty());

    model.update(document, 2, {0, 99}, QString(), distinctTheme());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.update(document, 2, {}, QStringLiteral("other look"), distinctTheme()));
    EXPECT_EQ(model.rowOf(4), 4);

    const auto rows = JSONTableModel::calculateVisibleNodes(document, {5});
    ASSERT_EQ(rows.size(), std::size_t(6));
    EXPECT_EQ(rows[5], (FlattenedNode{5, 1, 0}));
}

TEST(JSONTableModel, ASinglePrimitiveIsOneRow)
{
    JSONTableModel model;
    model.update(parsed(QStringLiteral("\"x\"")), 1, {}, QString(), distinctTheme());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(keyText(model.presentation(0).key), QStringLiteral("$"));
    EXPECT_EQ(model.presentation(0).typeSignature, QStringLiteral("string"));
    const QString longString = u'"' + QString(2000, u'a') + u'"';
    model.update(parsed(longString), 2, {}, QString(), distinctTheme());
    EXPECT_EQ(model.presentation(0).value, longString.left(1024) + QStringLiteral("..."));
}

TEST(JSONTextPosition, LinesAndColumns)
{
    struct Case
    {
        QString text;
        qsizetype offset;
        JSONLineColumn expected;
    };
    const std::vector<Case> cases{
        {QString(), 0, {1, 1}},
        {QStringLiteral("abc"), 3, {1, 4}},
        {QStringLiteral("abc"), 99, {1, 4}},
        {QStringLiteral("abc"), -4, {1, 1}},
        {QStringLiteral("ab\n"), 3, {2, 1}},
        {QStringLiteral("ab\ncd"), 2, {1, 3}},
        {QStringLiteral("ab\r\ncd"), 3, {1, 4}},
        {QStringLiteral("ab\r\ncd"), 4, {2, 1}},
        {QStringLiteral("a\rb\u2028c\u0085d\u2029e"), 8, {5, 1}},
        {QStringLiteral("x\n\ny"), 3, {3, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSONTextPosition::lineColumn(c.text, c.offset), c.expected)
            << c.text.toStdString() << " @" << c.offset;
}
