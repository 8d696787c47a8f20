#include "Components/MarkdownRendering/MarkdownRenderingView.h"

#include "Platform/WebPreview.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QVBoxLayout>

MarkdownRenderingView::MarkdownRenderingView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = WebPreview::create(this);
    if (m_preview) {
        m_preview->setJavaScriptEnabled(false);
        layout->addWidget(m_preview);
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
    layout->addWidget(m_fallback);
}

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
