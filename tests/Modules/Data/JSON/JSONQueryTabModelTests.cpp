// The query tab over the bundled JSONPath and JMESPath libraries: runs, failures, staleness,
// the JMESPath caches and the result encodings.
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONQueryTabModel.h"
#include "Extensions/JSONValueWriter.h"
#include "JSONTestPrinters.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using testing_support::waitUntil;
using Kind = JSONQueryExecutionState::Kind;

namespace {

class QueryTab : public testing::Test
{
protected:
    JSONDocumentSession session;
    JSONQueryEngine engine = JSONQueryEngine::jsonPath;
    QString jsonPath;
    QString jmesPath;
    JSONQueryTabModel tab{&session,
                          {[this] { return engine; }, [this](JSONQueryEngine e) { engine = e; },
                           [this](JSONQueryEngine e) { return e == JSONQueryEngine::jmesPath ? jmesPath : jsonPath; },
                           [this](JSONQueryEngine e, const QString &text) {
                               (e == JSONQueryEngine::jmesPath ? jmesPath : jsonPath) = text;
                           }}};

    // Runs EXPRESSION with the selected engine and waits for the outcome.
    JSONQueryExecutionState run(const QString &expression)
    {
        tab.setActiveQuery(expression);
        tab.runQuery();
        EXPECT_TRUE(waitUntil([this] { return tab.executionState().kind != Kind::running; }, 20000));
        return tab.executionState();
    }
};

} // namespace

TEST_F(QueryTab, JSONPathMatchesComeBackAsOnePrettyArray)
{
    session.replaceCommittedText(QStringLiteral("{\"a\": [1, null, {\"y\": 2, \"x\": \"p/q\"}]}"));
    EXPECT_EQ(run(QStringLiteral("$.a[*]")).kind, Kind::succeeded);
    EXPECT_EQ(tab.result(), QStringLiteral("[\n  1,\n  null,\n  {\n    \"x\": \"p\\/q\",\n    \"y\": 2\n  }\n]"));
    EXPECT_EQ(run(QStringLiteral("$.nothing")).kind, Kind::succeeded);
    EXPECT_EQ(tab.result(), QStringLiteral("[]"));
    EXPECT_TRUE(tab.canCopy() == !tab.result().isEmpty());
}

TEST_F(QueryTab, RejectedExpressionsAndDocumentsFail)
{
    session.replaceCommittedText(QStringLiteral("{\"a\": 1}"));
    const auto rejected = run(QStringLiteral("a.b"));
    EXPECT_EQ(rejected.kind, Kind::failed);
    EXPECT_FALSE(rejected.message.isEmpty());
    EXPECT_TRUE(tab.result().isEmpty());
    EXPECT_EQ(run(QStringLiteral("$.a[(")).kind, Kind::failed);
    EXPECT_EQ(run(QStringLiteral("$.a[?(@.b==)]")).kind, Kind::succeeded); // no candidates to filter

    session.replaceCommittedText(QStringLiteral("{\"a\": [{\"b\": 1}]}"));
    const auto badFilter = run(QStringLiteral("$.a[?(@.b==)]"));
    EXPECT_EQ(badFilter.kind, Kind::failed);
    EXPECT_FALSE(badFilter.message.isEmpty());

    session.replaceCommittedText(QStringLiteral("{\"a\": // no\n 1}"));
    EXPECT_EQ(run(QStringLiteral("$.a")).kind, Kind::failed);
}

TEST_F(QueryTab, EmptyExpressionsDoNothingAndEmptyDocumentsFailAtOnce)
{
    tab.setActiveQuery(QStringLiteral("  \n "));
    EXPECT_FALSE(tab.canRun());
    tab.runQuery();
    EXPECT_EQ(tab.executionState().kind, Kind::idle);

    session.replaceCommittedText(QStringLiteral(" \n"));
    tab.setActiveQuery(QStringLiteral("$"));
    tab.runQuery();
    EXPECT_EQ(tab.executionState(), (JSONQueryExecutionState{Kind::failed, QStringLiteral("The JSON document is empty.")}));
    EXPECT_FALSE(tab.canStop());
}

TEST_F(QueryTab, JMESPathResultsAreSingleValues)
{
    tab.setSelectedEngine(JSONQueryEngine::jmesPath);
    session.replaceCommittedText(QStringLiteral("{\"s\": \"a/b\", \"t\": true, \"n\": 2.5, \"o\": {\"b\": 1, \"a\": [2]}}"));
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("s"), QStringLiteral("\"a\\/b\"")},
        {QStringLiteral("t"), QStringLiteral("true")},
        {QStringLiteral("n"), QStringLiteral("2.5")},
        {QStringLiteral("missing"), QStringLiteral("null")},
        {QStringLiteral("o"), QStringLiteral("{\n  \"a\": [\n    2\n  ],\n  \"b\": 1\n}")},
        {QStringLiteral("keys(o)"), QStringLiteral("[\n  \"b\",\n  \"a\"\n]")},
    };
    for (const auto &[expression, expected] : cases) {
        EXPECT_EQ(run(expression).kind, Kind::succeeded) << expression.toStdString();
        EXPECT_EQ(tab.result(), expected) << expression.toStdString();
    }
    const auto bad = run(QStringLiteral("o.["));
    EXPECT_EQ(bad.kind, Kind::failed);
    EXPECT_FALSE(bad.message.isEmpty());

    session.replaceCommittedText(QStringLiteral(" 42 "));
    EXPECT_EQ(run(QStringLiteral("@")).kind, Kind::succeeded);
    EXPECT_EQ(tab.result(), QStringLiteral("42"));
}

