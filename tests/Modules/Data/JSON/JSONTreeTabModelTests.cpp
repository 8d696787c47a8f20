// The tree tab: background parses in step with the session, the large-document rule, collapsed
// nodes, failure diagnostics and value edits written through the editor bridge.
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONTreeTabModel.h"
#include "FakeEditorBridge.h"
#include "JSONTestPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::spinEventLoop;
using testing_support::waitUntil;

namespace {

class TreeTab : public testing::Test
{
protected:
    JSONDocumentSession session;
    std::shared_ptr<FakeEditorBridge> bridge = std::make_shared<FakeEditorBridge>();
    QStringList persisted;
    JSONTreeTabModel tab{&session, [this](const QString &text) { persisted.append(text); }};

    // Puts TEXT in as a whole new document, as a load does, with the editor showing it.
    void load(const QString &text)
    {
        bridge->text = text;
        session.setEditorBridge(bridge);
        session.replaceCommittedText(text);
    }
    // The editor's idle report of its current text, as the tool commits it.
    void commitEditor() { session.commitFromEditor(bridge->text); }

    bool settled() { return waitUntil([this] { return !tab.isLoading(); }); }
    // Finds the node whose value text is VALUE.
    qint64 nodeWithValue(const QString &value)
    {
        const auto &document = *tab.treeDocument();
        for (qint64 id = 0; id < document.nodeCount(); ++id) {
            if (document.sourceText(document.valueRange(id)) == value)
                return id;
        }
        ADD_FAILURE() << "no node holds " << value.toStdString();
        return -1;
    }
};

} // namespace

