#include "Platform/WebPreviewView.h"

#include "Platform/WebPreview.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QMutex>

// Keeps the page on the content it was given: user link clicks go to the view's external
// opener, everything else that would leave the document is refused.
class WebPreviewPage final : public QWebEnginePage
{
public:
    WebPreviewPage(QWebEngineProfile *profile, WebPreviewView *view)
        : QWebEnginePage(profile, view), m_view(view)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        // A link with a target (or "open in new window") asks for a window; the user meant to
        // follow it, so it goes to the browser like any other followed link.
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest &request) {
                    if (request.isUserInitiated())
                        m_view->openExternally(request.requestedUrl());
                });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            if (isMainFrame && isSameDocument(url))
                return true;
            m_view->openExternally(url);
            return false;
        }
        // Frames are part of the shown content.
        if (!isMainFrame)
            return true;
        // The caller's own loads, and reloading them.
        if (type == NavigationTypeTyped || type == NavigationTypeReload)
            return true;
        // Scripts, redirects, forms and history moves would replace the preview.
        return isSameDocument(url);
    }

    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

    // A preview script gets no modal dialogs and no file choosers.
    void javaScriptAlert(const QUrl &, const QString &) override { }
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        return {};
    }

private:
    // A jump to an anchor of the shown document.
    [[nodiscard]] bool isSameDocument(const QUrl &url) const
    {
        return url.hasFragment()
            && url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment);
    }

    WebPreviewView *m_view;
};

namespace {

constexpr auto kServedScheme = "brindlex-preview";
constexpr auto kServedHost = "document";

// The served scheme must be known before the engine starts; the first view does it.
bool registerServedScheme()
{
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(kServedScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
        // Every served document gets an opaque origin of its own, as in a sandbox that allows
        // scripts but not the same origin: the page shows its folder's files as images, style
        // sheets, scripts and frames, yet can read none of them (a frame's text, a fetch).
        scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    return registered;
}

// The requests of served pages. Nothing leaves the preview (no web address, no WebSocket, no
// file: address), script requests (XHR, fetch, beacons) never reach a local file, and the
// folder's files serve only as what they are: a script only from a script file, a style sheet
// only from a CSS file, so a page cannot run a text file such as ".env" as a script and read
// its values. Pages shown with setHtml keep their own rules: only their script requests to
// local files are refused.
class ServedRequestGuard final : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        using Info = QWebEngineUrlRequestInfo;
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        // Content the page holds itself: no request leaves with it.
        if (scheme == u"data" || scheme == u"blob" || scheme == u"about")
            return;
        const bool served = scheme == QLatin1StringView(kServedScheme);
        const bool local = served || scheme == u"file";
        const Info::ResourceType type = info.resourceType();
        if (info.firstPartyUrl().scheme().compare(QLatin1StringView(kServedScheme), Qt::CaseInsensitive) != 0) {
            if (local && type == Info::ResourceTypeXhr)
                info.block(true);
            return;
        }
        if (!served || type == Info::ResourceTypeXhr || type == Info::ResourceTypePing
            || type == Info::ResourceTypeCspReport || type == Info::ResourceTypeWebSocket
            || type == Info::ResourceTypePrefetch || type == Info::ResourceTypeServiceWorker) {
            info.block(true);
            return;
        }
        const QString path = url.path(QUrl::FullyDecoded).toLower();
        switch (type) {
        case Info::ResourceTypeScript:
        case Info::ResourceTypeWorker:
        case Info::ResourceTypeSharedWorker:
            info.block(!(path.endsWith(u".js") || path.endsWith(u".mjs")));
            break;
        case Info::ResourceTypeStylesheet:
            info.block(!path.endsWith(u".css"));
            break;
        default:
            break;
        }
    }
};

