#pragma once

#include "Components/MarkdownRendering/MarkdownRenderer.h"

#include <QWidget>

class QTextBrowser;
class WebPreview;

// Shows a rendered Markdown page (MarkdownRenderer) in the web preview, scripts off, links the
// user follows opened in the browser and in-page links (a table of contents) scrolled to
// their headings. Where the web engine cannot be loaded, a plain rich-text view stands in.
class MarkdownRenderingView final : public QWidget
{
    Q_OBJECT
public:
    explicit MarkdownRenderingView(QWidget *parent = nullptr);

    // Renders MARKDOWN after PREFIX_HTML with STYLE; no base address.
    void setMarkdown(const QString &markdown, const MarkdownRenderer::PageStyle &style,
                     const QString &prefixHTML = {});
    [[nodiscard]] const QString &html() const { return m_html; }
    [[nodiscard]] WebPreview *preview() const { return m_preview; }

private:
    WebPreview *m_preview = nullptr;
    QTextBrowser *m_fallback = nullptr;
    QString m_html;
};
