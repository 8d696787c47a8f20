#include "Platform/WebPreview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>

#include <dlfcn.h>
#include <unistd.h>

// The process-wide context that the web engine shares its OpenGL resources through. Qt makes it
// at start-up when asked to (Qt::AA_ShareOpenGLContexts), which loads the OpenGL driver before
// the first window; the preview makes it here instead, just before the engine starts.
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

using Factory = WebPreview *(*)(QWidget *);
constexpr auto kFactorySymbol = "brindlex_create_web_preview";

// The web engine library sits beside this one.
QString libraryPath()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&libraryPath), &info) == 0 || !info.dli_fname)
        return QStringLiteral("libbrindlex_webpreview.so");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
        + QStringLiteral("/libbrindlex_webpreview.so");
}

struct Loader
{
    QLibrary library {libraryPath()};
    Factory factory = nullptr;
    bool tried = false;
    QString error;

    Factory load()
    {
        if (!tried) {
            tried = true;
            if (library.load())
                factory = reinterpret_cast<Factory>(library.resolve(kFactorySymbol));
            if (!factory)
                error = QStringLiteral("The web preview could not be loaded: ")
                    + library.errorString();
        }
        return factory;
    }
};

Loader &loader()
{
    static Loader instance;
    return instance;
}

} // namespace

void WebPreview::prepareEngine()
{
    if (qt_gl_global_share_context() || QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        return;
    // As Qt does at start-up: the context is installed even when it cannot be created (no
    // OpenGL, as on the offscreen platform), and the engine then renders in software.
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

WebPreview *WebPreview::create(QWidget *parent, QString *error)
{
    prepareEngine();
    const Factory factory = loader().load();
    if (!factory) {
        if (error)
            *error = loader().error;
        return nullptr;
    }
    return factory(parent);
}

bool WebPreview::isLoaded()
{
    return loader().factory != nullptr;
}

void WebPreview::prepareApplication()
{
    if (::geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains("--no-sandbox"))
        return;
    if (!flags.isEmpty())
        flags.append(' ');
    flags.append("--no-sandbox");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}
