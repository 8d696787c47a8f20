#include "Components/MarkdownRendering/MarkdownRenderingView.h"

#include "Components/MarkdownRendering/MarkdownRenderQueue.h"
#include "Platform/WebPreview.h"

#include <QDesktopServices>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

namespace {

// TEXT as a JavaScript string literal.
QString scriptString(const QString &text)
{
    return MarkdownRenderQueue::scriptLiteral(text);
}

} // namespace

class MarkdownRenderingView::Bridge final : public ScrollPositionBridge
{
public:
    explicit Bridge(MarkdownRenderingView *view) : m_view(view) { }
    void applyScrollProgress(double progress) override
    {
        if (m_view)
            m_view->applyScrollProgress(progress);
    }

private:
    QPointer<MarkdownRenderingView> m_view;
};

MarkdownRenderingView::MarkdownRenderingView(QWidget *parent)
    : QWidget(parent), m_bridge(std::make_shared<Bridge>(this))
{
    m_echoClock.start();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = WebPreview::create(this);
    if (m_preview) {
        m_preview->setJavaScriptEnabled(false);
        layout->addWidget(m_preview);
        connect(m_preview, &WebPreview::scrollPositionChanged, this, &MarkdownRenderingView::pageScrolled);
        connect(m_preview, &WebPreview::loadFinished, this, [this](bool) {
            if (!m_shellLoading)
                return;
            m_shellLoading = false;
            m_shellLoaded = true;
            pushLiveState();
        });
        return;
    }
    m_fallback = new QTextBrowser(this);
    m_fallback->setOpenLinks(false);
    connect(m_fallback, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.scheme().isEmpty() && url.hasFragment())
            m_fallback->scrollToAnchor(url.fragment());
        else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(url);
    });
    connect(m_fallback->verticalScrollBar(), &QScrollBar::valueChanged, this, &MarkdownRenderingView::pageScrolled);
    layout->addWidget(m_fallback);
}

MarkdownRenderingView::~MarkdownRenderingView() = default;

void MarkdownRenderingView::setMarkdown(const QString &markdown, const MarkdownRenderer::PageStyle &style,
                                        const QString &prefixHTML)
{
    const QString html = MarkdownRenderer::renderPage(markdown, style, prefixHTML);
    if (html == m_html)
        return;
    m_html = html;
    if (m_preview)
        m_preview->setHtml(m_html);
    else
        m_fallback->setHtml(m_html);
}

void MarkdownRenderingView::setLiveMarkdown(const QString &markdown, const MarkdownRenderer::PageStyle &style)
{
    if (!m_queue) {
        m_queue = new MarkdownRenderQueue(this);
        m_queue->setQuotesForScript(m_preview != nullptr);
        connect(m_queue, &MarkdownRenderQueue::rendered, this, &MarkdownRenderingView::showLiveBody);
    }
    const bool styleChanged = MarkdownRenderer::styleSheet(style) != MarkdownRenderer::styleSheet(m_liveStyle)
                              || style.isDark != m_liveStyle.isDark;
    m_liveStyle = style;
    if (styleChanged && !m_liveBody.isNull())
        pushLiveState();
    m_queue->request(markdown);
}

void MarkdownRenderingView::showLiveBody(const QString &body, const QString &bodyLiteral)
{
    if (body == m_liveBody && !m_bodyDirty) {
        Q_EMIT liveUpdateShown();
        return;
    }
    m_liveBody = body;
    m_liveBodyLiteral = bodyLiteral;
    m_bodyDirty = true;
    pushLiveState();
}

void MarkdownRenderingView::pushLiveState()
{
    const QString css = MarkdownRenderer::styleSheet(m_liveStyle);
    m_echoUntil = m_echoClock.elapsed() + echoWindowMs;
    if (m_fallback) {
        const int value = m_fallback->verticalScrollBar()->value();
        m_html = MarkdownRenderer::pageShell(m_liveStyle, m_liveBody);
        m_fallback->setHtml(m_html);
        m_fallback->verticalScrollBar()->setValue(value);
        m_bodyDirty = false;
        m_shownCSS = css;
        Q_EMIT liveUpdateShown();
        return;
    }
    if (!m_shellLoaded) {
        // One empty page of ours; bodies and styles then go into it without reloading.
        if (!m_shellLoading) {
            m_shellLoading = true;
            m_shownCSS = css;
            m_html = MarkdownRenderer::pageShell(m_liveStyle, QString());
            m_preview->setHtml(m_html);
        }
        return;
    }
    QString script;
    if (css != m_shownCSS) {
        script += QStringLiteral("document.querySelector('style').textContent=") + scriptString(css)
                  + QStringLiteral(";");
        m_shownCSS = css;
    }
    if (m_bodyDirty) {
        script += QStringLiteral("document.body.innerHTML=")
                  + (m_liveBodyLiteral.isEmpty() ? scriptString(m_liveBody) : m_liveBodyLiteral)
                  + QStringLiteral(";");
        m_bodyDirty = false;
    }
    // Reading the height lays the page out, so the answer comes once the update is on screen.
    script += QStringLiteral("document.body.offsetHeight;");
    QPointer<MarkdownRenderingView> self(this);
    m_preview->runApplicationScript(script, [self](const QVariant &) {
        if (self) {
            self->m_echoUntil = self->m_echoClock.elapsed() + echoWindowMs;
            Q_EMIT self->liveUpdateShown();
        }
    });
}

std::shared_ptr<ScrollPositionBridge> MarkdownRenderingView::scrollBridge() const
{
    return m_bridge;
}

std::optional<double> MarkdownRenderingView::scrollProgress() const
{
    if (m_preview)
        return m_preview->scrollProgress();
    const QScrollBar *bar = m_fallback->verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    if (range <= 0)
        return std::nullopt;
    return double(bar->value() - bar->minimum()) / range;
}

void MarkdownRenderingView::applyScrollProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    const auto current = scrollProgress();
    if (!current || std::abs(*current - progress) <= scrollTolerance)
        return;
    m_echoUntil = m_echoClock.elapsed() + echoWindowMs;
    if (m_fallback) {
        QScrollBar *bar = m_fallback->verticalScrollBar();
        bar->setValue(bar->minimum() + int(std::lround(progress * (bar->maximum() - bar->minimum()))));
        return;
    }
    m_preview->runApplicationScript(
        QStringLiteral("(function(p){var e=document.scrollingElement||document.documentElement;"
                       "var r=e.scrollHeight-window.innerHeight;if(r>0.5)window.scrollTo(0,p*r);})(%1);")
            .arg(progress, 0, 'g', 8));
}

void MarkdownRenderingView::pageScrolled()
{
    if (m_echoClock.elapsed() < m_echoUntil || !m_onProgressChange)
        return;
    if (const auto progress = scrollProgress())
        m_onProgressChange(*progress);
}
