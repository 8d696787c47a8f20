// The entry of the web engine library: the WebPreview that the tools get, over WebPreviewView.
#include "Platform/WebPreview.h"
#include "Platform/WebPreviewView.h"

#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <algorithm>

namespace {

class WebPreviewHost final : public WebPreview
{
public:
    explicit WebPreviewHost(QWidget *parent) : WebPreview(parent), m_view(new WebPreviewView(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        setFocusProxy(m_view);
        connect(m_view->page(), &QWebEnginePage::scrollPositionChanged, this,
                &WebPreview::scrollPositionChanged);
        connect(m_view, &QWebEngineView::loadFinished, this, &WebPreview::loadFinished);
    }

    bool setHtml(const QString &html, const QUrl &baseUrl) override
    {
        return m_view->setHtml(html, baseUrl);
    }
    void setJavaScriptEnabled(bool enabled) override { m_view->setJavaScriptEnabled(enabled); }
    [[nodiscard]] bool isJavaScriptEnabled() const override
    {
        return m_view->isJavaScriptEnabled();
    }
    void setExternalOpener(ExternalOpener opener) override
    {
        m_view->setExternalOpener(std::move(opener));
    }
    bool openExternally(const QUrl &url) override { return m_view->openExternally(url); }
    void setServedHtml(const QString &html, const QString &folder, const QString &documentName) override
    {
        m_view->setServedHtml(html, folder, documentName);
    }

    void runApplicationScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        if (done)
            m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, std::move(done));
        else
            m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    }

    [[nodiscard]] std::optional<double> scrollProgress() const override
    {
        const QWebEnginePage *page = m_view->page();
        const double range = page->contentsSize().height() - m_view->height();
        if (range <= 0.5)
            return std::nullopt;
        return std::clamp(page->scrollPosition().y() / range, 0.0, 1.0);
    }

private:
    WebPreviewView *m_view;
};

} // namespace

extern "C" Q_DECL_EXPORT WebPreview *brindlex_create_web_preview(QWidget *parent)
{
    return new WebPreviewHost(parent);
}