// HTML with a policy that closes connections (fetch, WebSocket, beacons, event streams) put
// in front of its content: WebSocket requests pass no interceptor. The policy goes after any
// leading comments and doctype, so the page keeps its rendering mode; a page can add policies
// but never lift this one.
QByteArray withConnectionsClosed(const QByteArray &html)
{
    static constexpr QByteArrayView policy
        = "<meta http-equiv=\"Content-Security-Policy\" content=\"connect-src 'none'\">";
    qsizetype at = html.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (at < html.size() && QChar::isSpace(uchar(html[at])))
            ++at;
        const QByteArrayView rest = QByteArrayView(html).sliced(at);
        qsizetype close = -1;
        qsizetype closeLength = 0;
        if (rest.startsWith("<!--")) {
            close = html.indexOf("-->", at + 4);
            closeLength = 3;
        } else if (rest.size() >= 9 && QByteArrayView(rest.first(9)).compare("<!doctype", Qt::CaseInsensitive) == 0) {
            close = html.indexOf('>', at);
            closeLength = 1;
        } else {
            break;
        }
        if (close < 0) // unclosed: in front of everything
            return policy.toByteArray() + html;
        at = close + closeLength;
    }
    QByteArray out;
    out.reserve(html.size() + policy.size());
    out.append(QByteArrayView(html).first(at));
    out.append(policy);
    out.append(QByteArrayView(html).sliced(at));
    return out;
}

} // namespace

// Serves the shown document at its own name and the files of its folder beside it; nothing
// outside that folder, and only plain reads.
class WebPreviewDocumentHandler final : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void setDocument(const QString &html, const QString &folder, const QString &documentName)
    {
        const QMutexLocker lock(&m_mutex);
        m_html = html.toUtf8();
        m_folder = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        m_documentName = documentName;
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (job->requestMethod() != "GET" || job->requestUrl().host() != QLatin1StringView(kServedHost)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString path = job->requestUrl().path(QUrl::FullyDecoded);
        QByteArray body;
        QByteArray mime;
        {
            const QMutexLocker lock(&m_mutex);
            if (path == u'/' + m_documentName) {
                body = withConnectionsClosed(m_html);
                mime = "text/html;charset=utf-8";
            } else {
                const std::optional<QString> file = resolve(path);
                if (!file) {
                    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                    return;
                }
                QFile reader(*file);
                if (!reader.open(QIODevice::ReadOnly)) {
                    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                    return;
                }
                body = reader.readAll();
                const QMimeType type = QMimeDatabase().mimeTypeForFile(*file, QMimeDatabase::MatchExtension);
                mime = type.name().toUtf8();
                if (type.inherits(QStringLiteral("text/html")))
                    body = withConnectionsClosed(body);
            }
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        job->reply(mime, buffer);
    }

private:
    // PATH inside the folder, links resolved, as an existing file; nothing otherwise.
    [[nodiscard]] std::optional<QString> resolve(const QString &path) const
    {
        if (m_folder.isEmpty() || path.contains(QChar(0)))
            return std::nullopt;
        const QString candidate = QFileInfo(m_folder + QDir::cleanPath(u'/' + path)).canonicalFilePath();
        if (candidate.isEmpty() || !candidate.startsWith(m_folder + u'/') || !QFileInfo(candidate).isFile())
            return std::nullopt;
        return candidate;
    }

    QMutex m_mutex;
    QByteArray m_html;
    QString m_folder;
    QString m_documentName;
};

namespace {

void applyNarrowSettings(QWebEngineSettings *settings)
{
    using S = QWebEngineSettings;
    const std::pair<S::WebAttribute, bool> attributes[] = {
        {S::JavascriptEnabled, false},
        {S::JavascriptCanOpenWindows, false},
        {S::JavascriptCanAccessClipboard, false},
        {S::JavascriptCanPaste, false},
        {S::AllowWindowActivationFromJavaScript, false},
        {S::LocalStorageEnabled, false},
        {S::LocalContentCanAccessRemoteUrls, false},
        {S::LocalContentCanAccessFileUrls, false},
        {S::AllowRunningInsecureContent, false},
        {S::AllowGeolocationOnInsecureOrigins, false},
        {S::PluginsEnabled, false},
        {S::PdfViewerEnabled, false},
        {S::FullScreenSupportEnabled, false},
        {S::ScreenCaptureEnabled, false},
        {S::WebGLEnabled, false},
        {S::HyperlinkAuditingEnabled, false},
        {S::DnsPrefetchEnabled, false},
        {S::NavigateOnDropEnabled, false},
        {S::AutoLoadIconsForPage, false},
        {S::TouchIconsEnabled, false},
        {S::ErrorPageEnabled, false},
        {S::PlaybackRequiresUserGesture, true},
        {S::WebRTCPublicInterfacesOnly, true},
        {S::AutoLoadImages, true},
    };
    for (const auto &[attribute, on] : attributes)
        settings->setAttribute(attribute, on);
    settings->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);
}

} // namespace

