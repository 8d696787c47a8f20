#include "App/BrindlexApp.h"

#include "App/MainWindow.h"
#include "Platform/SingleInstance.h"
#include "Platform/UserDefaults.h"
#include "Platform/WebPreviewView.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int BrindlexApp::run(int argc, char **argv)
{
    // A running instance takes over the links and files; this process then has nothing to do.
    // This comes before the application object, so handing over needs no display.
    const QStringList arguments = SingleInstance::prepareArguments(
        SingleInstance::commandLineArguments(argc, argv), QDir::currentPath());
    SingleInstance instance;
    const SingleInstance::Role role = instance.claim(arguments);
    if (role == SingleInstance::Role::HandedOff)
        return 0;

    WebPreviewView::prepareApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlex"));
    QApplication::setApplicationVersion(QStringLiteral(BRINDLEX_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("morvatel.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.morvatel.brindlex"));
    // The tray item keeps the application reachable with no window open.
    QApplication::setQuitOnLastWindowClosed(false);

    if (role == SingleInstance::Role::Primary)
        instance.listen();
    if (!instance.isListening())
        qWarning("Brindlex runs on its own; later launches cannot reach it: %s",
                 qPrintable(instance.errorString()));

    BrindlexApp app;
    QObject::connect(&instance, &SingleInstance::messageReceived, &app,
                     [&app](const QStringList &received) {
                         if (received.isEmpty())
                             app.showMainWindow();
                         else
                             app.handleExternalArguments(received);
                     });
    app.openMainWindow();
    if (!arguments.isEmpty())
        QTimer::singleShot(0, &app, [&app, arguments] { app.handleExternalArguments(arguments); });
    const int status = QApplication::exec();
    instance.close();
    UserDefaults::standard().flush();
    return status;
}

BrindlexApp::BrindlexApp() = default;

BrindlexApp::~BrindlexApp()
{
    for (MainWindow *window : m_windows)
        delete window;
}

MainWindow *BrindlexApp::openMainWindow()
{
    auto *window = new MainWindow;
    m_windows.push_back(window);
    connect(window, &QObject::destroyed, this, [this, window] { std::erase(m_windows, window); });
    window->show();
    return window;
}

void BrindlexApp::showMainWindow()
{
    if (m_windows.empty()) {
        openMainWindow();
        return;
    }
    MainWindow *window = m_windows.back();
    window->show();
    window->raise();
    window->activateWindow();
}

void BrindlexApp::handleExternalArguments(const QStringList &arguments)
{
    showMainWindow();
    Q_EMIT externalArgumentsReceived(arguments);
}
