#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <QVariant>

#include <functional>
#include <optional>

// The web preview as the tools see it (HTML, Markdown and SVG previews). The web engine behind
// it is heavy, so it lives in a library of its own that is loaded the first time a preview is
// made, never at start-up: the application's first window opens without it.
class WebPreview : public QWidget
{
    Q_OBJECT

public:
    // Receives the links the user follows (http, https and mailto only).
    using ExternalOpener = std::function<void(const QUrl &)>;

    // Loads the web engine library on first use and makes a preview; null when the library
    // cannot be loaded, with the reason in ERROR.
    [[nodiscard]] static WebPreview *create(QWidget *parent, QString *error = nullptr);
    // Whether the web engine library has been loaded into this process.
    [[nodiscard]] static bool isLoaded();

    // Call before the QApplication exists: turns Chromium's sandbox off when running as root,
    // where it cannot start. Loads nothing.
    static void prepareApplication();
    // Makes the OpenGL context the web engine shares, once, right before the engine starts
    // (create() does it; a WebPreviewView made directly does it too).
    static void prepareEngine();

    // Shows HTML; relative links and resources resolve against BASE_URL. Larger content than
    // the engine takes shows a short notice instead, and the call returns false.
    virtual bool setHtml(const QString &html, const QUrl &baseUrl = QUrl()) = 0;
    virtual void setJavaScriptEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool isJavaScriptEnabled() const = 0;
    // Replaces where followed links go (by default QDesktopServices::openUrl).
    virtual void setExternalOpener(ExternalOpener opener) = 0;
    // Hands URL to the external opener when a browser or mail client should open it.
    virtual bool openExternally(const QUrl &url) = 0;

    // Shows HTML as a page the preview serves itself, so no size limit applies. Its relative
    // references resolve inside FOLDER (an empty folder serves nothing else), whose files the
    // page may use as resources (images, style sheets, scripts, frames) but never read through
    // script requests (XHR, fetch); nothing outside the folder is reachable. DOCUMENT_NAME is
    // the page's own file name. Each call loads the page afresh.
    virtual void setServedHtml(const QString &html, const QString &folder, const QString &documentName)
    {
        Q_UNUSED(folder)
        Q_UNUSED(documentName)
        setHtml(html);
    }

    // Runs SCRIPT of ours in a world of its own, apart from the page's scripts (it runs with
    // them off); DONE, when given, receives its result on the main thread.
    virtual void runApplicationScript(const QString &script,
                                      std::function<void(const QVariant &)> done = {}) = 0;
    // The vertical scroll position as a fraction of the scrollable height (0 top, 1 bottom);
    // nothing when the page does not scroll.
    [[nodiscard]] virtual std::optional<double> scrollProgress() const = 0;

Q_SIGNALS:
    // The page scrolled, whoever scrolled it.
    void scrollPositionChanged();
    // A page given with setHtml() finished loading.
    void loadFinished(bool ok);

protected:
    explicit WebPreview(QWidget *parent) : QWidget(parent) { }
};
