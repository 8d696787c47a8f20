#pragma once

#include "Services/ServiceResult.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class JSONQueryEvaluator;
class ScriptEngine;

// Why a query step failed; the message is the user's text.
struct JSONQueryError
{
    QString message;
    [[nodiscard]] QString description() const { return message; }
};

// A document parsed for JMESPath searches, kept inside the query engine while a handle to it
// lives; dropping the last handle frees it at the engine's next call.
class JMESPathDocument final
{
public:
    ~JMESPathDocument();
    JMESPathDocument(const JMESPathDocument &) = delete;
    JMESPathDocument &operator=(const JMESPathDocument &) = delete;
    [[nodiscard]] quint64 id() const { return m_id; }

private:
    friend class JSONQueryEvaluator;
    JMESPathDocument(quint64 id, JSONQueryEvaluator *owner) : m_id(id), m_owner(owner) {}
    const quint64 m_id;
    JSONQueryEvaluator *const m_owner;
};

// A JMESPath expression the library has compiled without error.
struct JMESPathExpression
{
    QString text;
};

// The JSONPath and JMESPath evaluators of the query tab: the bundled jsonpath-plus and jmespath
// libraries in a script engine of their own ("com.brindlex.json.query"). Filters run in
// jsonpath-plus's safe evaluator, never through eval. One shared instance; every call may come
// from any thread and waits for the engine (calls are serialised on its queue).
class JSONQueryEvaluator final
{
public:
    [[nodiscard]] static JSONQueryEvaluator &shared();

    JSONQueryEvaluator();
    ~JSONQueryEvaluator();
    JSONQueryEvaluator(const JSONQueryEvaluator &) = delete;
    JSONQueryEvaluator &operator=(const JSONQueryEvaluator &) = delete;

    // An error message when PATH is not a JSONPath expression the evaluator accepts.
    [[nodiscard]] std::optional<QString> validateJSONPath(const QString &path);
    // The values PATH selects in the JSON TEXT, in the library's order (nulls included); an
    // error for a text that is not JSON or an expression the library rejects while evaluating.
    [[nodiscard]] ServiceResult<QList<QJsonValue>, JSONQueryError> evaluateJSONPath(const QString &path,
                                                                                    const QString &text);

    // Parses TEXT (a top-level scalar is allowed) for later searches.
    [[nodiscard]] ServiceResult<std::shared_ptr<const JMESPathDocument>, JSONQueryError>
    parseDocument(const QString &text);
    [[nodiscard]] ServiceResult<JMESPathExpression, JSONQueryError> compile(const QString &expression);
    // The value EXPRESSION selects in DOCUMENT; JSON null when nothing is selected.
    [[nodiscard]] ServiceResult<QJsonValue, JSONQueryError> search(const JMESPathExpression &expression,
                                                                  const JMESPathDocument &document);

    static constexpr const char *kQueueLabel = "com.brindlex.json.query";

private:
    friend class JMESPathDocument;
    std::optional<JSONQueryError> loadIfNeeded();
    void scheduleDrop(quint64 id);
    void dropPendingDocuments();

    std::mutex m_mutex; // the load and the list of documents to drop
    std::unique_ptr<ScriptEngine> m_engine;
    bool m_isLoaded = false;
    std::vector<quint64> m_pendingDrops;
    quint64 m_nextDocumentID = 1;
};
