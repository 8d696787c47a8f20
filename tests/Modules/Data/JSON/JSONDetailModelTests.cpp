// The inspector's drafts, type switches and Save rules, over entries made from real parses.
#include "Modules/Data/JSON/JSONDetailModel.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"
#include "JSONTestPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using ValueType = JSONInspectorModel::ValueType;

namespace {

// The entry of the first element of a one-element array holding VALUE_TEXT.
JSONInspectorEntry entryFor(const QString &valueText)
{
    const auto parsed = JSONTreeSourceParser::parse(u'[' + valueText + u']');
    EXPECT_TRUE(parsed.ok()) << valueText.toStdString();
    return JSONInspectorEntry::make(1, parsed.value());
}

struct Saved
{
    QStringList calls;
};

JSONInspectorModel::Actions recording(Saved &saved)
{
    return {
        [&saved](const JSONInspectorEntry &, const QString &text) { saved.calls.append(u"string:" + text); },
        [&saved](const JSONInspectorEntry &, double value) { saved.calls.append(u"number:" + QString::number(value)); },
        [&saved](const JSONInspectorEntry &, bool value) { saved.calls.append(value ? QStringLiteral("bool:true") : QStringLiteral("bool:false")); },
        [&saved](const JSONInspectorEntry &) { saved.calls.append(QStringLiteral("null")); },
    };
}

} // namespace

TEST(JSONInspectorEntry, SummarisesANode)
{
    const auto parsed = JSONTreeSourceParser::parse(QStringLiteral("{\"k\": [\"v\", {}], \"n\": 1}"));
    const JSONTreeDocument &document = parsed.value();
    const auto root = JSONInspectorEntry::make(0, document);
    EXPECT_EQ(root.key, QStringLiteral("$"));
    EXPECT_EQ(root.type, QStringLiteral("object"));
    EXPECT_TRUE(root.hasChildren);
    EXPECT_FALSE(root.fullValueText);
    const auto element = JSONInspectorEntry::make(2, document);
    EXPECT_EQ(element.key, QStringLiteral("0"));
    EXPECT_EQ(element.path, QStringLiteral("$.k[0]"));
    EXPECT_EQ(element.fullValueText, QStringLiteral("\"v\""));
    const auto empty = JSONInspectorEntry::make(3, document);
    EXPECT_FALSE(empty.hasChildren);
    EXPECT_EQ(empty.fullValueText, QStringLiteral("{}"));
}

TEST(JSONInspectorModel, AStringOpensUnescapedAndSavesOnlyWhenChanged)
{
    Saved saved;
    JSONInspectorModel model(entryFor(QStringLiteral("\"line\\nquote\\\"\"")), recording(saved));
    EXPECT_EQ(model.selectedType(), ValueType::string);
    EXPECT_EQ(model.primitiveValue(), QStringLiteral("line\nquote\""));
    EXPECT_FALSE(model.canSave());
    model.save();
    EXPECT_TRUE(saved.calls.isEmpty());
    model.setPrimitiveValue(QStringLiteral("new"));
    EXPECT_TRUE(model.canSave());
    model.save();
    EXPECT_EQ(saved.calls, QStringList{QStringLiteral("string:new")});
    EXPECT_TRUE(model.isSaving());
    EXPECT_FALSE(model.canSave() && !model.isSaving());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !model.isSaving(); }));
}

