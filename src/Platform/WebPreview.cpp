#include "Platform/WebPreview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using Factory = WebPreview *(*)(QWidget *);
constexpr auto kFactorySymbol = "brindlex_create_web_preview";

// The web engine library sits beside this one.
QString libraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&libraryPath), &info) == 0 || !info.dli_fname)
        return QStringLiteral("libbrindlex_webpreview.so");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
           + QStringLiteral("/libbrindlex_webpreview.so");
}

struct Loader
{
    QLibrary library{libraryPath()};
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
                error = QStringLiteral("The web preview could not be loaded: ") + library.errorString();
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

WebPreview *WebPreview::create(QWidget *parent, QString *error)
{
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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
