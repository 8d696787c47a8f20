#pragma once

#include <QObject>
#include <QString>

// Renders Markdown bodies (MarkdownRenderer::renderBody) off the main thread for a live preview.
// Requests made in one turn of the event loop are coalesced into one render of the newest text,
// and while a render runs only the newest request waits: a preview never falls behind by more
// than one render, and typing never waits for one. The result comes back on the main thread.
// Owned by the view it renders for; main thread.
class MarkdownRenderQueue final : public QObject
{
    Q_OBJECT

public:
    explicit MarkdownRenderQueue(QObject *parent = nullptr);
    ~MarkdownRenderQueue() override;

    void request(const QString &markdown);
    // Also hands each body over as a JavaScript string literal, made on the worker too, so a
    // page update costs the main thread no pass over a large body.
    void setQuotesForScript(bool quotes) { m_quotesForScript = quotes; }
    // TEXT as a JavaScript string literal.
    [[nodiscard]] static QString scriptLiteral(const QString &text);
    // Renders started so far.
    [[nodiscard]] int renderCount() const { return m_renderCount; }
    [[nodiscard]] bool isIdle() const { return !m_running && !m_scheduled; }

Q_SIGNALS:
    // SCRIPT_LITERAL is empty unless setQuotesForScript(true).
    void rendered(const QString &bodyHTML, const QString &scriptLiteral);

private:
    void startNext();
    void finished(const QString &bodyHTML, const QString &scriptLiteral);

    QString m_pending;
    bool m_hasPending = false;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_quotesForScript = false;
    int m_renderCount = 0;
};
