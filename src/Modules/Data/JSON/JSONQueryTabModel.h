#pragma once

#include "Modules/Data/JSON/JSONQueryEvaluator.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class JSONDocumentSession;

// The query languages, in the engine menu's order.
enum class JSONQueryEngine { jsonPath, jmesPath };

namespace JSONQueryEngines {
// "JSONPath", "JMESPath".
[[nodiscard]] QString rawValue(JSONQueryEngine engine);
// Exactly the two raw values; nothing for any other text.
[[nodiscard]] std::optional<JSONQueryEngine> fromRawValue(const QString &text);
} // namespace JSONQueryEngines

// The state of the current run of the query tab.
struct JSONQueryExecutionState
{
    enum class Kind { idle, running, succeeded, failed };
    Kind kind = Kind::idle;
    QString message; // for failed

    friend bool operator==(const JSONQueryExecutionState &, const JSONQueryExecutionState &) = default;
};

// The query tab's own errors; the description is the user's text.
struct JSONQueryViewError
{
    enum class Kind { invalidQuery, executionFailed, invalidUTF8 };
    Kind kind = Kind::executionFailed;
    QString message;

    [[nodiscard]] QString errorDescription() const;
};

// The query tab: runs the selected language's expression over the window's current text on a
// background thread and shows the outcome as JSON text. Only the newest run's outcome is ever
// applied; Stop and a new run make earlier ones stale. JMESPath runs keep the parsed document
// while the session's snapshot version holds, and the compiled expression while its text does.
// The language and both expressions belong to the window (the root view stores them); the rest
// lives as long as the tab. Main thread.
class JSONQueryTabModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr int loadingIndicatorDelayMs = 300;
    static constexpr double loadingIndicatorMinimumSeconds = 0.3;

    // The window's stored choices, read and written through these.
    struct Bindings
    {
        std::function<JSONQueryEngine()> engine;
        std::function<void(JSONQueryEngine)> setEngine;
        std::function<QString(JSONQueryEngine)> query;
        std::function<void(JSONQueryEngine, const QString &)> setQuery;
    };

    JSONQueryTabModel(JSONDocumentSession *session, Bindings bindings, QObject *parent = nullptr);
    ~JSONQueryTabModel() override;

    [[nodiscard]] JSONQueryEngine selectedEngine() const;
    void setSelectedEngine(JSONQueryEngine engine);
    // The selected language's expression.
    [[nodiscard]] QString activeQuery() const;
    void setActiveQuery(const QString &text);

    [[nodiscard]] const QString &result() const { return m_result; }
    [[nodiscard]] const JSONQueryExecutionState &executionState() const { return m_executionState; }
    [[nodiscard]] bool showLoadingIndicator() const { return m_showLoadingIndicator; }
    [[nodiscard]] bool canRun() const;
    [[nodiscard]] bool canStop() const { return m_executionState.kind == JSONQueryExecutionState::Kind::running; }
    [[nodiscard]] bool canCopy() const { return !m_result.isEmpty(); }
    [[nodiscard]] std::optional<qint64> parsedDocumentRevision() const { return m_parsedDocumentRevision; }
    [[nodiscard]] const QString &compiledJMESPathQuery() const { return m_compiledJMESPathQuery; }
    // How many documents and expressions JMESPath runs have parsed and compiled (for tests).
    [[nodiscard]] int documentsParsed() const { return m_documentsParsed; }
    [[nodiscard]] int expressionsCompiled() const { return m_expressionsCompiled; }

    void runQuery();
    void stopQuery();

    // Result encodings (any thread): JSONPath's matches as one pretty array; a JMESPath value
    // as null, a quoted string, a Boolean, a number or a pretty container.
    [[nodiscard]] static QString encodeQueryResult(const QList<QJsonValue> &matches);
    [[nodiscard]] static ServiceResult<QString, JSONQueryViewError> encodeSingleResult(const QJsonValue &value);
    [[nodiscard]] static QString encodeJSONFragment(const QJsonValue &value);

Q_SIGNALS:
    void changed();
    // The selected language or its expression changed.
    void queryChanged();

private:
    struct Outcome
    {
        bool succeeded = false;
        QString output;
        QString failure;
        std::shared_ptr<const JMESPathDocument> document;
        std::optional<JMESPathExpression> expression;
        QString trimmedQuery;
        JSONQueryEngine engine = JSONQueryEngine::jsonPath;
        qint64 revision = 0;
        bool parsedDocument = false;
        bool compiledExpression = false;
    };

    void snapshotVersionChanged(qint64 version);
    void engineChanged();
    void receive(const QUuid &taskID, Outcome outcome);
    void finish(const QUuid &taskID, Outcome outcome);
    void complete(Outcome outcome);

    QPointer<JSONDocumentSession> m_session;
    Bindings m_bindings;
    QString m_result;
    JSONQueryExecutionState m_executionState;
    std::optional<qint64> m_parsedDocumentRevision;
    std::shared_ptr<const JMESPathDocument> m_parsedDocument;
    QUuid m_runningTaskID = QUuid::createUuid();
    bool m_showLoadingIndicator = false;
    std::optional<double> m_loadingIndicatorShownAt;
    QString m_compiledJMESPathQuery;
    std::optional<JMESPathExpression> m_compiledJMESExpression;
    int m_documentsParsed = 0;
    int m_expressionsCompiled = 0;
};
