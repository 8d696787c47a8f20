#pragma once

#include "Modules/Data/JSON/JSONDetailEntry.h"
#include "Modules/Data/JSON/JSONTextPosition.h"
#include "Modules/Data/JSON/JSONTreeDocument.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class JSONDocumentSession;

// The state of the JSON tool's tree tab: the outline of the window's document, kept in step
// with the session by background parses (only the newest request's result is applied), the
// large-document rule, the selection, the collapsed nodes, the inspected node and the value
// edits the inspector sends back. Lives as long as the tab is on screen; main thread.
class JSONTreeTabModel final : public QObject
{
    Q_OBJECT

public:
    // Documents longer than this are outlined only on request.
    static constexpr qsizetype autoPreviewLimit = 5'000'000;
    static constexpr int loadingIndicatorDelayMs = 300;
    static constexpr double loadingIndicatorMinimumSeconds = 0.3;
    static constexpr int editQuietPeriodMs = 500;

    // What covers the outline, the first that applies.
    enum class Overlay { none, invalidJSON, loading, largeDocument };

    JSONTreeTabModel(JSONDocumentSession *session, std::function<void(const QString &)> onPersistText,
                     QObject *parent = nullptr);
    ~JSONTreeTabModel() override;

    // The tab came on screen / went away (the first and last hooks).
    void appear();
    void disappear();

    [[nodiscard]] const std::optional<JSONTreeDocument> &treeDocument() const { return m_treeDocument; }
    [[nodiscard]] const std::optional<QString> &parseError() const { return m_parseError; }
    [[nodiscard]] std::optional<qint64> selection() const { return m_selection; }
    void setSelection(std::optional<qint64> selection);
    [[nodiscard]] const QSet<qint64> &collapsedNodes() const { return m_collapsedNodes; }
    void setCollapsedNodes(const QSet<qint64> &nodes);
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool showLoadingIndicator() const { return m_showLoadingIndicator; }
    [[nodiscard]] qint64 parseRequestID() const { return m_parseRequestID; }
    [[nodiscard]] qint64 treeVersion() const { return m_treeVersion; }
    [[nodiscard]] bool isPreviewStale() const { return m_isPreviewStale; }
    [[nodiscard]] std::optional<qint64> suppressedPreviewEditVersion() const { return m_suppressedPreviewEditVersion; }
    [[nodiscard]] const std::optional<JSONInspectorEntry> &inspectedEntry() const { return m_inspectedEntry; }
    [[nodiscard]] Overlay overlay() const;

    [[nodiscard]] bool isAutoPreviewDisabled() const;
    [[nodiscard]] static bool shouldAutoPreview(const QString &text);
    [[nodiscard]] QString currentSourceText() const;
    [[nodiscard]] QString initialSourceText() const;

    void closeInspector();
    void syncTreePreview(const QString &text);
    // "Refresh", "Load Preview" and "Reload Preview".
    void refreshPreview();
    void cancelPreviewLoad();
    void parseJSON(const QString &text);
    // The table's selection and double click: inspect node ID of the shown document.
    void inspectNode(qint64 id);

    // The inspector's four saves.
    void handleSaveStringEdit(const JSONInspectorEntry &entry, const QString &text);
    void handleSaveNumberEdit(const JSONInspectorEntry &entry, double value);
    void handleSaveBoolEdit(const JSONInspectorEntry &entry, bool value);
    void handleSaveNullEdit(const JSONInspectorEntry &entry);

    // The body of a JSON string literal for TEXT.
    [[nodiscard]] static QString escapeJSONString(const QString &text);
    // A double as JSON number text, shortest round trip; integral values without a fraction.
    [[nodiscard]] static QString numberText(double value);

    // The offset at the end of a parse failure's text form, when there is one.
    [[nodiscard]] static std::optional<qint64> parseFailureOffset(const QString &description);
    // "offset=… line=… column=… char=… snippet=…" for the failure log.
    [[nodiscard]] static QString makeParseFailureContext(const QString &text, qsizetype offset);

    // Seconds on the monotonic clock the loading indicator is timed with.
    [[nodiscard]] static double mediaClock();

Q_SIGNALS:
    // Any part of the state changed.
    void changed();

private:
    struct ParseOutcome
    {
        std::optional<JSONTreeDocument> document;
        std::optional<QString> failure;
        QSet<qint64> survivingIDs;
    };

    void documentVersionChanged();
    void dirtyChanged();
    void editVersionQuiet();
    void receiveParse(qint64 requestID, ParseOutcome outcome);
    void applyParse(ParseOutcome outcome);
    void applyValueEdit(const JSONInspectorEntry &entry, const QString &replacement, JSONType newType);
    void patchPreviewValue(const JSONInspectorEntry &entry, TextRange oldRange,
                           const QString &replacement, TextRange newRange, JSONType newType);
    // After the document changed under the preview: parses LIVE_TEXT now and returns the entry
    // of the node at ENTRY's place in it, if it still exists and holds no children.
    std::optional<JSONInspectorEntry> reparseForEdit(const JSONInspectorEntry &entry, const QString &liveText);

    QPointer<JSONDocumentSession> m_session;
    std::function<void(const QString &)> m_onPersistText;
    std::optional<JSONTreeDocument> m_treeDocument;
    // The text last handed to a parse; null until the tree has parsed once.
    QString m_parsedText;
    std::optional<QString> m_parseError;
    std::optional<qint64> m_selection;
    QSet<qint64> m_collapsedNodes;
    bool m_isLoading = false;
    bool m_showLoadingIndicator = false;
    std::optional<double> m_loadingIndicatorShownAt;
    qint64 m_parseRequestID = 0;
    qint64 m_treeVersion = 0;
    bool m_isPreviewStale = false;
    std::optional<qint64> m_suppressedPreviewEditVersion;
    std::optional<JSONInspectorEntry> m_inspectedEntry;
    QTimer m_editQuietTimer;
};
