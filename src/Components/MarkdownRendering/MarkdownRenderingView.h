#pragma once

#include "Components/CodeEditor/CodeEditorBridge.h"
#include "Components/MarkdownRendering/MarkdownRenderer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MarkdownRenderQueue;
class QTextBrowser;
class WebPreview;

// Shows a rendered Markdown page (MarkdownRenderer) in the web preview, scripts off, links the
// user follows opened in the browser and in-page links (a table of contents) scrolled to
// their headings. Where the web engine cannot be loaded, a plain rich-text view stands in.
//
// A live preview (setLiveMarkdown) renders off the main thread, coalesced to the newest text,
// and puts each new body and style into the page already shown, so the reader keeps their
// place and no page-size limit applies. Its scroll bridge scrolls the page to a fraction of its
// height and reports the user's own scrolling, not the scrolling the bridge or an update causes.
class MarkdownRenderingView final : public QWidget
{
    Q_OBJECT
public:
    using ProgressChange = std::function<void(double)>;
    static constexpr double scrollTolerance = 0.001;
    // How long scrolling after a bridge request or an update is taken as theirs, not the user's.
    static constexpr int echoWindowMs = 250;

    explicit MarkdownRenderingView(QWidget *parent = nullptr);
    ~MarkdownRenderingView() override;

    // Renders MARKDOWN after PREFIX_HTML with STYLE; no base address.
    void setMarkdown(const QString &markdown, const MarkdownRenderer::PageStyle &style,
                     const QString &prefixHTML = {});
    // The live form: MARKDOWN is rendered in the background and shown in place.
    void setLiveMarkdown(const QString &markdown, const MarkdownRenderer::PageStyle &style);

    [[nodiscard]] const QString &html() const { return m_html; }
    // The body last shown by the live form.
    [[nodiscard]] const QString &liveBody() const { return m_liveBody; }
    [[nodiscard]] WebPreview *preview() const { return m_preview; }
    [[nodiscard]] MarkdownRenderQueue *renderQueue() const { return m_queue; }

    // The scroll bridge and the user's scrolling, as a fraction of the scrollable height.
    [[nodiscard]] std::shared_ptr<ScrollPositionBridge> scrollBridge() const;
    void setOnScrollProgressChange(ProgressChange callback) { m_onProgressChange = std::move(callback); }
    void applyScrollProgress(double progress);
    [[nodiscard]] std::optional<double> scrollProgress() const;

Q_SIGNALS:
    // A live update is on screen (its body set and laid out).
    void liveUpdateShown();

private:
    class Bridge;

    void showLiveBody(const QString &body, const QString &bodyLiteral);
    void pushLiveState();
    void pageScrolled();

    WebPreview *m_preview = nullptr;
    QTextBrowser *m_fallback = nullptr;
    MarkdownRenderQueue *m_queue = nullptr;
    std::shared_ptr<Bridge> m_bridge;
    ProgressChange m_onProgressChange;
    QString m_html;

    // Live state: what the page should show, and what it has been given.
    MarkdownRenderer::PageStyle m_liveStyle;
    QString m_liveBody;
    QString m_liveBodyLiteral;
    QString m_shownCSS;
    bool m_shellLoaded = false;
    bool m_shellLoading = false;
    bool m_bodyDirty = false;
    QElapsedTimer m_echoClock;
    qint64 m_echoUntil = 0;
};
