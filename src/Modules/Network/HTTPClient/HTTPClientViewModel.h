#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/Document/DocumentSession.h"
#include "Modules/Network/HTTPClient/HTTPRequest.h"
#include "Modules/Network/HTTPClient/HTTPResponse.h"
#include "Modules/Network/HTTPClient/HTTPResponsePresentation.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HTTPClient;
class UserDefaults;

// Editor beside the response pane, or above it.
enum class HTTPLayoutMode { horizontal, vertical };

// Everything of the HTTP client's root view that is not a widget: the window's request text and
// file on the shared document road, the layout, the environments, and the runs: the request at a
// line is parsed with the environment and earlier named responses, sent, and shown. One per
// view; main thread.
class HTTPClientViewModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *demoResource = ":/HTTPClient/demo.http";
    static constexpr const char *noEnvironment = "__none__";

    [[nodiscard]] static const DocumentDescription &description();
    [[nodiscard]] static QString demoText();

    HTTPClientViewModel(QString windowID, DocumentHost *host, QObject *parent = nullptr);
    HTTPClientViewModel(QString windowID, DocumentHost *host, UserDefaults &defaults,
                        HTTPClient &client, QObject *parent = nullptr);
    ~HTTPClientViewModel() override;

    [[nodiscard]] DocumentSession *session() const { return m_session; }
    // The view came on screen: recent files, the watch on a bound file, the demonstration once
    // per installation, the recent environments.
    void appear();

    [[nodiscard]] QString input() const { return m_session->storedText(); }
    [[nodiscard]] QString viewTitle() const { return m_session->title(); }
    [[nodiscard]] bool didLoadDemo() const;
    [[nodiscard]] HTTPLayoutMode layoutMode() const;
    void setLayoutMode(HTTPLayoutMode mode);

    // The editor: its live text, and every edit it reports.
    void setLiveTextSource(std::function<TextSnapshot()> source) { m_liveText = std::move(source); }
    [[nodiscard]] QString currentEditorText() const { return m_session->currentText(); }
    void editorTextChanged(const QString &text);

    // Runs.
    // The lines (1-based) that get a run button.
    [[nodiscard]] static QList<int> requestLines(QStringView text);
    [[nodiscard]] std::optional<std::pair<HTTPRequest, int>> findRequestAtLine(int line) const;
    // A gutter button's play action for LINE, over TEXT as the button saw it.
    void play(int line, const QString &text);
    void stop(int line);
    // Command-Return on LINE.
    void runAtLine(int line);
    void executeHTTPRequest(const HTTPRequest &request, int line);
    [[nodiscard]] std::optional<int> runningRequestLine() const { return m_runningRequestLine; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<HTTPRequest> &currentRequest() const { return m_currentRequest; }
    [[nodiscard]] const std::optional<HTTPResponse> &currentResponse() const { return m_currentResponse; }
    [[nodiscard]] const QMap<QString, HTTPResponse> &responseCache() const { return m_responseCache; }
    // The pane's texts for the current request and response; made off the main thread.
    [[nodiscard]] const HTTPResponsePresentation &presentation() const { return m_presentation; }

    // Environments.
    [[nodiscard]] static QMap<QString, QString> parseEnvironmentFile(const QString &text);
    [[nodiscard]] const QStringList &recentEnvs() const { return m_recentEnvs; }
    [[nodiscard]] const QString &selectedEnvPath() const { return m_selectedEnvPath; }
    [[nodiscard]] const QMap<QString, QString> &envVariables() const { return m_envVariables; }
    void selectEnvironment(const QString &pathOrMarker);
    // The environment panel's answer: listed at the front when new, and selected.
    void addEnvironment(const QString &path);
    void removeEnv(const QString &path);
    [[nodiscard]] QString envDisplayName(const QString &path) const;
    [[nodiscard]] QString selectedEnvPathLabel() const;
    // The last line written for an environment that could not be read.
    [[nodiscard]] const QString &lastEnvironmentFailure() const { return m_lastEnvironmentFailure; }

Q_SIGNALS:
    void changed();
    // The editor must take input().
    void editorTextReplaced();
    // LINE's run button must show RUNNING (stop) or not (play).
    void gutterLineChanged(int line, bool running);
    void presentationChanged();

private:
    [[nodiscard]] QString key(const char *field) const { return m_session->key(field); }
    void finishRun(quint64 generation, int line, const HTTPRequest &request,
                   std::optional<HTTPResponse> response, const QString &error);
    void clearRun();
    void present();
    void loadEnvironmentFile(const QString &pathOrMarker);
    void storeRecentEnvs();

    UserDefaults &m_defaults;
    HTTPClient &m_client;
    std::function<TextSnapshot()> m_liveText;
    DocumentSession *m_session = nullptr;
    bool m_isReplacingText = false;

    std::optional<HTTPRequest> m_currentRequest;
    std::optional<HTTPResponse> m_currentResponse;
    bool m_isLoading = false;
    QMap<QString, HTTPResponse> m_responseCache;
    std::optional<int> m_runningRequestLine;
    // The running send's context: destroying it ends the transfer.
    QPointer<QObject> m_currentRun;
    quint64 m_runGeneration = 0;
    std::optional<int> m_currentRunLine;
    HTTPResponsePresentation m_presentation;
    quint64 m_presentationGeneration = 0;

    QStringList m_recentEnvs;
    QString m_selectedEnvPath = QString::fromLatin1(noEnvironment);
    QMap<QString, QString> m_envVariables;
    QString m_lastEnvironmentFailure;
};