TEST_F(TreeTab, OutlinesTheDocumentWhenShownAndWhenReplaced)
{
    session.replaceCommittedText(QStringLiteral("{\"a\": [1, 2]}"));
    tab.appear();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(tab.treeDocument());
    EXPECT_EQ(tab.treeDocument()->nodeCount(), 4);
    EXPECT_EQ(tab.overlay(), JSONTreeTabModel::Overlay::none);
    const qint64 version = tab.treeVersion();

    load(QStringLiteral("[true]"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(tab.treeDocument()->nodeCount(), 2);
    EXPECT_GT(tab.treeVersion(), version);
}

TEST_F(TreeTab, BlankTextIsNeitherParsedNorAFailure)
{
    session.replaceCommittedText(QStringLiteral(" \n\t "));
    tab.appear();
    EXPECT_FALSE(tab.isLoading());
    EXPECT_FALSE(tab.treeDocument());
    EXPECT_FALSE(tab.parseError());
    EXPECT_EQ(tab.overlay(), JSONTreeTabModel::Overlay::none);
}

TEST_F(TreeTab, AFailedParseShowsInvalidJSONAndEmptiesTheCollapsedSet)
{
    load(QStringLiteral("[[1], [2]]"));
    tab.appear();
    ASSERT_TRUE(settled());
    tab.setCollapsedNodes({1});
    load(QStringLiteral("[[1], [2],]"));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(tab.treeDocument());
    EXPECT_EQ(tab.parseError(), QStringLiteral("invalidNumber(10)"));
    EXPECT_TRUE(tab.collapsedNodes().isEmpty());
    EXPECT_EQ(tab.overlay(), JSONTreeTabModel::Overlay::invalidJSON);
}

TEST_F(TreeTab, OnlyTheNewestRequestIsApplied)
{
    tab.appear();
    load(QStringLiteral("[1, 2, 3]"));
    load(QStringLiteral("{\"only\": true}"));
    ASSERT_TRUE(settled());
    spinEventLoop(50);
    ASSERT_TRUE(tab.treeDocument());
    EXPECT_EQ(tab.treeDocument()->source(), QStringLiteral("{\"only\": true}"));
}

TEST_F(TreeTab, CollapsedNodesSurviveWhileTheyExist)
{
    load(QStringLiteral("[[1], [2], [3]]"));
    tab.appear();
    ASSERT_TRUE(settled());
    tab.setCollapsedNodes({3, 5});
    // An edit typed in the editor of a small document re-parses after the quiet period.
    bridge->text = QStringLiteral("[[1], [2]]");
    commitEditor();
    ASSERT_TRUE(waitUntil([this] { return tab.treeDocument()->nodeCount() == 5 && !tab.isLoading(); }));
    EXPECT_EQ(tab.collapsedNodes(), (QSet<qint64>{3}));
}

TEST_F(TreeTab, LargeDocumentsAreOutlinedOnRequestAndMarkedOutOfDate)
{
    const auto arrayOfLength = [](qsizetype length) -> QString {
        QString text = QStringLiteral("[");
        text += QString(length - 3, u' ');
        text += QStringLiteral("1]");
        return text;
    };
    const QString atLimit = arrayOfLength(JSONTreeTabModel::autoPreviewLimit);
    ASSERT_EQ(atLimit.size(), JSONTreeTabModel::autoPreviewLimit);
    load(atLimit);
    tab.appear();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(tab.treeDocument());

    load(arrayOfLength(JSONTreeTabModel::autoPreviewLimit + 1));
    EXPECT_FALSE(tab.isLoading());
    EXPECT_FALSE(tab.treeDocument());
    EXPECT_EQ(tab.overlay(), JSONTreeTabModel::Overlay::largeDocument);

    tab.refreshPreview();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(tab.treeDocument());
    EXPECT_EQ(tab.overlay(), JSONTreeTabModel::Overlay::none);

    // Editing a previewed large document marks the preview out of date instead of parsing.
    const qint64 version = tab.treeVersion();
    session.markEditorEdited();
    EXPECT_TRUE(tab.isPreviewStale());
    spinEventLoop(JSONTreeTabModel::editQuietPeriodMs + 100);
    EXPECT_EQ(tab.treeVersion(), version);
    tab.refreshPreview();
    EXPECT_FALSE(tab.isPreviewStale());
    ASSERT_TRUE(settled());
}

TEST_F(TreeTab, AValueEditIsWrittenThroughTheEditorAndPatchesTheOutline)
{
    load(QStringLiteral("{\"list\": [1, \"two\", 3], \"after\": null}"));
    tab.appear();
    ASSERT_TRUE(settled());
    const qint64 two = nodeWithValue(QStringLiteral("\"two\""));
    tab.inspectNode(two);
    ASSERT_TRUE(tab.inspectedEntry());

    tab.handleSaveStringEdit(*tab.inspectedEntry(), QStringLiteral("q\"b\\t\tl\nf\f"));
    const QString literal = QStringLiteral("\"q\\\"b\\\\t\\tl\\nf\\u000c\"");
    EXPECT_EQ(bridge->text, QStringLiteral("{\"list\": [1, ") + literal + QStringLiteral(", 3], \"after\": null}"));
    EXPECT_EQ(tab.treeDocument()->source(), bridge->text);
    EXPECT_EQ(tab.inspectedEntry()->fullValueText, literal);
    EXPECT_EQ(tab.suppressedPreviewEditVersion(), session.editVersion() + 1);

    // The editor's report of that edit does not re-parse the outline ...
    const qint64 version = tab.treeVersion();
    commitEditor();
    spinEventLoop(JSONTreeTabModel::editQuietPeriodMs + 150);
    EXPECT_EQ(tab.treeVersion(), version);
    EXPECT_FALSE(tab.suppressedPreviewEditVersion());
    // ... but the next typed edit does.
    bridge->text.replace(QStringLiteral("null"), QStringLiteral("true"));
    commitEditor();
    ASSERT_TRUE(waitUntil([&] { return tab.treeVersion() > version && !tab.isLoading(); }));

    // Numbers are written without a fraction when integral; keywords bare.
    const qint64 three = nodeWithValue(QStringLiteral("3"));
    tab.handleSaveNumberEdit(JSONInspectorEntry::make(three, *tab.treeDocument()), 12.0);
    EXPECT_TRUE(bridge->text.contains(QStringLiteral(", 12]")));
    EXPECT_EQ(tab.treeDocument()->type(three), JSONType::number);
    const qint64 one = nodeWithValue(QStringLiteral("1"));
    tab.handleSaveBoolEdit(JSONInspectorEntry::make(one, *tab.treeDocument()), false);
    EXPECT_TRUE(bridge->text.startsWith(QStringLiteral("{\"list\": [false, ")));
    // The node's kind follows its new value.
    EXPECT_EQ(tab.treeDocument()->type(one), JSONType::boolean);
    tab.handleSaveNullEdit(JSONInspectorEntry::make(one, *tab.treeDocument()));
    EXPECT_TRUE(bridge->text.startsWith(QStringLiteral("{\"list\": [null, ")));
}

TEST_F(TreeTab, AnEditOverAChangedDocumentFindsItsValueAnew)
{
    load(QStringLiteral("{\"a\": 1, \"b\": 2}"));
    tab.appear();
    ASSERT_TRUE(settled());
    const qint64 b = nodeWithValue(QStringLiteral("2"));
    const JSONInspectorEntry entry = JSONInspectorEntry::make(b, *tab.treeDocument());
    // The user typed before the outline caught up: the old range now holds other text.
    bridge->text = QStringLiteral("{\"a\": 1000, \"b\": 2}");
    tab.handleSaveNumberEdit(entry, 7);
    EXPECT_EQ(bridge->text, QStringLiteral("{\"a\": 1000, \"b\": 7}"));
    EXPECT_EQ(tab.treeDocument()->source(), bridge->text);

    // A value that no longer exists is not written anywhere.
    const JSONInspectorEntry gone = JSONInspectorEntry::make(nodeWithValue(QStringLiteral("7")), *tab.treeDocument());
    bridge->text = QStringLiteral("{\"a\": 1000}");
    const int edits = bridge->edits;
    tab.handleSaveNumberEdit(gone, 8);
    EXPECT_EQ(bridge->edits, edits);
    EXPECT_EQ(bridge->text, QStringLiteral("{\"a\": 1000}"));

    // A document that no longer parses is left alone and the outline says it is old.
    bridge->text = QStringLiteral("{\"a\": ");
    tab.handleSaveNumberEdit(JSONInspectorEntry::make(1, *tab.treeDocument()), 9);
    EXPECT_EQ(bridge->text, QStringLiteral("{\"a\": "));
    EXPECT_TRUE(tab.isPreviewStale());
}

TEST_F(TreeTab, WithoutAnEditorTheDocumentTakesTheEditThroughThePersistCallback)
{
    session.replaceCommittedText(QStringLiteral("[1, 2]"));
    tab.appear();
    ASSERT_TRUE(settled());
    tab.handleSaveNumberEdit(JSONInspectorEntry::make(2, *tab.treeDocument()), 2.5);
    EXPECT_EQ(persisted, QStringList{QStringLiteral("[1, 2.5]")});
    EXPECT_EQ(tab.treeDocument()->source(), QStringLiteral("[1, 2.5]"));
}

TEST(TreeTabDiagnostics, FailureOffsetsAndContext)
{
    EXPECT_EQ(JSONTreeTabModel::parseFailureOffset(QStringLiteral("unexpectedToken(17)")), 17);
    EXPECT_EQ(JSONTreeTabModel::parseFailureOffset(QStringLiteral("expectedCommaOrTerminator(\"]\", 40)")), 40);
    EXPECT_EQ(JSONTreeTabModel::parseFailureOffset(QStringLiteral("unexpectedEnd")), std::nullopt);
    EXPECT_EQ(JSONTreeTabModel::parseFailureOffset(QStringLiteral("x(1, +5)")), 5);
    EXPECT_EQ(JSONTreeTabModel::parseFailureOffset(QStringLiteral("x(a)")), std::nullopt);
    EXPECT_EQ(JSONTreeTabModel::parseFailureOffset(QStringLiteral("x(,,)")), std::nullopt);
    EXPECT_EQ(JSONTreeTabModel::parseFailureOffset(QStringLiteral("x)(")), std::nullopt);
    EXPECT_EQ(JSONTreeTabModel::parseFailureOffset(QStringLiteral("x(99999999999999999999)")), std::nullopt);

    const QString text = QStringLiteral("[1,\n2,\n\tx]");
    EXPECT_EQ(JSONTreeTabModel::makeParseFailureContext(text, 0),
              QStringLiteral("offset=0 line=1 column=1 char=[ snippet=[1,\\n2,\\n\tx]"));
    EXPECT_EQ(JSONTreeTabModel::makeParseFailureContext(text, 7),
              QStringLiteral("offset=7 line=3 column=1 char=\\t snippet=[1,\\n2,\\n\tx]"));
    EXPECT_TRUE(JSONTreeTabModel::makeParseFailureContext(text, 99).startsWith(
        QStringLiteral("offset=10 line=3 column=4 char=<eof>")));
    const QString longText(500, u'a');
    EXPECT_EQ(JSONTreeTabModel::makeParseFailureContext(longText, 300).section(QStringLiteral("snippet="), 1).size(), 240);
}

TEST(TreeTabDiagnostics, ValueTexts)
{
    EXPECT_EQ(JSONTreeTabModel::escapeJSONString(QStringLiteral("a\"b\\c\nd\re\tf\u0001é😀")),
              QStringLiteral("a\\\"b\\\\c\\nd\\re\\tf\\u0001é😀"));
    EXPECT_EQ(JSONTreeTabModel::numberText(3), QStringLiteral("3"));
    EXPECT_EQ(JSONTreeTabModel::numberText(-0.5), QStringLiteral("-0.5"));
    EXPECT_EQ(JSONTreeTabModel::numberText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(JSONTreeTabModel::numberText(1e21), QStringLiteral("1e+21"));
}

TEST_F(TreeTab, AnEditSavedWithinTheQuietTimeStillReachesTheTree)
{
    load(QStringLiteral("{\"a\": 1}"));
    tab.appear();
    ASSERT_TRUE(settled());
    ASSERT_EQ(tab.treeDocument()->nodeCount(), 2);

    // The editor's report of a new member, and Save at once: the document is clean again before
    // the tree's quiet time has passed.
    bridge->text = QStringLiteral("{\"a\": 1, \"b\": 2}");
    commitEditor();
    session.commitSavedText(bridge->text, TextSnapshot(bridge->text));
    ASSERT_FALSE(session.isDirty());

    ASSERT_TRUE(waitUntil([this] { return tab.treeDocument() && tab.treeDocument()->nodeCount() == 3; },
                          JSONTreeTabModel::editQuietPeriodMs * 6));
    EXPECT_EQ(tab.treeDocument()->source(), bridge->text);
}