TEST(JSONInspectorModel, NumbersCompareByValue)
{
    Saved saved;
    JSONInspectorModel model(entryFor(QStringLiteral("12.50")), recording(saved));
    EXPECT_EQ(model.selectedType(), ValueType::number);
    EXPECT_EQ(model.numberDraft(), 12.5);
    model.setNumberDraft(12.5);
    EXPECT_FALSE(model.canSave());
    model.setNumberDraft(13);
    EXPECT_TRUE(model.canSave());
    model.setNumberDraft(std::nullopt);
    EXPECT_FALSE(model.canSave());
    // Values without JSON text are not offered.
    model.setNumberDraft(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(model.canSave());
}

TEST(JSONInspectorModel, TypeSwitchesTakeDraftsFromTheStringDraft)
{
    Saved saved;
    JSONInspectorModel model(entryFor(QStringLiteral("\"42\"")), recording(saved));
    model.setSelectedType(ValueType::number);
    EXPECT_EQ(model.numberDraft(), 42);
    EXPECT_TRUE(model.canSave());
    model.save();
    EXPECT_EQ(saved.calls, QStringList{QStringLiteral("number:42")});

    // The number draft is kept across String and back; Bool is always taken anew.
    model.setSelectedType(ValueType::string);
    model.setPrimitiveValue(QStringLiteral("true"));
    model.setSelectedType(ValueType::number);
    EXPECT_EQ(model.numberDraft(), 42);
    model.setSelectedType(ValueType::boolean);
    EXPECT_TRUE(model.boolDraft());
    model.setSelectedType(ValueType::string);
    model.setPrimitiveValue(QStringLiteral("no"));
    model.setSelectedType(ValueType::boolean);
    EXPECT_FALSE(model.boolDraft());

    JSONInspectorModel words(entryFor(QStringLiteral("\"words\"")), recording(saved));
    words.setSelectedType(ValueType::number);
    EXPECT_FALSE(words.numberDraft());
    EXPECT_FALSE(words.canSave());
}

TEST(JSONInspectorModel, BooleansAndNull)
{
    Saved saved;
    JSONInspectorModel truth(entryFor(QStringLiteral("true")), recording(saved));
    EXPECT_EQ(truth.selectedType(), ValueType::boolean);
    EXPECT_FALSE(truth.canSave());
    truth.setBoolDraft(false);
    EXPECT_TRUE(truth.canSave());
    truth.save();

    JSONInspectorModel nothing(entryFor(QStringLiteral("null")), recording(saved));
    EXPECT_EQ(nothing.selectedType(), ValueType::null);
    EXPECT_FALSE(nothing.canSave());
    nothing.setSelectedType(ValueType::string);
    EXPECT_EQ(nothing.primitiveValue(), QStringLiteral("null"));
    EXPECT_TRUE(nothing.canSave());
    nothing.save();
    EXPECT_EQ(saved.calls, (QStringList{QStringLiteral("bool:false"), QStringLiteral("string:null")}));
}

TEST(JSONInspectorModel, EmptyContainersAreEditedLikeStrings)
{
    Saved saved;
    JSONInspectorModel model(entryFor(QStringLiteral("[ ]")), recording(saved));
    EXPECT_EQ(model.selectedType(), ValueType::string);
    EXPECT_EQ(model.primitiveValue(), QStringLiteral("[ ]"));
    EXPECT_FALSE(model.canSave());
    model.setSelectedType(ValueType::null);
    EXPECT_TRUE(model.canSave());
}

TEST(JSONInspectorModel, ANewNodeResetsTheDraftsAndTheSameNodeKeepsThem)
{
    Saved saved;
    const auto parsed = JSONTreeSourceParser::parse(QStringLiteral("[\"a\", 5]"));
    JSONInspectorModel model(JSONInspectorEntry::make(1, parsed.value()), recording(saved));
    model.setPrimitiveValue(QStringLiteral("edited"));
    model.setEntry(JSONInspectorEntry::make(1, parsed.value()));
    EXPECT_EQ(model.primitiveValue(), QStringLiteral("edited"));
    model.setEntry(JSONInspectorEntry::make(2, parsed.value()));
    EXPECT_EQ(model.selectedType(), ValueType::number);
    EXPECT_EQ(model.primitiveValue(), QStringLiteral("5"));
    EXPECT_FALSE(model.isSaving());
}

TEST(JSONInspectorModel, ReadsNumbersWithTheCLocaleRules)
{
    const std::vector<std::pair<QString, std::optional<double>>> cases{
        {QStringLiteral("42"), 42.0},       {QStringLiteral("-1.5e2"), -150.0},
        {QStringLiteral("0x10"), 16.0},     {QStringLiteral("+3"), 3.0},
        {QString(), std::nullopt},          {QStringLiteral(" 1"), std::nullopt},
        {QStringLiteral("1 "), std::nullopt}, {QStringLiteral("1,5"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(JSONInspectorModel::readNumber(text), expected) << text.toStdString();
    EXPECT_EQ(JSONInspectorModel::valueType(QStringLiteral("Bool")), ValueType::boolean);
    EXPECT_EQ(JSONInspectorModel::valueType(QStringLiteral("bool")), std::nullopt);
}