TEST_F(QueryTab, JMESPathKeepsTheParsedDocumentAndExpressionWhileTheyHold)
{
    tab.setSelectedEngine(JSONQueryEngine::jmesPath);
    session.replaceCommittedText(QStringLiteral("{\"a\": 1}"));
    run(QStringLiteral("a"));
    run(QStringLiteral("a"));
    EXPECT_EQ(tab.documentsParsed(), 1);
    EXPECT_EQ(tab.expressionsCompiled(), 1);
    EXPECT_EQ(tab.parsedDocumentRevision(), session.snapshotVersion());

    session.commitFromEditor(QStringLiteral("{\"a\": 2}"));
    EXPECT_FALSE(tab.parsedDocumentRevision());
    run(QStringLiteral("a"));
    EXPECT_EQ(tab.result(), QStringLiteral("2"));
    EXPECT_EQ(tab.documentsParsed(), 2);
    EXPECT_EQ(tab.expressionsCompiled(), 2);
    // A failed run keeps nothing new.
    run(QStringLiteral("a.["));
    EXPECT_EQ(tab.compiledJMESPathQuery(), QStringLiteral("a"));
}

TEST_F(QueryTab, OnlyTheNewestRunIsShownAndStopDropsTheLateOutcome)
{
    session.replaceCommittedText(QStringLiteral("{\"a\": 1, \"b\": 2}"));
    tab.setActiveQuery(QStringLiteral("$.a"));
    tab.runQuery();
    tab.setActiveQuery(QStringLiteral("$.b"));
    tab.runQuery();
    ASSERT_TRUE(waitUntil([this] { return tab.executionState().kind == Kind::succeeded; }, 20000));
    testing_support::spinEventLoop(100);
    EXPECT_EQ(tab.result(), QStringLiteral("[\n  2\n]"));

    tab.runQuery();
    EXPECT_TRUE(tab.canStop());
    tab.stopQuery();
    testing_support::spinEventLoop(300);
    EXPECT_EQ(tab.executionState().kind, Kind::idle);
    EXPECT_TRUE(tab.result().isEmpty());
}

TEST_F(QueryTab, SwitchingTheEngineClearsAFinishedRun)
{
    session.replaceCommittedText(QStringLiteral("[1]"));
    run(QStringLiteral("$[0]"));
    ASSERT_FALSE(tab.result().isEmpty());
    tab.setSelectedEngine(JSONQueryEngine::jmesPath);
    EXPECT_EQ(tab.executionState().kind, Kind::idle);
    EXPECT_TRUE(tab.result().isEmpty());
    // Each language keeps its own expression.
    EXPECT_EQ(tab.activeQuery(), QString());
    tab.setSelectedEngine(JSONQueryEngine::jsonPath);
    EXPECT_EQ(tab.activeQuery(), QStringLiteral("$[0]"));
}

TEST(JSONQueryEncoding, Fragments)
{
    EXPECT_EQ(JSONQueryTabModel::encodeQueryResult({QJsonValue(1), QJsonValue(QJsonValue::Null)}),
              QStringLiteral("[\n  1,\n  null\n]"));
    EXPECT_EQ(JSONQueryTabModel::encodeQueryResult({}), QStringLiteral("[]"));
    EXPECT_EQ(JSONQueryTabModel::encodeSingleResult(QJsonValue(QStringLiteral("a/b\n"))).value(),
              QStringLiteral("\"a\\/b\\n\""));
    EXPECT_EQ(JSONQueryTabModel::encodeSingleResult(QJsonValue(false)).value(), QStringLiteral("false"));
    EXPECT_EQ(JSONQueryTabModel::encodeSingleResult(QJsonValue(1e21)).value(), QStringLiteral("1e+21"));
    EXPECT_EQ(JSONQueryTabModel::encodeSingleResult(QJsonValue(3.0)).value(), QStringLiteral("3"));
    EXPECT_EQ(JSONQueryTabModel::encodeSingleResult(QJsonValue(QJsonValue::Undefined)).value(), QStringLiteral("null"));
    EXPECT_EQ(JSONValueWriter::write(QJsonObject{{"b", 1}, {"a", QJsonArray{}}}, JSONValueWriter::Style::compact),
              QStringLiteral("{\"a\":[],\"b\":1}"));
    EXPECT_EQ(JSONQueryEngines::fromRawValue(QStringLiteral("jmespath")), std::nullopt);
    EXPECT_EQ(JSONQueryEngines::fromRawValue(QStringLiteral("JMESPath")), JSONQueryEngine::jmesPath);
}
