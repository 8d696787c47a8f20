// The entry of the web engine library: the WebPreview that the tools get, over WebPreviewView.
#include "Platform/WebPreview.h"
#include "Platform/WebPreviewView.h"

#include <QVBoxLayout>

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

private:
    WebPreviewView *m_view;
};

} // namespace

extern "C" Q_DECL_EXPORT WebPreview *brindlex_create_web_preview(QWidget *parent)
{
    return new WebPreviewHost(parent);
}
