#include "App/BrindlexApp.h"

#include "App/MainWindow.h"
#include "Platform/UserDefaults.h"

#include <QApplication>

int BrindlexApp::run(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlex"));
    QApplication::setApplicationVersion(QStringLiteral(BRINDLEX_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("morvatel.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.morvatel.brindlex"));
    // The tray item keeps the application reachable with no window open.
    QApplication::setQuitOnLastWindowClosed(false);

    BrindlexApp app;
    app.openMainWindow();
    const int status = QApplication::exec();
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
