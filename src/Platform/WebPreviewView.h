#pragma once

#include <QUrl>
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;
class WebPreviewPage;
class WebPreviewDocumentHandler;

// The web view of the HTML, Markdown and SVG previews, kept as narrow as a preview allows: its
// own off-the-record profile (no cookies, no disk cache, no local storage), JavaScript off until
// the caller turns it on, no plugins, no local or remote file reach from local content, every
// permission request denied, and each link the user follows handed to the user's browser
// instead of loading in the preview. Other navigations away from the shown content (scripts,
// redirects, forms, history) are refused.
//
// Creating one starts the web engine. It is built into the web engine library, which the
// application loads on first use: tools make previews through WebPreview::create().
class WebPreviewView final : public QWebEngineView
{
    Q_OBJECT

public:
    // Receives the links the user follows (http, https and mailto only).
    using ExternalOpener = std::function<void(const QUrl &)>;

    explicit WebPreviewView(QWidget *parent = nullptr);
    ~WebPreviewView() override;

    // Call before the QApplication exists: turns Chromium's sandbox off when running as root,
    // where it cannot start (the shared OpenGL context is made with the first view).
    static void prepareApplication();

    // Shows HTML; relative links and resources resolve against BASE_URL. The engine takes the
    // HTML as a data URL of at most 2 MiB once percent-encoded; larger content shows a short
    // notice instead of a blank page, and the call returns false.
    bool setHtml(const QString &html, const QUrl &baseUrl = QUrl());

    void setJavaScriptEnabled(bool enabled);
    [[nodiscard]] bool isJavaScriptEnabled() const;

    // Off by default. On, content shown with a file: base URL may load the files around it
    // (the images next to a Markdown document); remote URLs stay out of its reach either way.
    void setLocalFileAccessEnabled(bool enabled);
    [[nodiscard]] bool isLocalFileAccessEnabled() const;

    // Replaces where followed links go (by default QDesktopServices::openUrl).
    void setExternalOpener(ExternalOpener opener);

    // Hands URL to the external opener when its scheme is one a browser or mail client should
    // open; other schemes are dropped. Returns whether it was handed on.
    bool openExternally(const QUrl &url);

    // Whether setHtml() can show HTML as it is.
    [[nodiscard]] static bool fitsInPreview(const QString &html);

    // Shows HTML from the preview's own scheme, of any size: relative references resolve in
    // FOLDER (none when empty), whose files serve as the page's resources but never answer
    // script requests (XHR, fetch); nothing outside it can be reached. Each call reloads.
    void setServedHtml(const QString &html, const QString &folder, const QString &documentName);
    // The scheme of served pages ("brindlex-preview").
    [[nodiscard]] static QByteArray servedScheme();

protected:
    // Copy, copy link and select all only: no history, reload, save or view-source entries.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QWebEngineProfile *m_profile = nullptr;
    WebPreviewPage *m_page = nullptr;
    WebPreviewDocumentHandler *m_documentHandler = nullptr;
    quint64 m_servedGeneration = 0;
    ExternalOpener m_opener;
};