WebPreviewView::WebPreviewView(QWidget *parent)
    : QWebEngineView((WebPreview::prepareEngine(), registerServedScheme(), parent)), m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    // A profile without a storage name is off the record: cookies, cache and storage stay in
    // memory; the cookie filter keeps even those out.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->cookieStore()->setCookieFilter(
        [](const QWebEngineCookieStore::FilterRequest &) { return false; });
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });
    applyNarrowSettings(m_profile->settings());

    m_page = new WebPreviewPage(m_profile, this);
    applyNarrowSettings(m_page->settings());
    setPage(m_page);
}

WebPreviewView::~WebPreviewView()
{
    // The page must go before its profile.
    delete m_page;
    m_page = nullptr;
}

void WebPreviewView::prepareApplication()
{
    WebPreview::prepareApplication();
}

bool WebPreviewView::setHtml(const QString &html, const QUrl &baseUrl)
{
    if (fitsInPreview(html)) {
        m_page->setHtml(html, baseUrl);
        return true;
    }
    m_page->setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                   "<body><p>This content is too large to preview.</p></body>"
                                   "</html>"));
    return false;
}

void WebPreviewView::setJavaScriptEnabled(bool enabled)
{
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
}

bool WebPreviewView::isJavaScriptEnabled() const
{
    return m_page->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
}

void WebPreviewView::setLocalFileAccessEnabled(bool enabled)
{
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, enabled);
}

bool WebPreviewView::isLocalFileAccessEnabled() const
{
    return m_page->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls);
}

void WebPreviewView::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(pageAction(QWebEnginePage::Copy));
    const QWebEngineContextMenuRequest *request = lastContextMenuRequest();
    if (request && request->linkUrl().isValid())
        menu->addAction(pageAction(QWebEnginePage::CopyLinkToClipboard));
    menu->addAction(pageAction(QWebEnginePage::SelectAll));
    menu->popup(event->globalPos());
}

void WebPreviewView::setExternalOpener(ExternalOpener opener)
{
    m_opener = std::move(opener);
}

bool WebPreviewView::openExternally(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Only what a browser or mail client opens; a file or custom-scheme link from previewed
    // content must not start other programs.
    if (!url.isValid() || !(scheme == u"http" || scheme == u"https" || scheme == u"mailto"))
        return false;
    if (m_opener)
        m_opener(url);
    return true;
}

QByteArray WebPreviewView::servedScheme()
{
    return kServedScheme;
}

void WebPreviewView::setServedHtml(const QString &html, const QString &folder, const QString &documentName)
{
    if (!m_documentHandler) {
        m_documentHandler = new WebPreviewDocumentHandler(this);
        m_profile->installUrlSchemeHandler(kServedScheme, m_documentHandler);
        m_profile->setUrlRequestInterceptor(new ServedRequestGuard(m_profile));
    }
    const QString name = documentName.isEmpty() || documentName.contains(u'/') ? QStringLiteral("untitled.html")
                                                                               : documentName;
    m_documentHandler->setDocument(html, folder, name);
    QUrl url;
    url.setScheme(QString::fromLatin1(kServedScheme));
    url.setHost(QString::fromLatin1(kServedHost));
    url.setPath(u'/' + name);
    // A new address each time, so the page is fetched (and its scripts run) afresh.
    url.setQuery(QStringLiteral("v=%1").arg(++m_servedGeneration));
    m_page->load(url);
}

bool WebPreviewView::fitsInPreview(const QString &html)
{
    // The engine loads "data:text/html;charset=UTF-8," plus the percent-encoded UTF-8 and gives
    // up on URLs longer than 2 MiB. Unreserved bytes stay as they are, others take three.
    constexpr qsizetype kMaxUrlLength = 2 * 1024 * 1024;
    qsizetype length = qsizetype(sizeof "data:text/html;charset=UTF-8,") - 1;
    // A UTF-16 unit never takes more than three UTF-8 bytes, nine once encoded.
    if (length + html.size() * 9 <= kMaxUrlLength)
        return true;
    if (length + html.size() > kMaxUrlLength)
        return false;
    const QByteArray utf8 = html.toUtf8();
    for (const char byte : utf8) {
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_'
            || byte == '~';
        length += unreserved ? 1 : 3;
        if (length > kMaxUrlLength)
            return false;
    }
    return true;
}
